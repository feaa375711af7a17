/*
 * Passes the command line to the statement reader and returns its exit code.
 */
#include "statement_reader.h"

int main(int argc, char** argv) { return veyra::run_statement_reader(argc, argv); }
