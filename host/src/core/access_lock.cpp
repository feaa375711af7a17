/*
 * Decides whether this session may use or change the security record. The gate's two checks and
 * the later PIN check share one helper, which asks the throttle first, compares with the stored
 * hash next, and reports the outcome back to the throttle. A match at the gate sets the unlocked
 * flag, which nothing here clears again. Changes require that flag, edit the record in memory and
 * then save it whole. One non-recursive mutex guards record, throttle and flag, so a callback run
 * under it must not call back into this object.
 */
#include "access_lock.h"

#include <stdexcept>
#include <utility>

#include "password_hasher.h"

namespace veyra {
// The flag is computed from record_, since the parameter is already moved from; this needs record_
// declared before unlocked_.
AccessLock::AccessLock(std::filesystem::path settings_file, SecurityConfig record, PinThrottle throttle)
    : settings_file_(std::move(settings_file)),
      record_(std::move(record)),
      throttle_(std::move(throttle)),
      unlocked_(!record_.pin_hash) {}

bool AccessLock::pin_set() const {
  std::lock_guard guard(mutex_);
  return record_.pin_hash.has_value();
}

bool AccessLock::unlocked() const {
  std::lock_guard guard(mutex_);
  return unlocked_;
}

Attempt AccessLock::verify_pin(std::string_view pin, const std::function<void()>& on_match) {
  std::lock_guard guard(mutex_);
  const Attempt result = attempt(pin, record_.pin_hash);
  if (!result.matched) return result;
  unlocked_ = true;
  if (on_match) on_match();
  return result;
}

Attempt AccessLock::check_pin(std::string_view pin) {
  std::lock_guard guard(mutex_);
  require_unlocked();
  return attempt(pin, record_.pin_hash);
}

Attempt AccessLock::check_recovery_key(const std::function<bool()>& check) {
  std::lock_guard guard(mutex_);
  require_unlocked();
  // With no PIN set, the check runs without the throttle: a failure is not counted and starts no
  // wait.
  if (!record_.pin_hash) return {check(), {}};
  if (const auto wait = throttle_.wait(); wait.count() > 0) return {false, wait};
  if (!check()) return {false, throttle_.failed()};
  throttle_.succeeded();
  return {true, {}};
}

std::string AccessLock::attempts_unwritable() const {
  std::lock_guard guard(mutex_);
  return throttle_.unwritable();
}

Attempt AccessLock::verify_recovery_key(std::string_view key) {
  std::lock_guard guard(mutex_);
  const Attempt result = attempt(key, record_.recovery_key_hash);
  if (result.matched) unlocked_ = true;
  return result;
}

// Wrong PINs and wrong recovery keys count alike: both open the lock. While a wait runs
// nothing is checked, so not even the right answer gets through before it ends.
Attempt AccessLock::attempt(std::string_view secret, const std::optional<std::string>& stored) {
  if (!stored) return {};  // nothing to guess
  if (const auto wait = throttle_.wait(); wait.count() > 0) return {false, wait};
  if (!verify_secret(secret, *stored)) return {false, throttle_.failed()};
  throttle_.succeeded();
  return {true, {}};
}

void AccessLock::set_pin(std::string_view pin) {
  {
    std::lock_guard guard(mutex_);
    require_unlocked();  // refuse before spending time on the hash
  }
  // Hashed with the mutex free, so other calls need not wait for it. The check above still holds
  // afterwards, because unlocked_ never goes back to false.
  std::string hash = hash_secret(pin);
  std::lock_guard guard(mutex_);
  record_.pin_hash = std::move(hash);
  save();
}

void AccessLock::set_recovery_key(std::string_view key) {
  {
    std::lock_guard guard(mutex_);
    require_unlocked();
  }
  std::string hash = hash_secret(key);
  std::lock_guard guard(mutex_);
  record_.recovery_key_hash = std::move(hash);
  save();
}

void AccessLock::remove_pin() {
  std::lock_guard guard(mutex_);
  require_unlocked();
  // Only the PIN's hash goes; a stored recovery key hash stays in the record.
  record_.pin_hash.reset();
  save();
}

void AccessLock::reset() {
  std::lock_guard guard(mutex_);
  require_unlocked();
  // unlocked_ stays true, so a new PIN can be set in the same run.
  record_ = SecurityConfig{};
  save();
}

SecurityConfig AccessLock::record() const {
  std::lock_guard guard(mutex_);
  return record_;
}

void AccessLock::require_unlocked() const {
  if (!unlocked_) throw std::runtime_error("Acesso negado: o bloqueio por PIN ainda não foi liberado nesta sessão.");
}

void AccessLock::save() const { save_security_config(settings_file_, record_); }

}  // namespace veyra
