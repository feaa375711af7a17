#include "pin_throttle.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "text_file.h"

namespace veyra {
namespace {

using nlohmann::json;
using std::chrono::seconds;

constexpr seconds kFirstDelay{30};
constexpr seconds kLongestDelay{15 * 60};

// Beyond these no real record goes: the wait stops growing long before, and a time this far
// ahead (about the year 36800) is damage. Bounding them keeps every sum in range.
constexpr unsigned kMostFailures = 1'000'000;
constexpr std::int64_t kLatestTime = std::int64_t{1} << 40;

}  // namespace

seconds delay_after(unsigned failures) {
  if (failures <= kFreeAttempts) return seconds{0};
  seconds delay = kFirstDelay;
  for (unsigned n = kFreeAttempts + 1; n < failures && delay < kLongestDelay; ++n) delay *= 2;
  return std::min(delay, kLongestDelay);
}

std::optional<AttemptRecord> parse_attempt_record(std::string_view text) {
  const json value = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object() || value.size() != 2) return std::nullopt;
  const auto failures = value.find("failures");
  const auto next = value.find("next_attempt");
  if (failures == value.end() || next == value.end() || !failures->is_number_unsigned() || !next->is_number_unsigned())
    return std::nullopt;
  const auto count = failures->get<std::uint64_t>();
  const auto time = next->get<std::uint64_t>();
  if (count > kMostFailures || time > static_cast<std::uint64_t>(kLatestTime)) return std::nullopt;
  return AttemptRecord{static_cast<unsigned>(count), UnixSeconds{seconds{static_cast<std::int64_t>(time)}}};
}

std::string serialize_attempt_record(const AttemptRecord& record) {
  return "{\n  \"failures\": " + std::to_string(record.failures) +
         ",\n  \"next_attempt\": " + std::to_string(record.next_attempt.time_since_epoch().count()) + "\n}";
}

std::string unwritable_reason(int code, const std::filesystem::path& file) {
  switch (code) {
    case EISDIR: return "há uma pasta em " + file.string() + ".";
    case EEXIST: return file.string() + " não é um arquivo comum.";
    case EFBIG: return file.string() + " é grande demais.";
    default: return std::generic_category().message(code) + " (" + file.string() + ").";
  }
}

PinThrottle::PinThrottle(std::filesystem::path file, WallClock clock)
    : file_(std::move(file)), clock_(std::move(clock)) {
  remove_stale_temporary_files(file_);
  const SmallFile read = read_small_file(file_);
  if (read.status == SmallFile::Status::Missing) return;
  const auto record = read.status == SmallFile::Status::Read ? parse_attempt_record(read.text) : std::nullopt;
  if (record) {
    record_ = *record;
    if (clamp(now())) save();
    return;
  }
  record_.failures = kFreeAttempts + 1;
  record_.next_attempt = now() + delay_after(record_.failures);
  // Written at once: what could not be read is counted once, not again at every start. A
  // path that takes no record could never have kept a count, so it costs nothing.
  if (!save()) record_ = AttemptRecord{};
}

UnixSeconds PinThrottle::now() const { return std::chrono::floor<seconds>(clock_()); }

bool PinThrottle::clamp(UnixSeconds now) {
  // No wait is ever longer than the longest delay: a time further ahead comes from a clock
  // that was set back (or from an edited file) and is brought to that bound.
  if (record_.next_attempt - now <= kLongestDelay) return false;
  record_.next_attempt = now + kLongestDelay;
  return true;
}

seconds PinThrottle::wait() {
  const UnixSeconds now = this->now();
  if (clamp(now)) save();
  return record_.next_attempt > now ? record_.next_attempt - now : seconds{0};
}

seconds PinThrottle::failed() {
  if (record_.failures < kMostFailures) ++record_.failures;
  const seconds delay = delay_after(record_.failures);
  record_.next_attempt = now() + delay;
  save();
  return delay;
}

void PinThrottle::succeeded() {
  if (record_ == AttemptRecord{}) return;  // nothing to forget: no write on every unlock
  record_ = AttemptRecord{};
  save();
}

bool PinThrottle::save() {
  try {
    replace_small_file(file_, serialize_attempt_record(record_));
    return true;
  } catch (const std::system_error& error) {
    // The count still holds in memory. Whoever can make this file unwritable can also
    // delete it, so refusing to check attempts here would protect nothing; the user is told.
    if (unwritable_.empty()) unwritable_ = unwritable_reason(error.code().value(), file_);
    return false;
  }
}

}  // namespace veyra
