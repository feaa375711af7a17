#include "pin_throttle.h"

#include <algorithm>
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
  if (failures == value.end() || next == value.end() || !failures->is_number_unsigned() ||
      !next->is_number_unsigned())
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

PinThrottle::PinThrottle(std::filesystem::path file, WallClock clock)
    : file_(std::move(file)), clock_(std::move(clock)) {
  remove_stale_temporary_files(file_);
  const SmallFile read = read_small_file(file_);
  if (read.status == SmallFile::Status::Missing) return;
  const auto record = read.status == SmallFile::Status::Read ? parse_attempt_record(read.text) : std::nullopt;
  if (record) {
    record_ = *record;
  } else {
    record_.failures = kFreeAttempts + 1;
    record_.next_attempt = now() + delay_after(record_.failures);
  }
}

UnixSeconds PinThrottle::now() const { return std::chrono::floor<seconds>(clock_()); }

seconds PinThrottle::wait() {
  const UnixSeconds now = this->now();
  // No wait is ever longer than the longest delay: a time further ahead comes from a clock
  // that was set back (or from an edited file) and is brought to that bound, once.
  if (record_.next_attempt - now > kLongestDelay) record_.next_attempt = now + kLongestDelay;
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

void PinThrottle::save() const {
  try {
    replace_small_file(file_, serialize_attempt_record(record_));
  } catch (const std::system_error&) {
    // The count still holds in memory. Whoever can make this file unwritable can also
    // delete it, so refusing to check attempts here would protect nothing.
  }
}

}  // namespace veyra
