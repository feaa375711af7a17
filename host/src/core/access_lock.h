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

  // Every check of the PIN or of the recovery key goes through the throttle: one count of
  // wrong answers in a row and one wait for all three. With nothing stored to match, an
  // attempt is simply no match (and not counted).
  //
  // On a match the lock is passed and `on_match` runs while the record's mutex is still
  // held (verify_pin shows the main window there). Exceptions from it propagate.
  Attempt verify_pin(std::string_view pin, const std::function<void()>& on_match = {});
  Attempt verify_recovery_key(std::string_view key);
  // The PIN checked again once the lock is passed (the security panel's "PIN atual"): it
  // counts and waits as the gate's attempts do. Refused (std::runtime_error) before unlock,
  // when only the gate's two checks may run.
  Attempt check_pin(std::string_view pin);
  // Another check of the recovery key (opening an encrypted backup with it): while the lock is
  // on (a PIN set) it waits and counts as the gate's attempts do; `check` runs only when no
  // wait is due, with the record's mutex held. Refused (std::runtime_error) before unlock.
  Attempt check_recovery_key(const std::function<bool()>& check);

  // Empty while the count of wrong answers can be kept in its file; otherwise why not.
  std::string attempts_unwritable() const;

  // Changes are refused (std::runtime_error) until the lock is passed. Each change is
  // saved at once; a failed save throws std::system_error and the change stays in memory.
  void set_pin(std::string_view pin);
  void remove_pin();
  void set_recovery_key(std::string_view key);
  void reset();

  SecurityConfig record() const;

 private:
  void require_unlocked() const;                                                       // mutex held
  void save() const;                                                                   // mutex held
  Attempt attempt(std::string_view secret, const std::optional<std::string>& stored);  // mutex held

  const std::filesystem::path settings_file_;
  mutable std::mutex mutex_;
  SecurityConfig record_;
  PinThrottle throttle_;
  bool unlocked_;
};

}  // namespace veyra
