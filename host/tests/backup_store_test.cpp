// The backup folder's checks, and the backup files in it: written whole and private, listed
// with their summaries, damaged or truncated ones never read, and what a killed write left
// cleaned away.
#include "backup_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "test_support.h"

namespace veyra {
namespace {

using nlohmann::json;
using std::chrono::sys_days;
using testing::folder_entries;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// The milliseconds are zero, so names built from this time end in 000Z and the tests can spell
// them out in full.
const auto kTime = sys_days{std::chrono::year{2027} / 1 / 4} + std::chrono::hours(14) + std::chrono::minutes(30);
// The doubled braces make "accounts" an array holding one object. With one pair fewer, nlohmann
// would read the name and balance pairs as a single object.
const json kSummary = {{"entries", 2}, {"accounts", {{{"name", "Itaú"}, {"balance", 1234.56}}}}};
// Kept as text, not as a json value, because the tests compare what is stored and read back byte
// for byte.
const std::string kBackup = R"({"settings":{"categories":["Mercado"]},"2027":{"Janeiro":{}}})";

// Returns the permission bits together with setuid, setgid and sticky, without the file type. stat
// follows links. If it fails, the test is marked failed but goes on, and the zeroed struct gives
// mode 0.
mode_t mode_of(const std::filesystem::path& file) {
  struct stat info {};
  EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
  return info.st_mode & 07777;
}

TEST(BackupFolder, EachKindOfUnusableFolderHasItsOwnProblem) {
  TempDir dir;
  write_file(dir / "a-file", "x");
  ASSERT_EQ(mkfifo((dir / "a-fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "elsewhere");
  // The link points to a usable folder, so a Link result can only come from the link itself and
  // not from its target.
  std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "a-link");
  struct Case {
    const char* name;
    bool is_default;
    FolderProblem problem;
  };
  // The file and the link are tried as chosen and as default folder: being the default permits
  // making a missing folder, not accepting or replacing something else at that path.
  for (const Case& c : std::vector<Case>{{"chosen-missing", false, FolderProblem::Missing},
                                         {"a-file", false, FolderProblem::NotAFolder},
                                         {"a-file", true, FolderProblem::NotAFolder},
                                         {"a-fifo", false, FolderProblem::Fifo},
                                         {"a-link", false, FolderProblem::Link},
                                         {"a-link", true, FolderProblem::Link},
                                         {"elsewhere", false, FolderProblem::None}})
    EXPECT_EQ(check_backup_folder(dir / c.name, c.is_default), c.problem) << c.name;
  EXPECT_FALSE(std::filesystem::exists(dir / "chosen-missing")) << "a chosen folder is never made";

  // A missing default folder is made, private.
  EXPECT_EQ(check_backup_folder(dir / "data" / "backups", true), FolderProblem::None);
  // The parent "data" did not exist either, so the same call had to make both levels.
  EXPECT_EQ(mode_of(dir / "data" / "backups"), 0700u);
  // More than the disk holds.
  EXPECT_EQ(check_backup_folder(dir / "elsewhere", false, UINTMAX_MAX), FolderProblem::NoSpace);
  // What a failed write's errno means to the page.
  EXPECT_EQ(problem_of_errno(ENOSPC), FolderProblem::NoSpace);
  // A user's quota can run out while the disk still has room; both cases are reported as lack of
  // space.
  EXPECT_EQ(problem_of_errno(EDQUOT), FolderProblem::NoSpace);
  EXPECT_EQ(problem_of_errno(EROFS), FolderProblem::ReadOnly);
  EXPECT_EQ(problem_of_errno(EACCES), FolderProblem::ReadOnly);
  // An error that speaks neither of space nor of write permission falls to the general problem.
  EXPECT_EQ(problem_of_errno(EIO), FolderProblem::Unusable);
}

TEST(BackupFolder, AFolderWithoutWritePermissionIsReadOnly) {
  // Permission bits do not stop root, so the folder below would still be writable and the expected
  // result could not occur.
  if (geteuid() == 0) GTEST_SKIP() << "root writes in any folder";
  TempDir dir;
  std::filesystem::create_directory(dir / "closed");
  // 0500 leaves the owner reading and entering the folder, so only writing is refused.
  chmod((dir / "closed").c_str(), 0500);
  EXPECT_EQ(check_backup_folder(dir / "closed", false), FolderProblem::ReadOnly);
  // A failed EXPECT does not leave the test, so write permission is given back whatever the check
  // returned.
  chmod((dir / "closed").c_str(), 0700);
}

TEST(BackupFolder, TheChoiceIsKeptPrivateAndADamagedOneMeansTheDefault) {
  TempDir dir;
  // The "config" folder is not made here: loading must cope with its absence, and the first save
  // has to create it.
  const auto settings = dir / "config" / kBackupSettingsFileName;
  EXPECT_FALSE(load_chosen_folder(settings));
  save_chosen_folder(settings, std::filesystem::path("/media/pendrive/veyra"));
  EXPECT_EQ(load_chosen_folder(settings), std::filesystem::path("/media/pendrive/veyra"));
  EXPECT_EQ(mode_of(settings), 0600u);
  save_chosen_folder(settings, std::nullopt);
  EXPECT_FALSE(load_chosen_folder(settings));
  // Three levels of damage: text that does not parse, valid JSON with the wrong type, and a string
  // that is a relative path, whose meaning would depend on the working directory.
  for (const char* text : {"not json", R"({"folder": 3})", R"({"folder": "relative/path"})"}) {
    write_file(settings, text);
    EXPECT_FALSE(load_chosen_folder(settings)) << text;
  }
}

TEST(BackupNames, SortByTimeAndOnlyTheExactShapeIsABackup) {
  const std::string plain = backup_file_name(kTime + std::chrono::milliseconds(7), false);
  EXPECT_EQ(plain, "veyra-backup-2027-01-04T14-30-00-007Z.json");
  EXPECT_EQ(backup_file_name(kTime, true), "veyra-backup-2027-01-04T14-30-00-000Z.vbak");
  // Starts as true so that the false expected below must have been written by backup_file_time.
  bool encrypted = true;
  EXPECT_EQ(backup_file_time(plain, &encrypted), kTime + std::chrono::milliseconds(7));
  EXPECT_FALSE(encrypted);
  // Thirty hours later is 20:30 on 5 January. The fields are zero-padded and run from year to
  // millisecond, so plain string order is time order.
  EXPECT_LT(backup_file_name(kTime, false), backup_file_name(kTime + std::chrono::hours(30), false));
  // Month 13 and hour 24 have the right shape but are no real time. The name with a one-digit
  // month has a four-digit millisecond field, so its total length is still right and a length
  // check alone would let it through.
  for (const char* name :
       {"veyra-backup-2027-01-04T14-30-00-000Z.summary", ".veyra-backup-2027-01-04T14-30-00-000Z.json.partial-ab",
        "veyra-backup-2027-13-04T14-30-00-000Z.json", "veyra-backup-2027-01-04T24-30-00-000Z.json",
        "veyra-backup-2027-01-04T14-30-00-000Z.json.bak", "veyra-backup-2027-1-04T14-30-00-0000Z.json",
        "backup_financeiro_04-01-2027.json"})
    EXPECT_FALSE(backup_file_time(name)) << name;
}

class BackupFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    init_crypto();
    std::filesystem::create_directory(folder);
  }
  // Must stay declared before folder, whose initializer uses it: members are initialized in
  // declaration order.
  TempDir dir;
  std::filesystem::path folder = dir / "backups";
};

TEST_F(BackupFiles, APlainBackupIsTheBackupJsonItselfWrittenWholeAndPrivate) {
  // With a null key the backup is written unencrypted, and its summary goes to a file of its own
  // beside it.
  const WrittenBackup written = write_backup(folder, kTime, kSummary, kBackup, nullptr, nullptr);
  EXPECT_EQ(written.name, "veyra-backup-2027-01-04T14-30-00-000Z.json");
  EXPECT_EQ(read_file(folder / written.name), kBackup);
  EXPECT_EQ(mode_of(folder / written.name), 0600u);
  EXPECT_EQ(mode_of(folder / "veyra-backup-2027-01-04T14-30-00-000Z.summary"), 0600u);
  EXPECT_EQ(folder_entries(folder).size(), 2u) << "no temporary file left";

  // A second one in the same millisecond takes the next one.
  const WrittenBackup second = write_backup(folder, kTime, kSummary, kBackup, nullptr, nullptr);
  // The name in use is not overwritten; the time in the name moves from 000 to 001 instead.
  EXPECT_EQ(second.name, "veyra-backup-2027-01-04T14-30-00-001Z.json");

  const auto listed = list_backup_folder(folder, nullptr);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].name, second.name) << "newest first";
  EXPECT_TRUE(listed[1].readable);
  EXPECT_EQ(listed[1].summary, kSummary);
  EXPECT_EQ(listed[1].size, written.size);
  const BackupRead read = read_backup_file(folder, written.name, nullptr);
  EXPECT_EQ(read.status, BackupRead::Status::Read);
  EXPECT_EQ(read.text, kBackup);
}

TEST_F(BackupFiles, DamagedOrTruncatedBackupsAreNeverRead) {
  BackupSecret secret;
  const WrappedBackupKey key = new_backup_key("VYR-ABCD-EFGH-JKLM-NPQR", secret);
  const std::string plain = write_backup(folder, kTime, kSummary, kBackup, nullptr, nullptr).name;
  const std::string sealed = write_backup(folder, kTime, kSummary, kBackup, &key, &secret).name;
  const std::string plain_bytes = read_file(folder / plain);
  const std::string sealed_bytes = read_file(folder / sealed);

  struct Damage {
    const char* what;
    std::string plain;
    std::string sealed;
    bool listed_readable;  // the listing's cheap check sees a changed length only
  };
  std::string flipped_plain = plain_bytes, flipped_sealed = sealed_bytes;
  // Index 10 is the quote that closes "settings": 0x22 becomes 0x26, an ampersand. The length
  // stays the same, so only a check of the content can notice.
  flipped_plain[10] = static_cast<char>(flipped_plain[10] ^ 0x04);
  flipped_sealed[sealed_bytes.size() - 5] = static_cast<char>(flipped_sealed[sealed_bytes.size() - 5] ^ 0x04);
  for (const Damage& damage : std::vector<Damage>{
           {"truncated", plain_bytes.substr(0, 20), sealed_bytes.substr(0, sealed_bytes.size() - 30), false},
           {"emptied", "", "", false},
           {"one bit changed", flipped_plain, flipped_sealed, true}}) {
    // Each round writes both files anew from the saved bytes, so one kind of damage never adds to
    // another.
    write_file(folder / plain, damage.plain);
    write_file(folder / sealed, damage.sealed);
    EXPECT_EQ(read_backup_file(folder, plain, nullptr).status, BackupRead::Status::Unreadable) << damage.what;
    // The secret is the right one, so the damage must show as Unreadable and not as Locked, the
    // answer for a missing or wrong key.
    EXPECT_EQ(read_backup_file(folder, sealed, &secret).status, BackupRead::Status::Unreadable) << damage.what;
    for (const ListedBackup& item : list_backup_folder(folder, &secret)) {
      EXPECT_EQ(item.readable, damage.listed_readable) << damage.what << " " << item.name;
      // The plain backup's summary file is still intact here, yet the listing must not show it for
      // a backup that cannot be read.
      if (!item.readable) EXPECT_TRUE(item.summary.is_null());
    }
  }
  EXPECT_EQ(read_backup_file(folder, "veyra-backup-2020-01-01T00-00-00-000Z.json", nullptr).status,
            BackupRead::Status::Missing);
}

TEST_F(BackupFiles, AnEncryptedBackupHoldsNothingInTheClearAndOpensOnlyWithItsKey) {
  BackupSecret secret;
  const WrappedBackupKey key = new_backup_key("VYR-ABCD-EFGH-JKLM-NPQR", secret);
  // Writing needs only the wrapped key. The secret is left null, so an encrypted backup can be
  // made while the secret is not at hand.
  const WrittenBackup written = write_backup(folder, kTime, kSummary, kBackup, &key, nullptr);
  EXPECT_EQ(folder_entries(folder), (std::set<std::string>{written.name})) << "no summary beside it";
  const std::string bytes = read_file(folder / written.name);
  // The name and the amount come from the summary and "Mercado" from the backup, so both sealed
  // parts are searched.
  for (const char* clear : {"Itaú", "Mercado", "1234.56"}) EXPECT_EQ(bytes.find(clear), std::string::npos) << clear;

  auto listed = list_backup_folder(folder, nullptr);
  ASSERT_EQ(listed.size(), 1u);
  // Readable and locked hold together: the file passes the listing's check, but its summary stays
  // null until a secret is given.
  EXPECT_TRUE(listed[0].encrypted && listed[0].readable && listed[0].locked);
  EXPECT_TRUE(listed[0].summary.is_null());
  listed = list_backup_folder(folder, &secret);
  EXPECT_FALSE(listed[0].locked);
  EXPECT_EQ(listed[0].summary, kSummary);

  EXPECT_EQ(read_backup_file(folder, written.name, nullptr).status, BackupRead::Status::Locked);
  BackupSecret other;
  (void)new_backup_key("VYR-ABCD-EFGH-JKLM-NPQR", other);
  // The second key was made with the same recovery key text but has its own secret, so it does not
  // open this file. An undamaged file with the wrong secret is Locked, not Unreadable.
  EXPECT_EQ(read_backup_file(folder, written.name, &other).status, BackupRead::Status::Locked);
  EXPECT_EQ(read_backup_file(folder, written.name, &secret).text, kBackup);
  // The wrapped key is read from the file without any secret, which is what lets a recovery key be
  // tried on it.
  EXPECT_EQ(backup_file_key(folder, written.name), key);
}

TEST_F(BackupFiles, WhatAKilledWriteLeftIsRemovedAndNothingElse) {
  const std::string kept = write_backup(folder, kTime, kSummary, kBackup, nullptr, nullptr).name;
  write_file(folder / ".veyra-backup-2027-01-04T15-00-00-000Z.json.partial-0a1b2c3d4e5f", "{\"sett");
  write_file(folder / "veyra-backup-2027-01-04T15-00-00-000Z.summary", "{}");  // its backup never came
  write_file(folder / "notes.txt", "the user's own file");
  remove_stale_backup_files(folder);
  // The summary at 14-30 stays because its backup is there, while the one at 15-00 goes. A file
  // whose name is not of the backup's shape is left alone.
  EXPECT_EQ(folder_entries(folder),
            (std::set<std::string>{kept, "veyra-backup-2027-01-04T14-30-00-000Z.summary", "notes.txt"}));
}

TEST_F(BackupFiles, AFailedWriteLeavesNothingUnderAFinalName) {
  // A folder of another kind in place of the backup's name: the rename cannot happen.
  std::filesystem::create_directory(folder / "veyra-backup-2027-01-04T14-30-00-000Z.vbak");
  BackupSecret secret;
  const WrappedBackupKey key = new_backup_key("VYR-ABCD-EFGH-JKLM-NPQR", secret);
  // Taken names are skipped, so the write goes to the next millisecond and succeeds.
  EXPECT_EQ(write_backup(folder, kTime, kSummary, kBackup, &key, &secret).name,
            "veyra-backup-2027-01-04T14-30-00-001Z.vbak");
  // A folder that vanished: an error, and nothing written.
  EXPECT_THROW(write_backup(dir / "gone", kTime, kSummary, kBackup, nullptr, nullptr), BackupError);
  // Writing does not make a missing folder, unlike the check of the default folder.
  EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
}

}  // namespace
}  // namespace veyra
