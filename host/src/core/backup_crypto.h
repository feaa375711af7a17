// The encryption of backup files (BACKUP-FORMAT.md): the backup key and its wrap by the
// recovery key, and the sealed file format. libsodium does every primitive.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace veyra {

inline constexpr const char* kBackupKeyFileName = "backup-key.json";

// The secret half of the backup key, wiped when it goes.
class BackupSecret {
 public:
  BackupSecret();
  ~BackupSecret();
  BackupSecret(const BackupSecret& other);
  BackupSecret& operator=(const BackupSecret& other);

  unsigned char* data() { return bytes_.data(); }
  const unsigned char* data() const { return bytes_.data(); }
  static constexpr std::size_t size() { return 32; }

 private:
  std::array<unsigned char, 32> bytes_{};
};

// The backup key as it is kept on disk and in every encrypted file: its public half in the
// clear (enough to encrypt), its secret half wrapped by a key derived from the recovery key.
struct WrappedBackupKey {
  std::string public_key;  // 32 bytes
  std::uint64_t opslimit = 0;
  std::uint64_t memlimit = 0;
  std::string salt;         // 16 bytes
  std::string nonce;        // 24 bytes
  std::string wrapped_key;  // 32 + 16 bytes

  bool operator==(const WrappedBackupKey&) const = default;
};

// The Argon2id cost the host wraps with, and the bounds it accepts from a file (a crafted
// file must not make it spend unbounded memory or time).
inline constexpr std::uint64_t kKdfOpsLimit = 3;
inline constexpr std::uint64_t kKdfMemLimit = std::uint64_t{64} * 1024 * 1024;

// Throws std::runtime_error when libsodium cannot start (no random source).
void init_crypto();

// A fresh backup key: the secret in `secret`, its wrap by `recovery_key` returned.
WrappedBackupKey new_backup_key(std::string_view recovery_key, BackupSecret& secret);
// The same secret wrapped again by another recovery key (a new salt and nonce).
WrappedBackupKey rewrap_backup_key(const WrappedBackupKey& key, const BackupSecret& secret,
                                   std::string_view recovery_key);
// The secret, when `recovery_key` opens the wrap; nullopt for a wrong key or a damaged wrap.
std::optional<BackupSecret> unwrap_backup_key(const WrappedBackupKey& key, std::string_view recovery_key);
// Whether `secret` is the secret half of `key`.
bool secret_matches(const WrappedBackupKey& key, const BackupSecret& secret);

nlohmann::json wrapped_key_to_json(const WrappedBackupKey& key);
// Strict: every field present, of its size, and a cost within the accepted bounds.
std::optional<WrappedBackupKey> wrapped_key_from_json(const nlohmann::json& value);

// An encrypted backup file: a header line, then the sealed summary and the sealed backup.
std::string seal_backup(const WrappedBackupKey& key, std::string_view summary, std::string_view backup);

struct SealedHeader {
  WrappedBackupKey key;
  std::string sealed_file_key;
  std::string summary_nonce;
  std::string data_nonce;
  std::size_t summary_length = 0;  // bytes of the sealed summary
  std::size_t data_length = 0;     // bytes of the sealed backup
  std::size_t header_length = 0;   // bytes of the header line, its line feed included
};

// Reads the header of an encrypted file from its first bytes (at most kSealedHeaderLimit are
// looked at). nullopt when they are not one.
inline constexpr std::size_t kSealedHeaderLimit = 4096;
std::optional<SealedHeader> read_sealed_header(std::string_view bytes);

// The summary, or the backup, of a whole encrypted file; nullopt when the file is not one,
// is damaged or truncated, or was not sealed for `secret`. `summary_only` needs only the
// header and the summary's bytes.
std::optional<std::string> open_sealed_summary(std::string_view bytes, const BackupSecret& secret);
std::optional<std::string> open_sealed_backup(std::string_view bytes, const BackupSecret& secret);

// A hash of a plain backup's bytes (BLAKE2b-256, in hexadecimal), to tell a damaged one.
std::string content_hash(std::string_view bytes);

// `count` random bytes from the system's source, written as lowercase hexadecimal: names and
// ids no one can guess.
std::string random_hex(std::size_t count);

}  // namespace veyra
