/*
 * Runs an event loop on poll for readable descriptors, child processes and timers. Each
 * registration makes a shared Source kept in the loop's list and returns a watch that refers to it
 * weakly. Destroying the watch only clears the source's active flag; run_until drops inactive
 * sources at the start of each round, then waits and calls what is due. Callbacks therefore run
 * only while run_until is running.
 */
#include "poll_loop.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace veyra {

using Clock = std::chrono::steady_clock;

struct PollLoop::Source {
  enum class Kind { Readable, Child, Timer };
  explicit Source(Kind k) : kind(k) {}
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  const Kind kind;
  bool active = true;
  int fd = -1;  // Readable: the caller's fd; Child: a pidfd of the child, or -1
  pid_t pid = -1;
  Clock::time_point due{};
  std::function<void()> ready;
  std::function<void(int)> ended;

  // Only a child's pidfd belongs to the source; a Readable source's descriptor stays open for its
  // caller.
  ~Source() {
    if (kind == Kind::Child && fd >= 0) ::close(fd);
  }
};

namespace {

// The weak reference lets a watch outlive the loop: lock() then gives nothing and the destructor
// does nothing.
class PollWatch final : public LoopWatch {
 public:
  explicit PollWatch(const std::shared_ptr<PollLoop::Source>& source) : source_(source) {}
  ~PollWatch() override {
    if (auto source = source_.lock()) source->active = false;
  }

 private:
  std::weak_ptr<PollLoop::Source> source_;
};

// A child's end shows on a pidfd as readable; without pidfd_open (an older kernel) the loop
// looks every few milliseconds.
int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) return static_cast<int>(fd);
#endif
  (void)pid;
  return -1;
}

constexpr auto kChildLookInterval = std::chrono::milliseconds(5);

}  // namespace

PollLoop::PollLoop() = default;
PollLoop::~PollLoop() = default;

std::unique_ptr<LoopWatch> PollLoop::watch_readable(int fd, std::function<void()> ready) {
  auto source = std::make_shared<Source>(Source::Kind::Readable);
  source->fd = fd;
  source->ready = std::move(ready);
  sources_.push_back(source);
  return std::make_unique<PollWatch>(source);
}

std::unique_ptr<LoopWatch> PollLoop::watch_child(pid_t pid, std::function<void(int)> ended) {
  auto source = std::make_shared<Source>(Source::Kind::Child);
  source->pid = pid;
  source->fd = open_pidfd(pid);
  source->ended = std::move(ended);
  sources_.push_back(source);
  return std::make_unique<PollWatch>(source);
}

std::unique_ptr<LoopWatch> PollLoop::after(std::chrono::milliseconds delay, std::function<void()> due) {
  auto source = std::make_shared<Source>(Source::Kind::Timer);
  source->due = Clock::now() + delay;
  source->ready = std::move(due);
  sources_.push_back(source);
  return std::make_unique<PollWatch>(source);
}

bool PollLoop::run_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  for (;;) {
    // Sources are removed here, between rounds, so a watch destroyed inside a callback never
    // changes the list while it is being walked.
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [](const auto& s) { return !s->active; }),
                   sources_.end());
    // Checked before the deadline, so a condition met by the last round's callbacks still counts
    // as success. With a zero limit, no callback runs.
    if (done()) return true;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return false;

    // Wait for the first fd, child or timer, at most until the deadline.
    Clock::time_point wake = deadline;
    std::vector<pollfd> fds;
    // Kept in step with `fds`: polled[i] is the source whose result is in fds[i].
    std::vector<std::shared_ptr<Source>> polled;
    for (const auto& source : sources_) {
      if (source->kind == Source::Kind::Timer) wake = std::min(wake, source->due);
      else if (source->fd >= 0) {
        fds.push_back({source->fd, POLLIN, 0});
        polled.push_back(source);
      } else {
        // Without a pidfd nothing wakes poll when the child ends, so the wait is capped at 5 ms.
        wake = std::min(wake, now + kChildLookInterval);
      }
    }
    // Rounded up: with 0.4 ms left, rounding down would give 0 and spin until the timer is due,
    // while 1 ms sleeps past it. A time already past becomes a zero wait.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::max(wake - now, Clock::duration::zero()));
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
    // After an interrupted wait the revents are still the zeros set above, so the round goes on
    // with timers and children that have no pidfd.
    if (ready < 0 && errno != EINTR) return false;

    // Each callback is taken by value first: it may destroy its own watch, or add others.
    std::vector<std::shared_ptr<Source>> current = sources_;
    for (const auto& source : current) {
      // An earlier callback in this round may have destroyed this source's watch.
      if (!source->active) continue;
      if (source->kind == Source::Kind::Timer) {
        if (Clock::now() < source->due) continue;
        // Cleared before the call, so the timer fires once even if its watch is kept.
        source->active = false;
        auto due = source->ready;
        due();
        continue;
      }
      // A child without a pidfd counts as signalled in every round, leaving waitpid to tell
      // whether it has ended.
      bool signalled = source->fd < 0;
      for (size_t i = 0; i < polled.size(); ++i)
        if (polled[i] == source && (fds[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) signalled = true;
      if (!signalled) continue;
      if (source->kind == Source::Kind::Readable) {
        auto ready_now = source->ready;
        // The source stays active, so the callback runs again each round until the data is read or
        // the watch is destroyed.
        ready_now();
        continue;
      }
      int status = 0;
      const pid_t reaped = ::waitpid(source->pid, &status, WNOHANG);
      // Zero means the child is still running; it stays registered for a later round.
      if (reaped == 0) continue;
      source->active = false;
      auto ended = source->ended;
      ended(reaped == source->pid ? status : 0);
    }
  }
}

}  // namespace veyra
