// The access lock held by the host for the life of the process: the security record
// mirrored in its settings file, and whether the lock was passed in this run.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string_view>

#include "pin_throttle.h"
#include "security_config.h"

namespace veyra {

// The answer to one attempt at the PIN or the recovery key. A non-zero `wait` means the
// attempt was not checked because attempts must wait, or that it was wrong and starts a wait.
struct Attempt {
  bool matched = false;
  std::chrono::seconds wait{0};
};

class AccessLock {
 public:
  // A record without a PIN counts as passed from the start. `throttle` paces the attempts
  // at the PIN and at the recovery key.
  AccessLock(std::filesystem::path settings_file, SecurityConfig record, PinThrottle throttle);

  bool pin_set() const;
  bool unlocked() const;

  // On a match the lock is passed and `on_match` runs while the record's mutex is still
  // held (verify_pin shows the main window there). Exceptions from it propagate. Both are
  // paced by the throttle; with nothing stored to match they are simply no match.
  Attempt verify_pin(std::string_view pin, const std::function<void()>& on_match = {});
  bool check_pin(std::string_view pin) const;  // no effect at all
  Attempt verify_recovery_key(std::string_view key);

  // Changes are refused (std::runtime_error) until the lock is passed. Each change is
  // saved at once; a failed save throws std::system_error and the change stays in memory.
  void set_pin(std::string_view pin);
  void remove_pin();
  void set_recovery_key(std::string_view key);
  void reset();

  SecurityConfig record() const;

 private:
  void require_unlocked() const;  // mutex held
  void save() const;              // mutex held
  Attempt attempt(std::string_view secret, const std::optional<std::string>& stored);  // mutex held

  const std::filesystem::path settings_file_;
  mutable std::mutex mutex_;
  SecurityConfig record_;
  PinThrottle throttle_;
  bool unlocked_;
};

}  // namespace veyra
