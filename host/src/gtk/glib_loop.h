// The core's MainLoop (core/main_loop.h) over GLib's default main context: the loop the
// windows run on, so a child process is watched without the windows ever waiting for it.
#pragma once

#include "main_loop.h"

namespace veyra::gtk_shell {

class GlibMainLoop final : public MainLoop {
 public:
  std::unique_ptr<LoopWatch> watch_readable(int fd, std::function<void()> ready) override;
  std::unique_ptr<LoopWatch> watch_child(pid_t pid, std::function<void(int status)> ended) override;
  std::unique_ptr<LoopWatch> after(std::chrono::milliseconds delay, std::function<void()> due) override;
};

}  // namespace veyra::gtk_shell
