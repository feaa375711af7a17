/*
 * Runs work on its own thread and brings the JSON back to the loop through an eventfd. The thread
 * stores the result before it writes to the descriptor, so once the loop's watch fires, finished()
 * can join the thread and pass the result to the callback.
 */
#include "background_task.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace veyra {

BackgroundTask::BackgroundTask(MainLoop& loop, Work work, Done done)
    : wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), done_(std::move(done)) {
  if (wake_fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  watch_ = loop.watch_readable(wake_fd_, [this] { finished(); });
  thread_ = std::thread([this, work = std::move(work)] {
    nlohmann::json result;
    try {
      result = work();
    } catch (...) {
      result = {{"error", "folder-unusable"}};
    }
    {
      const std::lock_guard guard(result_mutex_);
      result_ = std::move(result);
    }
    const std::uint64_t one = 1;
    while (write(wake_fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
  });
}

BackgroundTask::~BackgroundTask() {
  // Dropping the watch first keeps finished() from running during destruction; joining before the
  // close keeps the thread from writing to a closed descriptor.
  watch_.reset();
  if (thread_.joinable()) thread_.join();
  close(wake_fd_);
}

void BackgroundTask::finished() {
  std::uint64_t count = 0;
  if (read(wake_fd_, &count, sizeof count) < 0) return;  // a spurious wake: not done yet
  watch_.reset();
  thread_.join();
  // `done` may destroy this task: nothing of it is touched after the call.
  Done done = std::move(done_);
  nlohmann::json result;
  {
    const std::lock_guard guard(result_mutex_);
    result = std::move(result_);
  }
  done(std::move(result));
}

}  // namespace veyra
