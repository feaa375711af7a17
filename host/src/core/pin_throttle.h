// Slows the guessing of the PIN and of the recovery key: after five wrong answers in a row,
// every further attempt must wait, 30 s at first, doubling with each wrong answer, at most
// 15 min. The count lives in a small file beside the settings file, so that neither a
// restart nor the page can reset it.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veyra {

using WallClock = std::function<std::chrono::system_clock::time_point()>;
using UnixSeconds = std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>;

inline constexpr const char* kPinAttemptsFileName = "pin-attempts.json";

// Wrong answers in a row that cost no wait.
inline constexpr unsigned kFreeAttempts = 4;

// The file's record: wrong answers in a row, and the earliest time the next one is checked.
struct AttemptRecord {
  unsigned failures = 0;
  UnixSeconds next_attempt{};

  bool operator==(const AttemptRecord&) const = default;
};

// The wait that follows the `failures`-th wrong answer in a row: none for the first four,
// then 30 s, 60 s, 120 s ... and never more than 15 min.
std::chrono::seconds delay_after(unsigned failures);

// {"failures": N, "next_attempt": seconds since 1970 (UTC)}, in the layout of the settings
// file. Anything else, including counts or times no real record holds, is nullopt.
std::optional<AttemptRecord> parse_attempt_record(std::string_view text);
std::string serialize_attempt_record(const AttemptRecord& record);

class PinThrottle {
 public:
  // Reads the record from `file`. Nothing there: no wrong answers yet. A damaged record, or
  // anything at the path that cannot be read as one, counts as the fifth wrong answer given
  // just now, and that record is written over it at once, so the next start reads it and
  // does not start the wait again: losing the count must never buy unlimited attempts, nor
  // lock the user out for long. A time further ahead than the longest wait (a clock set
  // back) is brought to it, in the file too.
  //
  // A path where that record cannot be written (a folder, a FIFO, a device, a larger file, a
  // folder that takes no files) could never keep a count across starts, so it costs no wait
  // at all: the count is kept in memory for the run, and unwritable() says why the file
  // cannot be written.
  explicit PinThrottle(std::filesystem::path file, WallClock clock = std::chrono::system_clock::now);

  // How long the next attempt must wait; zero when it may be checked now.
  std::chrono::seconds wait();

  // The outcome of a checked attempt, saved at once. failed() returns the wait it starts.
  // A record that cannot be saved still holds for the rest of the run.
  std::chrono::seconds failed();
  void succeeded();

  AttemptRecord record() const { return record_; }

  // Empty while the record can be kept in its file. Otherwise why it cannot (see
  // unwritable_reason), from the first failed write on: at start, or at a later save.
  const std::string& unwritable() const { return unwritable_; }

 private:
  UnixSeconds now() const;
  // Brings a time further ahead than the longest wait back to it; true when it did.
  bool clamp(UnixSeconds now);
  bool save();

  std::filesystem::path file_;
  WallClock clock_;
  AttemptRecord record_;
  std::string unwritable_;
};

// Why the attempts file `file` cannot be written, for the user: the kind of thing that
// stands there when it is no small file (`code` EISDIR, EEXIST, EFBIG as replace_small_file
// gives them), otherwise the system's own message; with the path and a final full stop.
std::string unwritable_reason(int code, const std::filesystem::path& file);

}  // namespace veyra
