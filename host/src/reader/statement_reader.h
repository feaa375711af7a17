// The statement reader: the program the host runs in a child process to read one statement
// file (statement_file.h), under limits it sets on itself before reading anything:
//
//   veyra-statement-reader [--cpu-seconds N] [--memory-bytes N] [--] FILE
//
// It writes the answer for the page as one JSON text on standard output and exits 0. Other
// ends, which the host reads as a refused file (statement_answer.h): exit code
// kReaderOutOfMemory when an allocation failed (the memory limit), SIGXCPU or SIGKILL at the
// CPU limit, kReaderUsage for wrong arguments, kReaderFailed for any other failure.
#pragma once

namespace veyra {

int run_statement_reader(int argc, char** argv);

}  // namespace veyra
