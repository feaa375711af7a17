/*
 * Keeps a data folder to one process at a time through an exclusive flock on a file inside it.
 * acquire returns an object that either owns the locked descriptor or carries the reason it does
 * not, and instance_lock_refusal turns that outcome into text for the user. The lock lasts as long
 * as the descriptor, which moves hand over and release closes.
 */
#include "instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "app_config.h"

namespace veyra {
namespace {

// Reads at most 31 bytes, so the zeroed buffer stays terminated for strtol: "4321\n" gives 4321.
// An empty file, text without a leading number, or a value of zero or less gives nullopt.
std::optional<long> read_pid(int fd) {
  char buffer[32] = {};
  const ssize_t n = pread(fd, buffer, sizeof buffer - 1, 0);
  if (n <= 0) return std::nullopt;
  char* end = nullptr;
  const long pid = std::strtol(buffer, &end, 10);
  if (end == buffer || pid <= 0) return std::nullopt;
  return pid;
}

}  // namespace

InstanceLock InstanceLock::acquire(const std::filesystem::path& folder) {
  InstanceLock lock;
  lock.file_ = folder / kInstanceLockFileName;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    lock.error_ = error.message();
    return lock;
  }
  // Never truncated on open: the holder's process id must stay readable by the others.
  const int fd = open(lock.file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    lock.error_ = std::strerror(errno);
    return lock;
  }
  // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting for the holder to
  // exit.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Copied at once, because later calls may overwrite errno.
    const int reason = errno;
    if (reason == EWOULDBLOCK) {
      lock.outcome_ = Outcome::HeldByAnother;
      lock.holder_pid_ = read_pid(fd);
    } else {
      lock.error_ = std::strerror(reason);
    }
    close(fd);
    return lock;
  }
  // Only for the message a refused process shows; the lock itself is the flock.
  const std::string pid = std::to_string(static_cast<long>(getpid())) + "\n";
  // A failure here does not undo the lock; it only affects the process id that others read.
  if (ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = pwrite(fd, pid.data(), pid.size(), 0);
  }
  lock.fd_ = fd;
  lock.outcome_ = Outcome::Acquired;
  return lock;
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(other.fd_),
      outcome_(other.outcome_),
      holder_pid_(other.holder_pid_),
      error_(std::move(other.error_)),
      file_(std::move(other.file_)) {
  // With -1 here, the source's destructor releases nothing and the descriptor has a single owner.
  other.fd_ = -1;
  other.outcome_ = Outcome::Failed;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    // Drops the lock held so far, whose descriptor would otherwise leak and stay locked.
    release();
    fd_ = other.fd_;
    outcome_ = other.outcome_;
    holder_pid_ = other.holder_pid_;
    error_ = std::move(other.error_);
    file_ = std::move(other.file_);
    other.fd_ = -1;
    other.outcome_ = Outcome::Failed;
  }
  return *this;
}

InstanceLock::~InstanceLock() { release(); }

void InstanceLock::release() {
  if (fd_ < 0) return;
  // The file stays: removing it would let a newcomer lock a fresh file while a waiting
  // process still locks the old one.
  flock(fd_, LOCK_UN);
  close(fd_);
  fd_ = -1;
}

std::string instance_lock_refusal(const InstanceLock& lock) {
  const std::string product(config::kProductName);
  switch (lock.outcome()) {
    case InstanceLock::Outcome::Acquired: return "";
    case InstanceLock::Outcome::HeldByAnother: {
      // The process id is left out when it could not be read.
      std::string holder = lock.holder_pid() ? " (processo " + std::to_string(*lock.holder_pid()) + ")" : "";
      return "o " + product + " já está aberto" + holder + " com os dados de " + lock.file().parent_path().string() +
             "; feche-o antes de abrir outro.";
    }
    case InstanceLock::Outcome::Failed: break;
  }
  return "não foi possível travar a pasta de dados " + lock.file().parent_path().string() + ": " + lock.error();
}

}  // namespace veyra
