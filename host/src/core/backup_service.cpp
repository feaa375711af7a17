/*
 * Serves the page's automatic backups: it takes a backup in pieces, writes it, lists the folder
 * and hands a stored backup back in chunks. A write goes begin, append, finish; a read goes read,
 * then read_chunk until `next` is null. Disk work of finish, list and read runs in one background
 * task at a time on copies of what it needs, and its answer comes back through the loop. The
 * public key may be known while the secret is not: that is enough to write encrypted backups, but
 * opening them needs the secret, which is held in memory and never saved unwrapped.
 */
#include "backup_service.h"

#include <stdexcept>
#include <utility>

#include "backup_folder.h"
#include "backup_retention.h"
#include "backup_store.h"
#include "password_hasher.h"
#include "text_file.h"

namespace veyra {
namespace {

using nlohmann::json;

constexpr const char* kLockedText = "Acesso negado: o bloqueio por PIN ainda não foi liberado nesta sessão.";

json problem_answer(FolderProblem problem) { return {{"error", folder_problem_code(problem)}}; }

// Relies on the layout of backup_file_name: 24 characters starting at index 13 are the stamp.
std::string iso_time(std::chrono::system_clock::time_point time) {
  // The name's stamp, in ISO 8601: "2027-01-04T14:30:00.000Z".
  std::string stamp = backup_file_name(time, false).substr(13, 24);
  // "2027-01-04T14" fills indexes 0 to 12, so 13 and 16 separate hours, minutes and seconds, and
  // 19 precedes the milliseconds.
  stamp[13] = ':';
  stamp[16] = ':';
  stamp[19] = '.';
  return stamp;
}

// Three shapes for the page: true for a match, an object with the seconds to wait, or a bare false
// when another try is allowed at once.
json attempt_answer(const Attempt& attempt) {
  if (attempt.matched) return true;
  if (attempt.wait.count() > 0) return {{"waitSeconds", attempt.wait.count()}};
  return false;
}

// The end of the piece of `text` from `offset` of at most `size` bytes that ends on a whole
// UTF-8 character, so that every piece is valid text on its own.
std::size_t piece_end(const std::string& text, std::size_t offset, std::size_t size) {
  // With "aé" (bytes 61 C3 A9), offset 0 and size 2, the end starts at 2, on the continuation byte
  // A9, and steps back to 1, so the piece is "a". The next piece then starts on C3.
  std::size_t end = std::min(text.size(), offset + size);
  while (end > offset && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

}  // namespace

BackupService::BackupService(AccessLock& lock, MainLoop* loop, BackupPlaces places,
                             std::function<std::chrono::system_clock::time_point()> clock)
    : lock_(lock), loop_(loop), places_(std::move(places)), clock_(std::move(clock)) {
  // First, because it throws when libsodium cannot start, and nothing below should run without it.
  init_crypto();
  const SmallFile file = read_small_file(places_.config_dir / kBackupKeyFileName);
  if (file.status == SmallFile::Status::Read) {
    const json value = json::parse(file.text, nullptr, /*allow_exceptions=*/false);
    // A file of another version, or one that does not parse, leaves `key_` empty, just as an
    // absent file does. If a recovery key is set, status then reports that a key is needed.
    if (value.is_object() && value.value("version", json()) == 1)
      key_ = wrapped_key_from_json(value.value("key", json()));
  }
  remove_stale_backup_files(folder().path);
}

BackupService::~BackupService() = default;

// Reads the settings file on each call, so a new choice takes effect at once. The flag matters to
// check_backup_folder, which creates a missing default folder but not a missing chosen one.
BackupService::Folder BackupService::folder() const {
  if (auto chosen = load_chosen_folder(places_.config_dir / kBackupSettingsFileName)) return {*chosen, false};
  return {places_.data_dir / kBackupFolderName, true};
}

// Follows the lock's recovery key, not the presence of `key_`. The two can disagree, which is why
// callers also test for a missing key rather than fall back to plain text.
bool BackupService::encryption_required() const { return lock_.record().recovery_key_hash.has_value(); }

void BackupService::require_unlocked() const {
  if (!lock_.unlocked()) throw std::runtime_error(kLockedText);
}

// Without a loop the calls that need no background task still work; finish, list and read throw
// here.
void BackupService::require_loop() const {
  if (!loop_) throw std::runtime_error("Os backups automáticos não estão disponíveis.");
}

// `key_` must be set. The folder is made private before the file is written into it, and the file
// holds the wrap alone, never the open secret.
void BackupService::save_key() {
  const auto file = places_.config_dir / kBackupKeyFileName;
  std::filesystem::create_directories(file.parent_path());
  make_folder_private(file.parent_path());
  replace_small_file(file, json{{"version", 1}, {"key", wrapped_key_to_json(*key_)}}.dump(2));
}

json BackupService::status() {
  require_unlocked();
  const Folder where = folder();
  // Not purely a query: a missing default folder is created by this check.
  const FolderProblem problem = check_backup_folder(where.path, where.is_default);
  return {{"folder", where.path.string()},
          {"defaultFolder", where.is_default},
          {"error", problem == FolderProblem::None ? json(nullptr) : json(folder_problem_code(problem))},
          {"encrypted", encryption_required()},
          {"keyNeeded", encryption_required() && !key_},
          {"keyOpen", secret_.has_value()},
          {"chunkBytes", kBackupChunkBytes}};
}

json BackupService::set_folder(const std::string& chosen) {
  require_unlocked();
  const auto settings = places_.config_dir / kBackupSettingsFileName;
  // An empty text from the page means back to the default folder.
  if (chosen.empty()) {
    save_chosen_folder(settings, std::nullopt);
    return status();
  }
  const std::filesystem::path path = chosen;
  if (!path.is_absolute()) throw std::runtime_error("A pasta de backups deve ser um caminho absoluto.");
  // The folder as it is now, links resolved: a link put in its place later is refused.
  std::error_code error;
  // canonical also fails on a path that does not exist, so a chosen folder has to be there
  // already.
  const auto real = std::filesystem::canonical(path, error);
  if (error) return problem_answer(problem_of_errno(error.value()));
  if (const FolderProblem problem = check_backup_folder(real, false); problem != FolderProblem::None)
    return problem_answer(problem);
  // Saved only after the checks, so a refused choice leaves the earlier one in force.
  save_chosen_folder(settings, real);
  return status();
}

json BackupService::begin(const json& summary) {
  require_unlocked();
  if (!summary.is_object() || summary.dump().size() > kBackupSummaryLimit)
    throw std::runtime_error("O resumo do backup deve ser um objeto pequeno.");
  // Refused here, before the page sends the whole text; finish tests it again because the lock or
  // the key may change in between.
  if (encryption_required() && !key_) return {{"error", "recovery-key-needed"}};
  // A write the page began and never finished (a reload) gives way to the new one.
  pending_ = PendingWrite{random_hex(12), summary, {}, 0};
  return {{"backupId", pending_->id}, {"chunkBytes", kBackupChunkBytes}};
}

json BackupService::append(const std::string& id, const std::string& text) {
  require_unlocked();
  if (!pending_ || pending_->id != id || id.empty()) throw std::runtime_error("Backup desconhecido: " + id);
  // Both limits are tested before anything is stored, so a refused piece leaves the pending write
  // as it was.
  if (text.size() > kBackupPieceLimit || pending_->size + text.size() > kBackupTextLimit)
    throw std::runtime_error("O texto do backup é grande demais.");
  pending_->pieces.push_back(text);
  pending_->size += text.size();
  return nullptr;
}

// False when the id is not the current write, for example one that a newer begin has replaced; the
// newer one is left alone.
json BackupService::cancel(const std::string& id) {
  require_unlocked();
  const bool known = pending_ && pending_->id == id && !id.empty();
  if (known) pending_.reset();
  return known;
}

// An unknown id, a closed lock or an absent loop throws; the other refusals go through `reply`.
void BackupService::finish(const std::string& id, const BackupReply& reply) {
  require_unlocked();
  require_loop();
  if (!pending_ || pending_->id != id || id.empty()) throw std::runtime_error("Backup desconhecido: " + id);
  // The pending write is kept in this case, so the page can call finish again with the same id.
  // The refusals below drop it, and the page must begin anew.
  if (busy()) return reply({{"error", "busy"}});
  if (encryption_required() && !key_) {
    pending_.reset();
    return reply({{"error", "recovery-key-needed"}});
  }
  const Folder where = folder();
  if (const FolderProblem problem = check_backup_folder(where.path, where.is_default, pending_->size);
      problem != FolderProblem::None) {
    pending_.reset();
    return reply(problem_answer(problem));
  }
  // The work owns copies of all it needs: nothing of this object is touched off the loop.
  auto write = std::make_shared<PendingWrite>(std::move(*pending_));
  // Moving out of an optional leaves it engaged with an emptied value, so it has to be reset
  // explicitly.
  pending_.reset();
  // Empty when encryption is not required, which then reaches write_backup as a null key. The
  // secret copied next may be empty too, since sealing needs just the public half.
  std::optional<WrappedBackupKey> key = encryption_required() ? key_ : std::nullopt;
  std::optional<BackupSecret> secret = secret_;
  // Read once, so that the file's name and the ages used for deleting come from the same instant.
  const auto now = clock_();
  task_ = std::make_unique<BackgroundTask>(
      *loop_,
      [write, key, secret, now, path = where.path]() -> json {
        try {
          std::string text;
          text.reserve(write->size);
          for (std::string& piece : write->pieces) {
            text += piece;
            // Swapping with an empty string frees each piece once it is joined, so the text is not
            // held twice in full.
            std::string().swap(piece);
          }
          remove_stale_backup_files(path);
          // If this throws BackupError, control goes to the handler below and no older backup is
          // deleted.
          const WrittenBackup written =
              write_backup(path, now, write->summary, text, key ? &*key : nullptr, secret ? &*secret : nullptr);
          // Only now, with a newer backup on disk and read back, may older ones go.
          std::vector<KeptBackup> kept;
          // Names, times and sizes are enough to choose what goes, so no secret is passed.
          for (const ListedBackup& listed : list_backup_folder(path, nullptr))
            kept.push_back({listed.name, listed.time, listed.size});
          json removed = json::array();
          for (const std::string& name : backups_to_delete(kept, written.name, now)) {
            remove_backup(path, name);
            removed.push_back(name);
          }
          return {{"file", written.name}, {"size", written.size}, {"encrypted", key.has_value()}, {"removed", removed}};
        } catch (const BackupError& error) {
          return problem_answer(error.problem);
        }
      },
      [this, reply](json answer) {
        task_.reset();
        reply(std::move(answer));
      });
}

void BackupService::list(const BackupReply& reply) {
  require_unlocked();
  require_loop();
  if (busy()) return reply({{"error", "busy"}});
  const Folder where = folder();
  // The error answer keeps the `folder` and `backups` fields, with an empty list, so the page can
  // read it like any other.
  if (const FolderProblem problem = check_backup_folder(where.path, where.is_default); problem != FolderProblem::None)
    return reply(
        {{"folder", where.path.string()}, {"error", folder_problem_code(problem)}, {"backups", json::array()}});
  std::optional<BackupSecret> secret = secret_;
  task_ = std::make_unique<BackgroundTask>(
      *loop_,
      [secret, path = where.path]() -> json {
        try {
          json backups = json::array();
          std::uintmax_t total = 0;
          for (const ListedBackup& item : list_backup_folder(path, secret ? &*secret : nullptr)) {
            // Counts each listed file, including those that are locked or cannot be read, since
            // they take up space too.
            total += item.size;
            backups.push_back({{"file", item.name},
                               {"time", iso_time(item.time)},
                               {"size", item.size},
                               {"encrypted", item.encrypted},
                               {"readable", item.readable},
                               {"locked", item.locked},
                               {"summary", item.summary}});
          }
          return {{"folder", path.string()}, {"error", nullptr}, {"totalBytes", total}, {"backups", backups}};
        } catch (const BackupError& error) {
          return {{"folder", path.string()}, {"error", folder_problem_code(error.problem)}, {"backups", json::array()}};
        }
      },
      [this, reply](json answer) {
        task_.reset();
        reply(std::move(answer));
      });
}

void BackupService::read(const std::string& file, const std::optional<std::string>& recovery_key,
                         const BackupReply& reply) {
  require_unlocked();
  require_loop();
  bool encrypted = false;
  // The name comes from the page, so it must parse as a backup's name before it is used with the
  // folder path. The same call tells whether the file is an encrypted one.
  if (!backup_file_time(file, &encrypted)) throw std::runtime_error("Nome de backup inválido: " + file);
  if (busy()) return reply({{"error", "busy"}});
  const Folder where = folder();
  std::optional<BackupSecret> secret = secret_;
  // Without a recovery key, an encrypted file is tried with the open secret, if there is one.
  if (encrypted && recovery_key) {
    // A backup sealed for another key (another computer's, or before a new recovery key)
    // opens with the recovery key it was made under; a wrong key counts as at the gate.
    const auto key = backup_file_key(where.path, file);
    if (!key) return reply({{"error", "unreadable"}});
    // When the secret in memory already fits this file, the recovery key is not tested and no
    // attempt is counted.
    if (!secret || !secret_matches(*key, *secret)) {
      std::optional<BackupSecret> opened;
      const Attempt attempt = lock_.check_recovery_key([&] {
        opened = unwrap_backup_key(*key, *recovery_key);
        return opened.has_value();
      });
      if (!attempt.matched) {
        if (attempt.wait.count() > 0) return reply({{"error", "wrong-key"}, {"waitSeconds", attempt.wait.count()}});
        return reply({{"error", "wrong-key"}});
      }
      // Used for this read alone: `secret_` stays as it was, because the file may belong to a
      // different key pair than `key_`.
      secret = opened;
    }
  }
  task_ = std::make_unique<BackgroundTask>(
      *loop_,
      [secret, path = where.path, file]() -> json {
        try {
          BackupRead result = read_backup_file(path, file, secret ? &*secret : nullptr);
          switch (result.status) {
            case BackupRead::Status::Missing: return {{"error", "missing"}};
            case BackupRead::Status::Unreadable: return {{"error", "unreadable"}};
            case BackupRead::Status::Locked: return {{"error", "locked"}};
            case BackupRead::Status::Read: break;
          }
          return {{"text", std::move(result.text)}};
        } catch (const BackupError& error) {
          return problem_answer(error.problem);
        }
      },
      [this, reply](json answer) {
        task_.reset();
        // An answer without text is one of the errors and goes to the page unchanged.
        if (!answer.contains("text")) return reply(std::move(answer));
        // Replaces an earlier read that was not finished, whose id then stops working. The page
        // gets the id and the length in bytes, and fetches the text through read_chunk.
        read_ = OpenRead{random_hex(12), answer["text"].get<std::string>()};
        reply({{"readId", read_->id}, {"length", read_->text.size()}, {"chunkBytes", kBackupChunkBytes}});
      });
}

// `offset` counts bytes, not characters; the page passes 0 first and then the `next` of the
// previous answer. After the last piece the id is unknown, so that piece cannot be asked for
// again.
json BackupService::read_chunk(const std::string& id, std::size_t offset) {
  require_unlocked();
  if (!read_ || read_->id != id || id.empty()) throw std::runtime_error("Leitura de backup desconhecida: " + id);
  // Only where an earlier piece ended: never inside a character.
  if (offset > read_->text.size() ||
      (offset < read_->text.size() && (static_cast<unsigned char>(read_->text[offset]) & 0xC0) == 0x80))
    throw std::runtime_error("Posição inválida na leitura do backup.");
  const std::size_t end = piece_end(read_->text, offset, kBackupChunkBytes);
  json answer = {{"text", read_->text.substr(offset, end - offset)},
                 {"next", end < read_->text.size() ? json(end) : json(nullptr)}};
  if (end >= read_->text.size()) read_.reset();  // all of it given: the copy goes
  return answer;
}

json BackupService::unlock(const std::string& recovery_key) {
  require_unlocked();
  const auto stored = lock_.record().recovery_key_hash;
  if (!stored) return {{"error", "no-recovery-key"}};
  std::optional<BackupSecret> opened;
  bool made = false;
  const Attempt attempt = lock_.check_recovery_key([&] {
    // The stored hash decides first, so a wrong recovery key cannot reach the code that replaces
    // the backup key.
    if (!verify_secret(recovery_key, *stored)) return false;
    if (key_) opened = unwrap_backup_key(*key_, recovery_key);
    if (!opened) {
      // No backup key yet (a lock set before backups were encrypted), or one wrapped by an
      // earlier recovery key: a new one, under the key the user has now.
      BackupSecret fresh;
      // Replaces the pair in `key_`. Files sealed to the old one carry their own wrap in the
      // header, so read can still open them with the recovery key that wrapped it.
      key_ = new_backup_key(recovery_key, fresh);
      opened = fresh;
      made = true;
    }
    return true;
  });
  if (attempt.matched) {
    secret_ = opened;
    // A key that was merely opened is already on disk as it stands; just a new one needs writing.
    if (made) save_key();
  }
  return attempt_answer(attempt);
}

// Takes the key as already accepted by the caller and checks nothing itself.
void BackupService::recovery_key_set(std::string_view recovery_key) {
  // Rewrapping needs the open secret. With it the pair survives the change of recovery key;
  // without it the old wrap cannot be converted, and a new pair is made.
  if (key_ && secret_) {
    key_ = rewrap_backup_key(*key_, *secret_, recovery_key);
  } else {
    BackupSecret fresh;
    key_ = new_backup_key(recovery_key, fresh);
    secret_ = fresh;
  }
  save_key();
}

// The caller must have verified the recovery key: one that does not open the stored wrap leads to
// a new pair that overwrites the saved one.
void BackupService::recovery_key_verified(std::string_view recovery_key) {
  if (key_) {
    // The usual case: the wrap opens, the secret stays in memory and nothing is written.
    if (auto opened = unwrap_backup_key(*key_, recovery_key)) {
      secret_ = std::move(opened);
      return;
    }
  }
  BackupSecret fresh;
  key_ = new_backup_key(recovery_key, fresh);
  secret_ = fresh;
  save_key();
}

}  // namespace veyra
