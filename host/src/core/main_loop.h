// What the host's logic needs of the event loop it runs on, to wait for a child process
// without blocking: a readable pipe, a child's end, a time limit. The GTK layer implements it
// over GLib's main loop (gtk/glib_loop.h); programs without one (the tests, the benchmarks, the
// fuzzers) use PollLoop (poll_loop.h).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>

namespace veyra {

// A registration with the loop; destroying it removes the registration (its callback never
// runs after that), also from inside that callback.
class LoopWatch {
 public:
  virtual ~LoopWatch() = default;
};

class MainLoop {
 public:
  virtual ~MainLoop() = default;

  // `ready` runs on the loop whenever `fd` is readable, at its end or in error, until the watch
  // is destroyed. The fd stays the caller's.
  virtual std::unique_ptr<LoopWatch> watch_readable(int fd, std::function<void()> ready) = 0;
  // `ended` runs once on the loop with the wait status (as waitpid gives it) once the child
  // `pid` has ended; the loop reaps it then. A child whose watch is destroyed before it ended
  // is the caller's to reap.
  virtual std::unique_ptr<LoopWatch> watch_child(pid_t pid, std::function<void(int status)> ended) = 0;
  // `due` runs once on the loop after `delay`.
  virtual std::unique_ptr<LoopWatch> after(std::chrono::milliseconds delay, std::function<void()> due) = 0;
};

}  // namespace veyra
