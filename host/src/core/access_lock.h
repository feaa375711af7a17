// The access lock held by the host for the life of the process: the security record
// mirrored in its settings file, and whether the lock was passed in this run.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <string_view>

#include "security_config.h"

namespace veyra {

class AccessLock {
 public:
  // A record without a PIN counts as passed from the start.
  AccessLock(std::filesystem::path settings_file, SecurityConfig record);

  bool pin_set() const;
  bool unlocked() const;

  // On a match the lock is passed and `on_match` runs while the record's mutex is still
  // held (verify_pin shows the main window there). Exceptions from it propagate.
  bool verify_pin(std::string_view pin, const std::function<void()>& on_match = {});
  bool check_pin(std::string_view pin) const;  // no effect at all
  bool verify_recovery_key(std::string_view key);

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

  const std::filesystem::path settings_file_;
  mutable std::mutex mutex_;
  SecurityConfig record_;
  bool unlocked_;
};

}  // namespace veyra
