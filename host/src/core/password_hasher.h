// bcrypt hashing of PINs and recovery keys through the system's libcrypt.
#pragma once

#include <string>
#include <string_view>

namespace veyra {

// Hashes the text exactly as given (no trimming, no case folding) with bcrypt $2b$,
// cost 4 and a fresh random salt. Throws std::runtime_error when hashing fails.
std::string hash_secret(std::string_view secret);

// True only when `stored` is a well-formed bcrypt hash ($2a$, $2b$, $2x$ or $2y$, cost
// 04–31, 53 characters of bcrypt's alphabet) and `secret` matches it. Never throws.
bool verify_secret(std::string_view secret, std::string_view stored);

bool is_bcrypt_hash(std::string_view text);

}  // namespace veyra
