// The host's side of automatic backups, as the page's commands reach it: the backup folder
// and its choice, the backup key for the session, the write of a backup sent in pieces, the
// versions kept, the listing and the read of one for a restore. Files are written and read on
// a thread of their own; the answers come back on the loop.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access_lock.h"
#include "background_task.h"
#include "backup_crypto.h"
#include "main_loop.h"

namespace veyra {

struct BackupPlaces {
  std::filesystem::path config_dir;  // the backup key and the folder's choice, beside the security settings
  std::filesystem::path data_dir;    // the default folder is its "backups"
};

// The pieces in which a backup's text crosses the bridge, each way: small enough that no
// single message holds the page's thread long (at 300,000 entries a trip of 256 KiB takes at
// most about 10 ms, one of 1 MiB 25 ms: bench/README.md), large enough that the whole trip
// costs no more than with larger ones. The page may send pieces up to kBackupPieceLimit.
inline constexpr std::size_t kBackupChunkBytes = std::size_t{256} * 1024;
inline constexpr std::size_t kBackupPieceLimit = std::size_t{4} << 20;
// The summary the page computes is small; the backup itself at most this.
inline constexpr std::size_t kBackupSummaryLimit = std::size_t{64} * 1024;
inline constexpr std::size_t kBackupTextLimit = std::size_t{1} << 30;

using BackupReply = std::function<void(nlohmann::json)>;

class BackupService {
 public:
  // Removes what a write ended midway left in the backup folder. With no loop, the commands
  // that touch files fail.
  BackupService(AccessLock& lock, MainLoop* loop, BackupPlaces places,
                std::function<std::chrono::system_clock::time_point()> clock = std::chrono::system_clock::now);
  ~BackupService();
  BackupService(const BackupService&) = delete;
  BackupService& operator=(const BackupService&) = delete;

  // Each command throws std::runtime_error (the command's error text) before unlock, and for
  // arguments the page should never send; what the user may meet (a folder that cannot be
  // used, a damaged file, a wrong key) is an answer {"error": code}.
  nlohmann::json status();
  nlohmann::json set_folder(const std::string& chosen);  // "" for the default
  nlohmann::json begin(const nlohmann::json& summary);
  nlohmann::json append(const std::string& id, const std::string& text);
  void finish(const std::string& id, const BackupReply& reply);
  nlohmann::json cancel(const std::string& id);
  void list(const BackupReply& reply);
  void read(const std::string& file, const std::optional<std::string>& recovery_key, const BackupReply& reply);
  nlohmann::json read_chunk(const std::string& id, std::size_t offset);
  nlohmann::json unlock(const std::string& recovery_key);
  // Throws std::runtime_error (the command's error text) before unlock.
  void require_unlocked() const;

  // The recovery key as the lock's commands received it: just stored (set_recovery_key_hash),
  // or just verified at the gate. The backup key is then made, wrapped again or opened.
  void recovery_key_set(std::string_view recovery_key);
  void recovery_key_verified(std::string_view recovery_key);

 private:
  struct Folder {
    std::filesystem::path path;
    bool is_default = true;
  };
  Folder folder() const;
  bool encryption_required() const;
  void require_loop() const;
  void save_key();
  bool busy() const { return task_ != nullptr; }

  AccessLock& lock_;
  MainLoop* loop_;
  const BackupPlaces places_;
  const std::function<std::chrono::system_clock::time_point()> clock_;
  std::optional<WrappedBackupKey> key_;
  std::optional<BackupSecret> secret_;  // open for this session only

  struct PendingWrite {
    std::string id;
    nlohmann::json summary;
    // The pieces as they came: joined by the writer's thread, so that the loop never copies
    // the whole text.
    std::vector<std::string> pieces;
    std::size_t size = 0;
  };
  std::optional<PendingWrite> pending_;
  struct OpenRead {
    std::string id;
    std::string text;
  };
  std::optional<OpenRead> read_;
  std::unique_ptr<BackgroundTask> task_;  // one file operation at a time
};

}  // namespace veyra
