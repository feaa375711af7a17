#include "security_config.h"

#include <nlohmann/json.hpp>
#include <set>
#include <system_error>
#include <vector>

#include "text_file.h"

namespace veyra {
namespace {

using nlohmann::json;

constexpr const char* kPinKey = "pin_hash";
constexpr const char* kRecoveryKey = "recovery_key_hash";

std::string value_text(const std::optional<std::string>& value) { return value ? json(*value).dump() : "null"; }

// A strict reader of JSON text (RFC 8259) for the settings file. Only the two known keys
// are turned into values; every other value is checked for its grammar and skipped, so an
// unknown key cannot make a valid record invalid whatever it holds (a number too large for
// a double, a deeply nested list). Nesting is followed with a small stack, not recursion.
class SettingsReader {
 public:
  explicit SettingsReader(std::string_view text) : text_(text) {}

  std::optional<SecurityConfig> read() {
    if (!valid_utf8(text_)) return std::nullopt;
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // a byte-order mark some editors add
    skip_space();
    if (!take('{')) return std::nullopt;
    SecurityConfig config;
    std::set<std::string> keys;
    skip_space();
    if (!take('}')) {
      for (;;) {
        std::string key;
        skip_space();
        if (!read_string(&key) || !keys.insert(key).second) return std::nullopt;
        skip_space();
        if (!take(':')) return std::nullopt;
        skip_space();
        if (key == kPinKey || key == kRecoveryKey) {
          std::optional<std::string> value;
          if (!read_known_value(value)) return std::nullopt;
          (key == kPinKey ? config.pin_hash : config.recovery_key_hash) = std::move(value);
        } else if (!skip_value()) {
          return std::nullopt;
        }
        skip_space();
        if (take('}')) break;
        if (!take(',')) return std::nullopt;
      }
    }
    skip_space();
    if (pos_ != text_.size()) return std::nullopt;
    return config;
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  bool next_is(char c) const { return !at_end() && text_[pos_] == c; }
  bool take(char c) {
    if (!next_is(c)) return false;
    ++pos_;
    return true;
  }
  void skip_space() {
    while (!at_end() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  // A known key's value: a string, or null for absent. Anything else makes the file invalid.
  bool read_known_value(std::optional<std::string>& value) {
    if (next_is('"')) {
      std::string text;
      if (!read_string(&text)) return false;
      value = std::move(text);
      return true;
    }
    value.reset();
    return take_word("null");
  }

  bool take_word(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  bool take_digits() {
    const size_t start = pos_;
    while (!at_end() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    return pos_ > start;
  }

  // -? (0 | [1-9][0-9]*) (.[0-9]+)? ([eE][+-]?[0-9]+)? -- checked, never converted.
  bool skip_number() {
    take('-');
    if (!take('0')) {
      if (at_end() || text_[pos_] < '1' || text_[pos_] > '9') return false;
      take_digits();
    }
    if (take('.') && !take_digits()) return false;
    if (next_is('e') || next_is('E')) {
      ++pos_;
      if (!take('+')) take('-');
      if (!take_digits()) return false;
    }
    return true;
  }

  static int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool read_hex4(unsigned& code) {
    if (text_.size() - pos_ < 4) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = hex_value(text_[pos_++]);
      if (digit < 0) return false;
      code = code * 16 + static_cast<unsigned>(digit);
    }
    return true;
  }

  static void append_utf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // A string with its escapes decoded into `out` (null: only checked). A \u escape of a
  // lone surrogate is valid JSON grammar; it is decoded as U+FFFD.
  bool read_string(std::string* out) {
    if (!take('"')) return false;
    for (;;) {
      if (at_end()) return false;
      const char c = text_[pos_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        if (out) *out += c;
        continue;
      }
      if (at_end()) return false;
      const char escape = text_[pos_++];
      char simple = 0;
      switch (escape) {
        case '"': simple = '"'; break;
        case '\\': simple = '\\'; break;
        case '/': simple = '/'; break;
        case 'b': simple = '\b'; break;
        case 'f': simple = '\f'; break;
        case 'n': simple = '\n'; break;
        case 'r': simple = '\r'; break;
        case 't': simple = '\t'; break;
        case 'u': break;
        default: return false;
      }
      if (simple) {
        if (out) *out += simple;
        continue;
      }
      unsigned code = 0;
      if (!read_hex4(code)) return false;
      if (code >= 0xD800 && code <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
        const size_t before = pos_;
        pos_ += 2;
        unsigned low = 0;
        if (!read_hex4(low)) return false;
        if (low >= 0xDC00 && low <= 0xDFFF) code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        else pos_ = before;  // the next escape stands on its own
      }
      if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
      if (out) append_utf8(*out, code);
    }
  }

  bool skip_scalar() {
    if (at_end()) return false;
    const char c = text_[pos_];
    if (c == '"') return read_string(nullptr);
    if (c == 't') return take_word("true");
    if (c == 'f') return take_word("false");
    if (c == 'n') return take_word("null");
    return skip_number();
  }

  // After "{" or ",": a key and its colon.
  bool skip_member_key() {
    skip_space();
    if (!read_string(nullptr)) return false;
    skip_space();
    return take(':');
  }

  bool skip_value() {
    std::vector<char> open;  // the containers around the current value
    for (;;) {
      skip_space();
      if (next_is('{') || next_is('[')) {
        const char kind = text_[pos_++];
        skip_space();
        if (!take(kind == '{' ? '}' : ']')) {
          open.push_back(kind);
          if (kind == '{' && !skip_member_key()) return false;
          continue;  // the first element
        }
      } else if (!skip_scalar()) {
        return false;
      }
      // A value is complete: close what ends here, or go on to the next element.
      for (;;) {
        if (open.empty()) return true;
        skip_space();
        if (take(',')) {
          if (open.back() == '{' && !skip_member_key()) return false;
          break;
        }
        if (!take(open.back() == '{' ? '}' : ']')) return false;
        open.pop_back();
      }
    }
  }

  // Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
  static bool valid_utf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
      const auto byte = static_cast<unsigned char>(text[i]);
      size_t length;
      unsigned code;
      if (byte < 0x80) {
        ++i;
        continue;
      } else if ((byte & 0xE0) == 0xC0) {
        length = 2;
        code = byte & 0x1F;
      } else if ((byte & 0xF0) == 0xE0) {
        length = 3;
        code = byte & 0x0F;
      } else if ((byte & 0xF8) == 0xF0) {
        length = 4;
        code = byte & 0x07;
      } else {
        return false;
      }
      if (text.size() - i < length) return false;
      for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return false;
        code = (code << 6) | (next & 0x3F);
      }
      static constexpr unsigned kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
      if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
      i += length;
    }
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

std::optional<SecurityConfig> parse_security_config(std::string_view text) { return SettingsReader(text).read(); }

std::string serialize_security_config(const SecurityConfig& config) {
  return std::string("{\n  \"") + kPinKey + "\": " + value_text(config.pin_hash) + ",\n  \"" + kRecoveryKey +
         "\": " + value_text(config.recovery_key_hash) + "\n}";
}

SecurityConfig load_security_config(const std::filesystem::path& file) {
  remove_stale_temporary_files(file);
  // A save leaves both private; a folder or file made otherwise (by hand, by a copy from a
  // backup) is made so at once rather than at the next change of the lock.
  make_folder_private(file.parent_path());
  make_file_private(file);
  // Anything but a regular file of a few kilobytes (a FIFO, a device, a huge file) reads as
  // unreadable, without waiting on it or reading it whole.
  const SmallFile read = read_small_file(file);
  if (read.status != SmallFile::Status::Read) return {};
  return parse_security_config(read.text).value_or(SecurityConfig{});
}

void save_security_config(const std::filesystem::path& file, const SecurityConfig& config) {
  const std::filesystem::path folder = file.parent_path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw std::system_error(error, "create " + folder.string());
  // The folder is the user's alone: nobody else may list or read what lies in it.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                               error);
  if (error) throw std::system_error(error, "protect " + folder.string());
  replace_small_file(file, serialize_security_config(config));
}

}  // namespace veyra
