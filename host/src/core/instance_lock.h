// The lock that keeps a second process away from the user's data folder. Each process
// holds the whole of the user's data in memory and saves it whole, so two at once would
// overwrite each other's saves.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace veyra {

inline constexpr const char* kInstanceLockFileName = "instance.lock";

class InstanceLock {
 public:
  enum class Outcome { Acquired, HeldByAnother, Failed };

  // Tries once, without waiting, to lock `folder`/instance.lock, creating the folder
  // when missing. The lock is an advisory flock on an open file, so the system drops it
  // when the holder ends, even by a crash: no stale lock is ever left behind.
  static InstanceLock acquire(const std::filesystem::path& folder);

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  Outcome outcome() const { return outcome_; }
  bool held() const { return outcome_ == Outcome::Acquired; }
  // HeldByAnother: the holder's process id when it wrote one. Failed: nothing.
  std::optional<long> holder_pid() const { return holder_pid_; }
  // Failed: the system's reason.
  const std::string& error() const { return error_; }
  const std::filesystem::path& file() const { return file_; }

  // Lets go of the lock now (the destructor does it too).
  void release();

 private:
  InstanceLock() = default;
  int fd_ = -1;
  Outcome outcome_ = Outcome::Failed;
  std::optional<long> holder_pid_;
  std::string error_;
  std::filesystem::path file_;
};

// The one line told to the user when the lock is refused.
std::string instance_lock_refusal(const InstanceLock& lock);

}  // namespace veyra
