/*
 * Seals backups to a public key, so that writing one needs no secret, and opens them with the
 * secret half, which is stored wrapped under a key Argon2id derives from the recovery key. Sealing
 * a file makes a random file key, puts it in a JSON header line sealed to the public key, then
 * encrypts summary and data separately with it, both bound to that exact line. Opening runs the
 * other way: parse and bound the header, match the secret to its public half, open the file key,
 * then the sections. The sizes enforced while parsing are what let later libsodium calls read
 * fixed lengths through raw pointers.
 */
#include "backup_crypto.h"

#include <sodium.h>

#include <cstdint>
#include <stdexcept>

namespace veyra {
namespace {

using nlohmann::json;

// These sizes come from libsodium's own constants because the same numbers decide how much the
// primitives read and write behind a bare pointer.
constexpr std::size_t kPublicKeyBytes = crypto_box_PUBLICKEYBYTES;
constexpr std::size_t kSaltBytes = crypto_pwhash_SALTBYTES;
constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr std::size_t kFileKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
// A sealed box adds 48 bytes (a one-time public key and a tag), so the 32-byte file key takes 80.
constexpr std::size_t kSealedFileKeyBytes = kFileKeyBytes + crypto_box_SEALBYTES;

// The wrap's additional data ties it to its public half, so a wrap cannot be put beside
// another key's public half unnoticed.
constexpr std::string_view kWrapLabel = "veyra-backup-key-1:";
// The two labels differ so that one section cannot be passed off as the other: both are encrypted
// with the same file key and the same header line.
constexpr std::string_view kSummaryLabel = "\nsummary";
constexpr std::string_view kDataLabel = "\ndata";
constexpr std::string_view kFormatName = "veyra-backup";

// Accepted Argon2id costs: what any build may have written, not what a crafted file asks.
constexpr std::uint64_t kMinOps = 1, kMaxOps = 16;
// In bytes: 8 MiB to 1024 MiB. The host's own cost, 3 operations and 64 MiB, has to stay inside
// these bounds or it could not read back its own wraps.
constexpr std::uint64_t kMinMem = std::uint64_t{8} * 1024 * 1024, kMaxMem = std::uint64_t{1024} * 1024 * 1024;

// The pointer carries no length and no terminator, and lives no longer than the viewed text, so
// callers pass the size beside it.
const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::string random_bytes(std::size_t size) {
  std::string out(size, '\0');
  randombytes_buf(out.data(), size);
  return out;
}

std::string to_base64(std::string_view bytes) {
  // The macro counts a terminating zero: 32 bytes need 45 here and leave 44 characters after the
  // resize.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes_of(bytes), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

// Decodes to exactly `size` bytes or not at all. Callers hand over a null value for an absent
// field, so absent and mistyped fields are refused by the same test.
std::optional<std::string> from_base64(const json& value, std::size_t size) {
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  std::string out(size, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at the first character it cannot use and leaves the
  // caller to notice, hence the comparison with the end of the text. A value that decodes to 15
  // bytes where 16 are due fails on `length`, and one that is too long does not fit in `out`.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), size, text.data(), text.size(), nullptr, &length,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length != size || end != text.data() + text.size())
    return std::nullopt;
  return out;
}

// Whether `object` holds the text `expected` under `name` (and not a value of another type).
bool has_text(const json& object, const char* name, std::string_view expected) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() && it->get_ref<const std::string&>() == expected;
}

// The key that wraps the backup key, from the recovery key. Argon2id needs `memlimit` bytes.
class WrapKey {
 public:
  // The same recovery key gives the same wrapping key only with the same salt and costs, which is
  // why they travel in WrappedBackupKey. The salt must already be kSaltBytes long, as its length
  // is not passed on.
  WrapKey(std::string_view recovery_key, const WrappedBackupKey& params) {
    if (crypto_pwhash(key_, sizeof key_, recovery_key.data(), recovery_key.size(), bytes_of(params.salt),
                      params.opslimit, static_cast<std::size_t>(params.memlimit), crypto_pwhash_ALG_ARGON2ID13) != 0)
      throw std::runtime_error("Memória insuficiente para derivar a chave do backup.");
  }
  // sodium_memzero is used because a plain memset just before the object dies may be optimized
  // away.
  ~WrapKey() { sodium_memzero(key_, sizeof key_); }
  // Without copies, the derived key sits in a single object, and the destructor's wipe covers it.
  WrapKey(const WrapKey&) = delete;
  WrapKey& operator=(const WrapKey&) = delete;
  const unsigned char* data() const { return key_; }

 private:
  unsigned char key_[crypto_aead_xchacha20poly1305_ietf_KEYBYTES];
};

// Built from the raw public key, 19 + 32 = 51 bytes. Wrapping and unwrapping must build it
// identically, or the tag does not verify.
std::string wrap_label(const WrappedBackupKey& key) { return std::string(kWrapLabel) + key.public_key; }

// Shared by new and rewrapped keys. The salt and costs are set before WrapKey reads them, and a
// fresh salt and nonce for each wrap keep two wraps from sharing a wrapping key and nonce, even
// under the same recovery key.
WrappedBackupKey wrap(std::string public_key, const BackupSecret& secret, std::string_view recovery_key) {
  WrappedBackupKey key;
  key.public_key = std::move(public_key);
  key.opslimit = kKdfOpsLimit;
  key.memlimit = kKdfMemLimit;
  key.salt = random_bytes(kSaltBytes);
  key.nonce = random_bytes(kNonceBytes);
  const WrapKey wrap_key(recovery_key, key);
  const std::string label = wrap_label(key);
  // Room for the 32 secret bytes and the 16-byte tag that the encryption appends.
  key.wrapped_key.assign(BackupSecret::size() + kTagBytes, '\0');
  crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char*>(key.wrapped_key.data()), nullptr,
                                             secret.data(), BackupSecret::size(), bytes_of(label), label.size(),
                                             nullptr, bytes_of(key.nonce), wrap_key.data());
  return key;
}

// True only when the tag verifies for this ciphertext, header line, label and nonce together;
// `out` is meaningful only then.
bool open_section(std::string_view sealed, std::string_view header, std::string_view label, std::string_view nonce,
                  const unsigned char* file_key, std::string& out) {
  // Keeps the subtraction below from wrapping around. Exactly 16 bytes is valid: an empty section,
  // which opens to an empty string.
  if (sealed.size() < kTagBytes) return false;
  std::string additional(header);
  additional += label;
  out.assign(sealed.size() - kTagBytes, '\0');
  unsigned long long length = 0;
  return crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(out.data()), &length, nullptr,
                                                    bytes_of(sealed), sealed.size(), bytes_of(additional),
                                                    additional.size(), bytes_of(nonce), file_key) == 0;
}

// The counterpart of open_section, which must join header and label in the same order. The result
// is 16 bytes longer than `plain`.
std::string seal_section(std::string_view plain, std::string_view header, std::string_view label,
                         std::string_view nonce, const unsigned char* file_key) {
  std::string additional(header);
  additional += label;
  std::string out(plain.size() + kTagBytes, '\0');
  crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char*>(out.data()), nullptr, bytes_of(plain),
                                             plain.size(), bytes_of(additional), additional.size(), nullptr,
                                             bytes_of(nonce), file_key);
  return out;
}

// The file key of an encrypted file, opened with the backup key's secret half.
class FileKey {
 public:
  FileKey() = default;
  // Runs on the early returns of open_sealed and on the throw in seal_backup as well, so the file
  // key is wiped on those paths too.
  ~FileKey() { sodium_memzero(key_, sizeof key_); }
  FileKey(const FileKey&) = delete;
  FileKey& operator=(const FileKey&) = delete;
  unsigned char* data() { return key_; }

 private:
  unsigned char key_[kFileKeyBytes]{};
};

// Chooses what open_sealed returns and how much of the file it demands: Summary accepts a body cut
// off after the summary, Data wants the exact full length.
enum class Part { Summary, Data };

// Gives the plain text of one section, or nullopt at the first step that fails, without telling
// which step it was.
std::optional<std::string> open_sealed(std::string_view bytes, const BackupSecret& secret, Part part) {
  const auto header = read_sealed_header(bytes);
  if (!header || !secret_matches(header->key, secret)) return std::nullopt;
  FileKey file_key;
  if (crypto_box_seal_open(file_key.data(), bytes_of(header->sealed_file_key), header->sealed_file_key.size(),
                           bytes_of(header->key.public_key), secret.data()) != 0)
    return std::nullopt;
  // The header exactly as stored, line feed included, not the parsed JSON written out again: the
  // tags cover these bytes, and another spacing or field order would break them.
  const std::string_view line = bytes.substr(0, header->header_length);
  const std::string_view body = bytes.substr(header->header_length);
  if (body.size() < header->summary_length) return std::nullopt;
  // A 100-byte summary and 1000 bytes of data are stored as 116 and 1016, so the body must be 1132
  // bytes. The sum cannot overflow because read_sealed_header caps both lengths.
  if (part == Part::Data && body.size() != header->summary_length + header->data_length) return std::nullopt;
  // The summary is checked either way: a file is whole or it is not.
  std::string summary;
  if (!open_section(body.substr(0, header->summary_length), line, kSummaryLabel, header->summary_nonce, file_key.data(),
                    summary))
    return std::nullopt;
  // The data section has not been looked at here, so a summary that opens says nothing about the
  // data after it.
  if (part == Part::Summary) return summary;
  std::string data;
  if (!open_section(body.substr(header->summary_length), line, kDataLabel, header->data_nonce, file_key.data(), data))
    return std::nullopt;
  return data;
}

}  // namespace

BackupSecret::BackupSecret() = default;
BackupSecret::~BackupSecret() { sodium_memzero(bytes_.data(), bytes_.size()); }
BackupSecret::BackupSecret(const BackupSecret& other) = default;
// Copying duplicates the secret bytes, and each copy wipes its own when it is destroyed.
BackupSecret& BackupSecret::operator=(const BackupSecret& other) = default;

void init_crypto() {
  // sodium_init returns 1 when it has already run, so repeated calls are fine and only a negative
  // result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("A biblioteca de criptografia não pôde ser iniciada.");
}

// `secret` is overwritten before the wrap is made. If the key derivation then throws, the caller
// holds a new secret with no wrap to go with it.
WrappedBackupKey new_backup_key(std::string_view recovery_key, BackupSecret& secret) {
  init_crypto();
  std::string public_key(kPublicKeyBytes, '\0');
  crypto_box_keypair(reinterpret_cast<unsigned char*>(public_key.data()), secret.data());
  return wrap(std::move(public_key), secret, recovery_key);
}

WrappedBackupKey rewrap_backup_key(const WrappedBackupKey& key, const BackupSecret& secret,
                                   std::string_view recovery_key) {
  init_crypto();
  // The key pair stays the same, so files sealed to it earlier still open with this secret.
  // `secret` must belong to `key`: the pair is not checked here, and unwrap_backup_key would
  // refuse a mismatched wrap.
  return wrap(key.public_key, secret, recovery_key);
}

// `wrapped_key` must be 48 bytes, since decryption writes its length less 16 into the 32-byte
// secret; wrapped_key_from_json enforces that. A wrong recovery key gives nullopt, while too
// little memory for Argon2id throws.
std::optional<BackupSecret> unwrap_backup_key(const WrappedBackupKey& key, std::string_view recovery_key) {
  init_crypto();
  const WrapKey wrap_key(recovery_key, key);
  const std::string label = wrap_label(key);
  BackupSecret secret;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(secret.data(), nullptr, nullptr, bytes_of(key.wrapped_key),
                                                 key.wrapped_key.size(), bytes_of(label), label.size(),
                                                 bytes_of(key.nonce), wrap_key.data()) != 0)
    return std::nullopt;
  // The tag shows that the wrap was made under this recovery key; this shows that the secret
  // inside really yields the public key stored beside it.
  if (!secret_matches(key, secret)) return std::nullopt;
  return secret;
}

bool secret_matches(const WrappedBackupKey& key, const BackupSecret& secret) {
  unsigned char public_key[kPublicKeyBytes];
  // Recomputes the public half from the secret. The size test has to come before the comparison,
  // which reads kPublicKeyBytes from the string.
  if (crypto_scalarmult_base(public_key, secret.data()) != 0 || key.public_key.size() != kPublicKeyBytes) return false;
  return sodium_memcmp(public_key, key.public_key.data(), kPublicKeyBytes) == 0;
}

// Binary fields become base64 because JSON strings must be valid UTF-8. The algorithm names are
// fixed text that wrapped_key_from_json compares literally, so both functions change together.
json wrapped_key_to_json(const WrappedBackupKey& key) {
  return {
      {"publicKey", to_base64(key.public_key)},
      {"kdf",
       {{"name", "argon2id13"}, {"opslimit", key.opslimit}, {"memlimit", key.memlimit}, {"salt", to_base64(key.salt)}}},
      {"cipher", "xchacha20poly1305-ietf"},
      {"nonce", to_base64(key.nonce)},
      {"wrappedKey", to_base64(key.wrapped_key)}};
}

std::optional<WrappedBackupKey> wrapped_key_from_json(const json& value) {
  if (!value.is_object() || !has_text(value, "cipher", "xchacha20poly1305-ietf")) return std::nullopt;
  const auto kdf = value.find("kdf");
  if (kdf == value.end() || !kdf->is_object() || !has_text(*kdf, "name", "argon2id13")) return std::nullopt;
  const auto ops = kdf->find("opslimit");
  const auto mem = kdf->find("memlimit");
  // Negative numbers, fractions and numbers written as strings all fail the unsigned test, so the
  // conversions below cannot change a value.
  if (ops == kdf->end() || mem == kdf->end() || !ops->is_number_unsigned() || !mem->is_number_unsigned())
    return std::nullopt;
  WrappedBackupKey key;
  key.opslimit = ops->get<std::uint64_t>();
  key.memlimit = mem->get<std::uint64_t>();
  // Checked while parsing, before a cost from the file can reach Argon2id. The host's 3 and
  // 67108864 pass; a memory cost of 2 GiB does not.
  if (key.opslimit < kMinOps || key.opslimit > kMaxOps || key.memlimit < kMinMem || key.memlimit > kMaxMem)
    return std::nullopt;
  auto public_key = from_base64(value.value("publicKey", json()), kPublicKeyBytes);
  auto salt = from_base64(kdf->value("salt", json()), kSaltBytes);
  auto nonce = from_base64(value.value("nonce", json()), kNonceBytes);
  auto wrapped = from_base64(value.value("wrappedKey", json()), BackupSecret::size() + kTagBytes);
  if (!public_key || !salt || !nonce || !wrapped) return std::nullopt;
  key.public_key = std::move(*public_key);
  key.salt = std::move(*salt);
  key.nonce = std::move(*nonce);
  key.wrapped_key = std::move(*wrapped);
  return key;
}

// Needs just the public half of `key`, so a backup can be written while the secret is still
// locked. That public key must be 32 bytes long.
std::string seal_backup(const WrappedBackupKey& key, std::string_view summary, std::string_view backup) {
  init_crypto();
  FileKey file_key;
  crypto_aead_xchacha20poly1305_ietf_keygen(file_key.data());
  std::string sealed_file_key(kSealedFileKeyBytes, '\0');
  if (crypto_box_seal(reinterpret_cast<unsigned char*>(sealed_file_key.data()), file_key.data(), kFileKeyBytes,
                      bytes_of(key.public_key)) != 0)
    throw std::runtime_error("A chave do backup é inválida.");
  // Both sections use the same file key, so they need different nonces; 24 random bytes make a
  // repeat negligible.
  const std::string summary_nonce = random_bytes(kNonceBytes);
  const std::string data_nonce = random_bytes(kNonceBytes);
  // The lengths are those of the sealed sections, tags included: a 100-byte summary is recorded as
  // 116. They can be written before anything is encrypted because the tag size is fixed, and they
  // must be, since the header is itself authenticated with both sections.
  const json header = {{"format", kFormatName},
                       {"version", 1},
                       {"key", wrapped_key_to_json(key)},
                       {"cipher", "xchacha20poly1305-ietf"},
                       {"sealedFileKey", to_base64(sealed_file_key)},
                       {"summaryNonce", to_base64(summary_nonce)},
                       {"summaryLength", summary.size() + kTagBytes},
                       {"dataLength", backup.size() + kTagBytes},
                       {"dataNonce", to_base64(data_nonce)}};
  // The compact dump holds no raw line feed (one inside a string is escaped), so the first line
  // feed in the file ends the header.
  const std::string line = header.dump() + "\n";
  std::string out = line;
  out.reserve(line.size() + summary.size() + backup.size() + 2 * kTagBytes);
  out += seal_section(summary, line, kSummaryLabel, summary_nonce, file_key.data());
  out += seal_section(backup, line, kDataLabel, data_nonce, file_key.data());
  return out;
}

std::optional<SealedHeader> read_sealed_header(std::string_view bytes) {
  // The line feed itself must fall within the limit: at index 4095 it is still found, at 4096 it
  // is not.
  const std::size_t end = bytes.substr(0, kSealedHeaderLimit).find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  // With exceptions off, malformed text gives a discarded value, which the is_object test below
  // refuses.
  const json header = json::parse(bytes.substr(0, end), nullptr, /*allow_exceptions=*/false);
  if (!header.is_object() || !has_text(header, "format", kFormatName) || header.value("version", json()) != 1 ||
      !has_text(header, "cipher", "xchacha20poly1305-ietf"))
    return std::nullopt;
  const auto length = header.find("summaryLength");
  const auto data_length = header.find("dataLength");
  if (length == header.end() || !length->is_number_unsigned() || data_length == header.end() ||
      !data_length->is_number_unsigned())
    return std::nullopt;
  auto key = wrapped_key_from_json(header.value("key", json()));
  auto sealed = from_base64(header.value("sealedFileKey", json()), kSealedFileKeyBytes);
  auto summary_nonce = from_base64(header.value("summaryNonce", json()), kNonceBytes);
  auto data_nonce = from_base64(header.value("dataNonce", json()), kNonceBytes);
  if (!key || !sealed || !summary_nonce || !data_nonce) return std::nullopt;
  SealedHeader out;
  out.key = std::move(*key);
  out.sealed_file_key = std::move(*sealed);
  out.summary_nonce = std::move(*summary_nonce);
  out.data_nonce = std::move(*data_nonce);
  out.summary_length = length->get<std::size_t>();
  out.data_length = data_length->get<std::size_t>();
  // A line feed at index 700 gives 701, the offset where the sealed summary starts.
  out.header_length = end + 1;
  // A section shorter than its tag cannot exist, and the upper caps keep later sums of the lengths
  // from wrapping. The lengths are not compared with `bytes`, which may be just the start of a
  // file.
  if (out.summary_length < kTagBytes || out.data_length < kTagBytes || out.summary_length > SIZE_MAX / 4 ||
      out.data_length > SIZE_MAX / 4)
    return std::nullopt;
  return out;
}

std::optional<std::string> open_sealed_summary(std::string_view bytes, const BackupSecret& secret) {
  init_crypto();
  return open_sealed(bytes, secret, Part::Summary);
}

std::optional<std::string> open_sealed_backup(std::string_view bytes, const BackupSecret& secret) {
  init_crypto();
  return open_sealed(bytes, secret, Part::Data);
}

// Two characters per byte, so the 32-byte hash gives 64. It is unkeyed: equal bytes give equal
// text on any machine.
std::string content_hash(std::string_view bytes) {
  unsigned char hash[crypto_generichash_BYTES];
  crypto_generichash(hash, sizeof hash, bytes_of(bytes), bytes.size(), nullptr, 0);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char byte : hash) {
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
  return out;
}

// Twice `count` characters come back: 12 random bytes make a 24-character id. A count of zero
// gives an empty string.
std::string random_hex(std::size_t count) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string bytes(count, '\0');
  randombytes_buf(bytes.data(), bytes.size());
  std::string out;
  out.reserve(2 * count);
  for (const char byte : bytes) {
    // Plain char may be signed: byte 0xF0 would be -16, and shifting it would give a negative
    // index into kHex.
    const auto value = static_cast<unsigned char>(byte);
    out += kHex[value >> 4];
    out += kHex[value & 0xF];
  }
  return out;
}

}  // namespace veyra
