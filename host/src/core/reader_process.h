// A helper program run for the host in a child process, whose answer comes back on a pipe,
// without the host's loop ever waiting on it: started without a shell, given a private
// temporary folder and a wall-clock time limit, stopped on request, and its answer and its end
// reported once, on the loop. What the answer means is the caller's (statement_answer.h).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "main_loop.h"

namespace veyra {

struct ReaderCommand {
  std::filesystem::path executable;
  std::vector<std::string> arguments;                        // after argv[0], which is the executable's path
  std::vector<std::string> environment;                      // "NAME=value", set over the host's own environment
  bool quiet = true;                                         // standard error to /dev/null (else the host's)
  std::chrono::milliseconds time_limit{10000};               // wall clock, from the start
  std::size_t output_limit = std::size_t{64} * 1024 * 1024;  // bytes of standard output
};

struct ReaderOutcome {
  enum class End {
    Exited,      // `code` is its exit code
    Signaled,    // `code` is the signal that ended it (not one the host sent)
    OverTime,    // stopped by the host at the time limit
    OverOutput,  // stopped by the host: more output than allowed
    Cancelled,   // stopped by cancel()
    NotStarted,  // it could not be started (no such program, no temporary folder, ...)
  };
  End end = End::NotStarted;
  int code = 0;
  std::string output;  // what it wrote on standard output (cut at the limit)
};

class ReaderProcess {
 public:
  using Done = std::function<void(ReaderOutcome)>;

  // Starts the program at once. `done` runs once on `loop`, never from inside this constructor,
  // when the program has ended (or could not start). The child runs in a process group of its
  // own with standard input from /dev/null and TMPDIR set to a folder of its own (mode 0700),
  // which is removed with everything in it once the child has ended.
  ReaderProcess(MainLoop& loop, const ReaderCommand& command, Done done);
  // A child still running is killed and reaped here, and `done` does not run.
  ~ReaderProcess();
  ReaderProcess(const ReaderProcess&) = delete;
  ReaderProcess& operator=(const ReaderProcess&) = delete;

  // Kills the child; `done` then gets End::Cancelled once it has been reaped. Nothing when it
  // has already ended.
  void cancel();
  // Until `done` has run.
  bool running() const { return running_; }
  // The child's process id while it has not been reaped, else -1.
  pid_t pid() const { return pid_; }

 private:
  void start(const ReaderCommand& command);
  void on_readable();
  void on_ended(int status);
  void stop(ReaderOutcome::End why);
  void drain();
  void release();
  void finish(ReaderOutcome outcome);

  MainLoop& loop_;
  Done done_;
  std::size_t output_limit_;
  pid_t pid_ = -1;
  int output_fd_ = -1;
  std::filesystem::path temp_dir_;
  std::string output_;
  bool running_ = true;
  bool stopped_ = false;
  ReaderOutcome::End stop_reason_ = ReaderOutcome::End::Cancelled;
  std::unique_ptr<LoopWatch> output_watch_, child_watch_, deadline_, not_started_;
};

}  // namespace veyra
