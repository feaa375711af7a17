/*
 * Hands the command line to run and returns its exit code.
 */
#include "gtk/shell.h"

int main(int argc, char** argv) { return veyra::gtk_shell::run(argc, argv); }
