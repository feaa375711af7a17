#include "reader_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <utility>

// POSIX has the program declare it; glibc declares it too, but only under _GNU_SOURCE.
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace veyra {
namespace {

// The host's environment with `overrides` ("NAME=value") set over it.
std::vector<std::string> child_environment(const std::vector<std::string>& overrides) {
  std::set<std::string> names;
  for (const std::string& entry : overrides) names.insert(entry.substr(0, entry.find('=')));
  std::vector<std::string> result;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string text(*entry);
    if (!names.count(text.substr(0, text.find('=')))) result.push_back(text);
  }
  result.insert(result.end(), overrides.begin(), overrides.end());
  return result;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  result.reserve(texts.size() + 1);
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// posix_spawn with its attribute and file-action objects released on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawnattr_init(&attributes_);
    posix_spawn_file_actions_init(&actions_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
};

}  // namespace

ReaderProcess::ReaderProcess(MainLoop& loop, const ReaderCommand& command, Done done)
    : loop_(loop), done_(std::move(done)), output_limit_(command.output_limit) {
  start(command);
  if (pid_ < 0) {
    // Reported from the loop, as every other end is: the caller holds this object by then.
    not_started_ = loop_.after(std::chrono::milliseconds(0), [this] {
      release();
      finish({ReaderOutcome::End::NotStarted, 0, {}});
    });
    return;
  }
  output_watch_ = loop_.watch_readable(output_fd_, [this] { on_readable(); });
  child_watch_ = loop_.watch_child(pid_, [this](int status) {
    pid_ = -1;  // reaped by the loop
    on_ended(status);
  });
  deadline_ = loop_.after(command.time_limit, [this] { stop(ReaderOutcome::End::OverTime); });
}

void ReaderProcess::start(const ReaderCommand& command) {
  std::string folder = (std::filesystem::temp_directory_path() / "veyra-read-XXXXXX").string();
  if (!mkdtemp(folder.data())) return;
  temp_dir_ = folder;

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  output_fd_ = fds[0];
  fcntl(output_fd_, F_SETFL, fcntl(output_fd_, F_GETFL) | O_NONBLOCK);

  std::vector<std::string> arguments{command.executable.string()};
  arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
  std::vector<std::string> overrides = command.environment;
  overrides.push_back("TMPDIR=" + temp_dir_.string());
  std::vector<std::string> environment = child_environment(overrides);
  std::vector<char*> argv = pointers(arguments), envp = pointers(environment);

  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions_, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions_, fds[1], 1);
  if (command.quiet) posix_spawn_file_actions_addopen(&setup.actions_, 2, "/dev/null", O_WRONLY, 0);
  // Nothing of the host's signal handling is inherited: every signal at its default and none
  // blocked (a thread of the host may block some). Its own group, so a stop reaches whatever
  // it started too.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes_, &none);
  posix_spawnattr_setsigdefault(&setup.attributes_, &all);
  posix_spawnattr_setpgroup(&setup.attributes_, 0);
  posix_spawnattr_setflags(&setup.attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &setup.actions_, &setup.attributes_, argv.data(), envp.data());
  ::close(fds[1]);
  if (error == 0) pid_ = pid;
}

ReaderProcess::~ReaderProcess() {
  output_watch_.reset();
  child_watch_.reset();
  deadline_.reset();
  not_started_.reset();
  if (pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  release();
}

void ReaderProcess::cancel() {
  if (running_) stop(ReaderOutcome::End::Cancelled);
}

void ReaderProcess::stop(ReaderOutcome::End why) {
  if (!stopped_) {
    stopped_ = true;
    stop_reason_ = why;
  }
  deadline_.reset();
  if (pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
  }
}

void ReaderProcess::drain() {
  if (output_fd_ < 0) return;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(output_fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return;  // EAGAIN: nothing more for now
    if (n == 0) {
      // The child's end of the pipe is closed: nothing more will come.
      output_watch_.reset();
      ::close(output_fd_);
      output_fd_ = -1;
      return;
    }
    if (stopped_) continue;  // a stopped child's output is not wanted
    if (output_.size() + static_cast<size_t>(n) > output_limit_) {
      output_.append(buffer, output_limit_ - output_.size());
      stop(ReaderOutcome::End::OverOutput);
      continue;
    }
    output_.append(buffer, static_cast<size_t>(n));
  }
}

void ReaderProcess::on_readable() { drain(); }

void ReaderProcess::on_ended(int status) {
  // Everything it wrote before it ended is in the pipe now.
  drain();
  ReaderOutcome outcome;
  if (stopped_) outcome.end = stop_reason_;
  else if (WIFEXITED(status)) outcome = {ReaderOutcome::End::Exited, WEXITSTATUS(status), {}};
  else if (WIFSIGNALED(status)) outcome = {ReaderOutcome::End::Signaled, WTERMSIG(status), {}};
  outcome.output = std::move(output_);
  release();
  finish(std::move(outcome));
}

void ReaderProcess::release() {
  output_watch_.reset();
  if (output_fd_ >= 0) {
    ::close(output_fd_);
    output_fd_ = -1;
  }
  if (!temp_dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(temp_dir_, ignored);
    temp_dir_.clear();
  }
}

void ReaderProcess::finish(ReaderOutcome outcome) {
  deadline_.reset();
  running_ = false;
  // The last thing done here: the callback may destroy this object.
  Done done = std::move(done_);
  if (done) done(std::move(outcome));
}

}  // namespace veyra
