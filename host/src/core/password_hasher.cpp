/*
 * Turns a secret into a bcrypt string and checks a secret against a stored one. Hashing generates
 * a fresh setting and runs crypt with it; checking passes the stored hash as the setting, so its
 * own salt and cost apply, and compares the two strings. Both paths rely on the same shape check,
 * and each call has its own crypt_data.
 */
#include "password_hasher.h"

#include <crypt.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace veyra {
namespace {

constexpr unsigned long kCost = 4;

bool is_bcrypt_char(char c) {
  return c == '.' || c == '/' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// struct crypt_data is about 32 KiB: keep it off the stack.
std::unique_ptr<crypt_data> new_crypt_data() {
  auto data = std::make_unique<crypt_data>();
  std::memset(data.get(), 0, sizeof(crypt_data));
  return data;
}

// Gathers the differing bits of every byte pair before judging, so the time taken does not tell
// where the first mismatch lies.
bool equal_in_constant_time(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace

bool is_bcrypt_hash(std::string_view text) {
  // The length test must come first: the fixed indexes below rely on it.
  if (text.size() != 60 || text.substr(0, 2) != "$2" || text[3] != '$' || text[6] != '$') return false;
  if (text[2] != 'a' && text[2] != 'b' && text[2] != 'x' && text[2] != 'y') return false;
  if (text[4] < '0' || text[4] > '9' || text[5] < '0' || text[5] > '9') return false;
  // "$2b$04$" gives 0 * 10 + 4 = 4, the lowest cost accepted.
  int cost = (text[4] - '0') * 10 + (text[5] - '0');
  if (cost < 4 || cost > 31) return false;
  for (char c : text.substr(7))
    if (!is_bcrypt_char(c)) return false;
  return true;
}

std::string hash_secret(std::string_view secret) {
  // crypt reads a C string, so "12" followed by a null and more text would hash like "12" alone.
  if (secret.find('\0') != std::string_view::npos)
    throw std::runtime_error("O texto a proteger contém um caractere nulo.");
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  errno = 0;
  // A null random source makes libcrypt draw the 16 salt bytes from the system itself.
  if (!crypt_gensalt_rn("$2b$", kCost, nullptr, 0, setting, sizeof setting))
    throw std::runtime_error(std::string("Falha ao gerar o salt do bcrypt: ") + std::strerror(errno));
  auto data = new_crypt_data();
  const std::string phrase(secret);
  const char* hash = crypt_rn(phrase.c_str(), setting, data.get(), sizeof(crypt_data));
  if (!hash || !is_bcrypt_hash(hash))
    throw std::runtime_error(std::string("Falha ao calcular o hash bcrypt: ") + std::strerror(errno));
  // The result points into `data`; the returned string copies it before `data` is freed.
  return hash;
}

bool verify_secret(std::string_view secret, std::string_view stored) {
  if (!is_bcrypt_hash(stored) || secret.find('\0') != std::string_view::npos) return false;
  auto data = new_crypt_data();
  const std::string phrase(secret);
  const std::string setting(stored);
  const char* hash = crypt_rn(phrase.c_str(), setting.c_str(), data.get(), sizeof(crypt_data));
  return hash && equal_in_constant_time(hash, stored);
}

}  // namespace veyra
