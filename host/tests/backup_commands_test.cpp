// The backup commands through the router, on a real loop and real files: refused before
// unlock, a backup sent in pieces and read back in pieces, encrypted whenever a recovery key
// exists, opened with the recovery key after a restart, a wrong key counted as at the gate.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "command_router.h"
#include "password_hasher.h"
#include "paths.h"
#include "poll_loop.h"
#include "test_support.h"

namespace veyra {
namespace {

using nlohmann::json;
using testing::FakeWindowHost;
using testing::folder_entries;
using testing::TempDir;

const std::string kPin = "1234";
const std::string kRecoveryKey = "VYR-ABCD-EFGH-JKLM-NPQR";
const std::string kToken = "0123456789abcdef0123456789abcdef";
const json kSummary = {
    {"time", "2027-01-04T14:30:00-03:00"}, {"entries", 3}, {"accounts", {{{"name", "Caixa"}, {"balance", -12.5}}}}};

class BackupCommands : public ::testing::Test {
 protected:
  // A start of the host over the record as it is on disk now (as after a restart).
  void start(std::optional<SecurityConfig> record = std::nullopt) {
    router.reset();
    lock.reset();
    if (record) save_security_config(settings_file, *record);
    lock.emplace(settings_file, load_security_config(settings_file),
                 PinThrottle(attempts_file, [this] { return now; }));
    router.emplace(*lock, windows, kToken, &loop, StatementReaderSetup{}, BackupPlaces{config_dir, data_dir});
  }

  CommandResult run(std::string_view command, const json& args = nullptr) {
    int replies = 0;
    CommandResult result;
    router->dispatch("main", command, args, [&](const CommandResult& r) {
      ++replies;
      result = r;
    });
    loop.run_until([&] { return replies > 0; }, std::chrono::seconds(60));
    EXPECT_EQ(replies, 1) << command;
    return result;
  }
  json value(std::string_view command, const json& args = nullptr) {
    const CommandResult result = run(command, args);
    EXPECT_TRUE(result.ok) << command << ": " << result.error;
    return result.value;
  }

  // Sends `text` in pieces as the page does; the answer of finish_backup.
  json write(const std::string& text) {
    json begun = value("begin_backup", {{"summary", kSummary}});
    if (!begun.contains("backupId")) return begun;
    const std::size_t piece = begun["chunkBytes"].get<std::size_t>();
    for (std::size_t at = 0; at < text.size(); at += piece)
      value("append_backup", {{"backupId", begun["backupId"]}, {"text", text.substr(at, piece)}});
    return value("finish_backup", {{"backupId", begun["backupId"]}});
  }

  // Reads a backup back in pieces; the answer of read_backup when it is refused.
  json read(const std::string& file, std::optional<std::string> key = std::nullopt) {
    json args = {{"file", file}};
    if (key) args["recoveryKey"] = *key;
    json opened = value("read_backup", args);
    if (!opened.contains("readId")) return opened;
    std::string text;
    json offset = 0u;
    while (!offset.is_null()) {
      const json piece = value("read_backup_chunk", {{"readId", opened["readId"]}, {"offset", offset}});
      text += piece["text"].get<std::string>();
      offset = piece["next"];
    }
    EXPECT_EQ(text.size(), opened["length"].get<std::size_t>());
    return text;
  }

  TempDir dir;
  std::filesystem::path config_dir = dir / "config" / "br.com.veyra";
  std::filesystem::path data_dir = dir / "data" / "br.com.veyra";
  std::filesystem::path backups = data_dir / "backups";
  std::filesystem::path settings_file = config_dir / kSecuritySettingsFileName;
  std::filesystem::path attempts_file = config_dir / kPinAttemptsFileName;
  std::chrono::system_clock::time_point now = std::chrono::sys_days{std::chrono::year{2027} / 1 / 4};
  FakeWindowHost windows;
  PollLoop loop;
  std::optional<AccessLock> lock;
  std::optional<CommandRouter> router;
};

// A backup of a few pieces, with two-byte characters where a piece ends, and the text of a
// description that must not be found in the clear in an encrypted file.
std::string big_backup() {
  std::string text = R"({"settings":{"categories":["Mercado"]},"2027":{"Janeiro":{"expenses":[)";
  while (text.size() < 2 * kBackupChunkBytes + 5000) text += R"({"description":"Padaria São João ç","amount":12.5},)";
  text.pop_back();
  return text + "]}}}";
}

TEST_F(BackupCommands, EveryBackupCommandIsRefusedBeforeUnlock) {
  start(SecurityConfig{hash_secret(kPin), hash_secret(kRecoveryKey)});
  const std::vector<std::pair<const char*, json>> commands = {
      {"get_backup_status", nullptr},
      {"set_backup_folder", {{"folder", (dir / "x").string()}}},
      {"choose_backup_folder", nullptr},
      {"begin_backup", {{"summary", kSummary}}},
      {"append_backup", {{"backupId", "x"}, {"text", "{}"}}},
      {"finish_backup", {{"backupId", "x"}}},
      {"cancel_backup", {{"backupId", "x"}}},
      {"list_backups", nullptr},
      {"read_backup", {{"file", "veyra-backup-2027-01-04T14-30-00-000Z.vbak"}, {"recoveryKey", kRecoveryKey}}},
      {"read_backup_chunk", {{"readId", "x"}, {"offset", 0u}}},
      {"unlock_backups", {{"recoveryKey", kRecoveryKey}}},
  };
  for (const auto& [command, args] : commands) {
    const CommandResult result = run(command, args);
    EXPECT_FALSE(result.ok) << command;
    EXPECT_NE(result.error.find("Acesso negado"), std::string::npos) << command << ": " << result.error;
  }
  EXPECT_FALSE(std::filesystem::exists(backups));
  EXPECT_FALSE(std::filesystem::exists(config_dir / kBackupKeyFileName));
}

TEST_F(BackupCommands, ArgumentsAreChecked) {
  start();
  const std::vector<std::pair<const char*, json>> wrong = {
      {"begin_backup", {{"summary", "not an object"}}},
      {"begin_backup", {{"summary", {{"big", std::string(kBackupSummaryLimit, 'x')}}}}},
      {"append_backup", {{"backupId", "unknown"}, {"text", "{}"}}},
      {"finish_backup", {{"backupId", ""}}},
      {"read_backup", {{"file", "../security-settings.json"}}},
      {"read_backup", {{"file", "veyra-backup-2027-01-04T14-30-00-000Z.json"}, {"recoveryKey", 5}}},
      {"read_backup_chunk", {{"readId", "x"}, {"offset", -1}}},
      {"set_backup_folder", {{"folder", "relative/folder"}}},
  };
  for (const auto& [command, args] : wrong)
    EXPECT_FALSE(run(command, args).ok) << command << " " << args.dump(0).substr(0, 80);
}

TEST_F(BackupCommands, APlainBackupSentInPiecesIsWrittenWholeListedAndReadBackInPieces) {
  start();
  EXPECT_EQ(value("get_backup_status")["encrypted"], false);
  const std::string text = big_backup();
  const json written = write(text);
  ASSERT_TRUE(written.contains("file")) << written;
  EXPECT_EQ(written["encrypted"], false);
  const std::string file = written["file"];
  EXPECT_EQ(testing::read_file(backups / file), text);
  struct stat info {};
  ASSERT_EQ(stat((backups / file).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const json listed = value("list_backups");
  ASSERT_EQ(listed["backups"].size(), 1u);
  EXPECT_EQ(listed["backups"][0]["summary"], kSummary);
  EXPECT_EQ(listed["backups"][0]["readable"], true);
  EXPECT_EQ(listed["totalBytes"], listed["backups"][0]["size"]);
  EXPECT_EQ(read(file), text);

  // A piece asked from inside a character (the text holds "ç" and "ã") is refused.
  const json opened = value("read_backup", {{"file", file}});
  const std::size_t inside = text.find('\xA7');  // the second byte of "ç"
  EXPECT_FALSE(run("read_backup_chunk", {{"readId", opened["readId"]}, {"offset", inside}}).ok);
  EXPECT_TRUE(run("read_backup_chunk", {{"readId", opened["readId"]}, {"offset", inside - 1}}).ok);

  // A write begun and given up leaves nothing.
  const json begun = value("begin_backup", {{"summary", kSummary}});
  value("append_backup", {{"backupId", begun["backupId"]}, {"text", "{\"sett"}});
  EXPECT_EQ(value("cancel_backup", {{"backupId", begun["backupId"]}}), true);
  EXPECT_FALSE(run("finish_backup", {{"backupId", begun["backupId"]}}).ok);
  EXPECT_EQ(value("list_backups")["backups"].size(), 1u);
}

TEST_F(BackupCommands, WithARecoveryKeyBackupsAreEncryptedAndOpenAfterARestartWithTheKeyOnly) {
  start();
  value("set_pin", {{"newPin", kPin}});
  value("set_recovery_key_hash", {{"recoveryKey", kRecoveryKey}});
  struct stat info {};
  ASSERT_EQ(stat((config_dir / kBackupKeyFileName).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(testing::read_file(config_dir / kBackupKeyFileName).find(kRecoveryKey), std::string::npos);

  const std::string text = big_backup();
  const json written = write(text);
  ASSERT_EQ(written["encrypted"], true) << written;
  const std::string file = written["file"];
  EXPECT_EQ(testing::read_file(backups / file).find("Padaria"), std::string::npos);
  EXPECT_EQ(folder_entries(backups), (std::set<std::string>{file}));
  EXPECT_EQ(read(file), text) << "the key is open for the session it was made in";

  // After a restart unlocked by the PIN only, backups are still written encrypted, but the
  // listing shows them locked until the recovery key is given.
  start();
  value("verify_pin", {{"pin", kPin}});
  const json second = write(text);
  ASSERT_EQ(second["encrypted"], true) << second;
  json listed = value("list_backups");
  ASSERT_EQ(listed["backups"].size(), 2u);
  for (const json& item : listed["backups"]) {
    EXPECT_EQ(item["locked"], true);
    EXPECT_TRUE(item["summary"].is_null());
  }
  EXPECT_EQ(read(file), json({{"error", "locked"}}));

  // A wrong recovery key is refused and counts as a wrong answer at the gate: the fifth in a
  // row starts a wait, during which not even the right key is checked.
  for (int attempt = 1; attempt <= 4; ++attempt)
    EXPECT_EQ(read(file, "VYR-AAAA-BBBB-CCCC-DDDD"), json({{"error", "wrong-key"}})) << attempt;
  EXPECT_EQ(read(file, "VYR-AAAA-BBBB-CCCC-DDDD"), json({{"error", "wrong-key"}, {"waitSeconds", 30}}));
  EXPECT_EQ(read(file, kRecoveryKey)["error"], "wrong-key");
  now += std::chrono::seconds(31);
  EXPECT_EQ(read(file, kRecoveryKey), text);

  EXPECT_EQ(value("unlock_backups", {{"recoveryKey", "VYR-AAAA-BBBB-CCCC-DDDD"}}), false);
  EXPECT_EQ(value("unlock_backups", {{"recoveryKey", kRecoveryKey}}), true);
  listed = value("list_backups");
  for (const json& item : listed["backups"]) EXPECT_EQ(item["summary"], kSummary);
}

TEST_F(BackupCommands, ALockSetBeforeEncryptedBackupsAsksForTheRecoveryKeyOnce) {
  start(SecurityConfig{hash_secret(kPin), hash_secret(kRecoveryKey)});
  value("verify_pin", {{"pin", kPin}});
  EXPECT_EQ(value("get_backup_status")["keyNeeded"], true);
  // Never a plain backup while the user has a recovery key.
  EXPECT_EQ(value("begin_backup", {{"summary", kSummary}}), json({{"error", "recovery-key-needed"}}));
  EXPECT_EQ(value("unlock_backups", {{"recoveryKey", kRecoveryKey}}), true);
  EXPECT_EQ(value("get_backup_status")["keyNeeded"], false);
  EXPECT_EQ(write(big_backup())["encrypted"], true);

  // The gate's recovery opens the same key at the next start.
  start();
  EXPECT_EQ(value("verify_recovery_key", {{"recoveryKey", kRecoveryKey}}), true);
  EXPECT_EQ(value("get_backup_status")["keyOpen"], true);
  EXPECT_FALSE(value("list_backups")["backups"][0]["summary"].is_null());
}

TEST_F(BackupCommands, AnUnusableFolderIsAnAnswerAndTheChoiceIsRefusedOrKept) {
  start();
  std::filesystem::create_directories(dir / "pendrive");
  EXPECT_EQ(value("set_backup_folder", {{"folder", (dir / "missing").string()}}), json({{"error", "folder-missing"}}));
  const json status = value("set_backup_folder", {{"folder", (dir / "pendrive").string()}});
  EXPECT_EQ(status["defaultFolder"], false);
  EXPECT_EQ(status["error"], nullptr);
  ASSERT_TRUE(write("{\"settings\":{}}").contains("file"));
  EXPECT_EQ(folder_entries(dir / "pendrive").size(), 2u);

  // The chosen folder replaced by a link to elsewhere, then by a FIFO: refused, nothing written.
  std::filesystem::rename(dir / "pendrive", dir / "moved");
  std::filesystem::create_directory_symlink(dir / "moved", dir / "pendrive");
  EXPECT_EQ(write("{\"settings\":{}}"), json({{"error", "folder-is-link"}}));
  EXPECT_EQ(value("get_backup_status")["error"], "folder-is-link");
  std::filesystem::remove(dir / "pendrive");
  ASSERT_EQ(mkfifo((dir / "pendrive").c_str(), 0600), 0);
  EXPECT_EQ(write("{\"settings\":{}}"), json({{"error", "folder-is-fifo"}}));
  EXPECT_EQ(value("list_backups")["error"], "folder-is-fifo");
  EXPECT_EQ(folder_entries(dir / "moved").size(), 2u);

  // Chosen in the system's dialog: cancelled, then a folder.
  std::optional<CommandResult> chosen;
  const auto choose = [&] {
    chosen.reset();
    router->dispatch("main", "choose_backup_folder", nullptr, [&](const CommandResult& r) { chosen = r; });
    ASSERT_TRUE(windows.folder_done);
  };
  choose();
  windows.folder_done(std::nullopt);
  ASSERT_TRUE(chosen && chosen->ok);
  EXPECT_EQ(chosen->value, nullptr);
  EXPECT_EQ(value("get_backup_status")["folder"], (dir / "pendrive").string()) << "a cancel changes nothing";
  choose();
  windows.folder_done(dir / "moved");
  ASSERT_TRUE(chosen && chosen->ok);
  EXPECT_EQ(chosen->value["folder"], (dir / "moved").string());
  EXPECT_EQ(chosen->value["error"], nullptr);

  // Back to the default.
  EXPECT_EQ(value("set_backup_folder", {{"folder", ""}})["defaultFolder"], true);
  ASSERT_TRUE(write("{\"settings\":{}}").contains("file"));
  EXPECT_EQ(folder_entries(backups).size(), 2u);
}

}  // namespace
}  // namespace veyra
