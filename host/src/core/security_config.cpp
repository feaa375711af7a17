#include "security_config.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <system_error>

namespace veyra {
namespace {

using nlohmann::json;

constexpr const char* kPinKey = "pin_hash";
constexpr const char* kRecoveryKey = "recovery_key_hash";

std::string value_text(const std::optional<std::string>& value) {
  return value ? json(*value).dump() : "null";
}

std::optional<std::string> read_field(const json& object, const char* key, bool& valid) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    valid = false;
    return std::nullopt;
  }
  return it->get<std::string>();
}

[[noreturn]] void throw_errno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

std::optional<SecurityConfig> parse_security_config(std::string_view text) {
  // The JSON reader stops at a null byte as if the text ended there, which would let
  // anything after it pass. Valid JSON text never holds one (not even inside a string).
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  // nlohmann keeps the last of two equal keys silently, so duplicates are caught while parsing.
  bool duplicate_key = false;
  std::set<std::string> top_level_keys;
  auto watch_keys = [&](int depth, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::key && depth == 1 &&
        !top_level_keys.insert(parsed.get<std::string>()).second) {
      duplicate_key = true;
    }
    return true;
  };
  json document = json::parse(text, watch_keys, /*allow_exceptions=*/false);
  if (document.is_discarded() || !document.is_object() || duplicate_key) return std::nullopt;

  bool valid = true;
  SecurityConfig config;
  config.pin_hash = read_field(document, kPinKey, valid);
  config.recovery_key_hash = read_field(document, kRecoveryKey, valid);
  if (!valid) return std::nullopt;
  return config;
}

std::string serialize_security_config(const SecurityConfig& config) {
  return std::string("{\n  \"") + kPinKey + "\": " + value_text(config.pin_hash) + ",\n  \"" +
         kRecoveryKey + "\": " + value_text(config.recovery_key_hash) + "\n}";
}

SecurityConfig load_security_config(const std::filesystem::path& file) {
  std::error_code ignored;
  if (!std::filesystem::exists(file, ignored)) return {};
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();  // an unreadable file reads as empty text, which is invalid
  return parse_security_config(text.str()).value_or(SecurityConfig{});
}

void save_security_config(const std::filesystem::path& file, const SecurityConfig& config) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) throw std::system_error(error, "create " + file.parent_path().string());

  const std::string text = serialize_security_config(config);
  std::string temp = (file.parent_path() / (file.filename().string() + ".XXXXXX")).string();
  int fd = mkstemp(temp.data());  // created readable by the user only: it holds secrets
  if (fd < 0) throw_errno("create temporary file in " + file.parent_path().string());

  auto fail = [&](const std::string& what) {
    int saved = errno;
    close(fd);
    unlink(temp.c_str());
    errno = saved;
    throw_errno(what);
  };
  size_t written = 0;
  while (written < text.size()) {
    ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("write " + temp);
    }
    written += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) fail("flush " + temp);
  if (close(fd) != 0) {
    unlink(temp.c_str());
    throw_errno("close " + temp);
  }
  if (rename(temp.c_str(), file.c_str()) != 0) {
    int saved = errno;
    unlink(temp.c_str());
    errno = saved;
    throw_errno("replace " + file.string());
  }
}

}  // namespace veyra
