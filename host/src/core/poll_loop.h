// A MainLoop over poll(2), for the programs that have no GLib loop: the core tests, the
// benchmarks and the fuzzers. One thread; callbacks run inside run_until.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "main_loop.h"

namespace veyra {

class PollLoop final : public MainLoop {
 public:
  PollLoop();
  ~PollLoop() override;
  PollLoop(const PollLoop&) = delete;
  PollLoop& operator=(const PollLoop&) = delete;

  std::unique_ptr<LoopWatch> watch_readable(int fd, std::function<void()> ready) override;
  std::unique_ptr<LoopWatch> watch_child(pid_t pid, std::function<void(int status)> ended) override;
  std::unique_ptr<LoopWatch> after(std::chrono::milliseconds delay, std::function<void()> due) override;

  // Runs the callbacks that fall due until `done()` is true (checked before each wait) or
  // `limit` has passed. Returns whether `done()` became true.
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

  struct Source;

 private:
  std::vector<std::shared_ptr<Source>> sources_;
};

}  // namespace veyra
