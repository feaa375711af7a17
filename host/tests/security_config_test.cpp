// The access-lock record's settings file: its exact layout, the strict reading rules,
// the start-up load that never touches the file, and the atomic save.
#include "security_config.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <system_error>
#include <utility>

#include "test_support.h"
#include "text_file.h"

namespace veyra {
namespace {

using testing::folder_entries;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// The two texts differ so that a swap of the two fields shows. The tests here carry them as text
// and never check a secret against them.
const std::string kPinHash = "$2b$04$abcdefghijklmnopqrstuuLQ0ZPKZ1Zx0MUEUp0MgFvKL7Sm7c5HS";
const std::string kKeyHash = "$2b$04$ABCDEFGHIJKLMNOPQRSTUu9w6hXPS3VgvE04C1F/8Ozp1m0qDLNtW";

TEST(SecurityConfigFile, SerializesTheFixedFourLineLayout) {
  struct Case {
    SecurityConfig record;
    std::string text;
  };
  // The four combinations of present and absent fields. An absent one is written as null, not left
  // out, and no line feed follows the closing brace.
  const Case cases[] = {
      {{}, "{\n  \"pin_hash\": null,\n  \"recovery_key_hash\": null\n}"},
      {{kPinHash, std::nullopt}, "{\n  \"pin_hash\": \"" + kPinHash + "\",\n  \"recovery_key_hash\": null\n}"},
      {{std::nullopt, kKeyHash}, "{\n  \"pin_hash\": null,\n  \"recovery_key_hash\": \"" + kKeyHash + "\"\n}"},
      {{kPinHash, kKeyHash},
       "{\n  \"pin_hash\": \"" + kPinHash + "\",\n  \"recovery_key_hash\": \"" + kKeyHash + "\"\n}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(serialize_security_config(c.record), c.text);
    EXPECT_EQ(parse_security_config(c.text), c.record);
  }
}

TEST(SecurityConfigFile, TextNeedingEscapesSurvivesARoundTrip) {
  // The comparison is between records, not texts, so the writer is free in how it escapes the
  // characters as long as the reader gives them back.
  const SecurityConfig record{"quote \" backslash \\ ção €", "tab\tnew line\n"};
  EXPECT_EQ(parse_security_config(serialize_security_config(record)), record);
}

TEST(SecurityConfigFile, ReadsKeysInAnyOrderIgnoresOtherKeysAndTreatsMissingOrNullAsAbsent) {
  struct Case {
    std::string text;
    SecurityConfig expected;
  };
  const Case cases[] = {
      {"{\"recovery_key_hash\": \"" + kKeyHash + "\", \"pin_hash\": \"" + kPinHash + "\"}", {kPinHash, kKeyHash}},
      {"{\"pin_hash\": \"" + kPinHash + "\", \"theme\": \"dark\", \"extra\": {\"a\": [1, 2]}, \"n\": 3}",
       {kPinHash, std::nullopt}},
      {"{\"recovery_key_hash\": \"" + kKeyHash + "\"}", {std::nullopt, kKeyHash}},
      {"{}", {}},
      {"{\"pin_hash\": null, \"recovery_key_hash\": null}", {}},
      // Any text is kept as it stands; whether it is a usable hash is decided when verifying.
      {"{\"pin_hash\": \"not a hash\"}", {"not a hash", std::nullopt}},
      {"{\"pin_hash\": \"\"}", {"", std::nullopt}},
      // White space around the object is allowed: spaces, tabs, carriage returns, line feeds.
      {" \t\r\n{\"pin_hash\": null}", {}},
      {"{\"pin_hash\": \"" + kPinHash + "\"} \t\r\n \n", {kPinHash, std::nullopt}},
      // Unknown keys are ignored whatever they hold: numbers no double can hold, deep
      // nesting, escapes of every kind, lone surrogates.
      {"{\"pin_hash\": \"" + kPinHash + "\", \"x\": 1e999999}", {kPinHash, std::nullopt}},
      {"{\"x\": -1E+400, \"y\": 123456789012345678901234567890, \"pin_hash\": \"" + kPinHash + "\"}",
       {kPinHash, std::nullopt}},
      {"{\"pin_hash\": \"" + kPinHash + "\", \"deep\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
       {kPinHash, std::nullopt}},
      {"{\"x\": {\"a\": [1, -0.5e-3, true, false, null, \"\\ud800\\\"\\u00e7\"], \"b\": {}}, \"pin_hash\": \"" +
           kPinHash + "\"}",
       {kPinHash, std::nullopt}},
      // Escapes in a known value and in its key are read as JSON reads them.
      {"{\"pin\\u005fhash\": \"a\\u00e7\\/\\ud83d\\ude00\\ud800\"}", {"a\u00e7/\U0001F600\uFFFD", std::nullopt}},
      // A byte-order mark that some editors add is no obstacle.
      {"\xef\xbb\xbf{\"pin_hash\": \"" + kPinHash + "\"}", {kPinHash, std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_security_config(c.text), c.expected);
  }
}

TEST(SecurityConfigFile, InvalidTextsGiveNoRecord) {
  // This text is valid by itself, so in the cases made from it the cut or the added piece is the
  // sole reason for refusal.
  const std::string valid = "{\"pin_hash\": \"" + kPinHash + "\", \"recovery_key_hash\": null}";
  // Texts with a null byte are built from std::string(1, '\0') because a plain literal would end
  // at the null when converted, and the case would test nothing.
  const std::string cases[] = {
      "",
      "   \n",
      "not json",
      valid.substr(0, valid.size() - 1),  // truncated: no closing brace
      valid.substr(0, valid.size() / 2),  // truncated inside a value
      valid + "x",                        // a letter after the object
      valid + "\n}",                      // a second closing brace
      valid + " {}",                      // a second object
      valid + "\f",                       // white space of another kind
      valid + "\v",
      valid + std::string(1, '\0'),                // a null byte, then nothing
      valid + std::string(1, '\0') + "x",          // a null byte hiding garbage
      "{\"pin_hash\": null, \"pin_hash\": null}",  // a key given twice, even with equal values
      "{\"pin_hash\": \"" + kPinHash + "\", \"recovery_key_hash\": null, \"pin_hash\": \"" + kKeyHash + "\"}",
      "{\"recovery_key_hash\": null, \"recovery_key_hash\": \"" + kKeyHash + "\"}",
      "{\"extra\": 1, \"extra\": 2}",
      "{\"pin_hash\": 1234}",  // values of other types
      "{\"pin_hash\": 12.5}",
      "{\"pin_hash\": true}",
      "{\"pin_hash\": false}",
      "{\"pin_hash\": {}}",
      "{\"pin_hash\": [\"" + kPinHash + "\"]}",
      "{\"pin_hash\": null, \"recovery_key_hash\": 0}",
      "{\"pin_hash\": null, \"recovery_key_hash\": {\"hash\": \"x\"}}",
      "{\"pin_hash\": null, \"recovery_key_hash\": []}",
      "{\"pin_hash\": null, \"recovery_key_hash\": true}",
      "[]",  // the top level is not an object
      "[{\"pin_hash\": null}]",
      "null",
      "\"" + kPinHash + "\"",
      "42",
      "{'pin_hash': null}",  // not JSON
      "{\"pin_hash\": null,}",
      "{pin_hash: null}",
      "{\"pin_hash\": \"\xff\xfe\"}",                    // not UTF-8
      "{\"x\": \"\xc0\xaf\"}",                           // an overlong form, even in an unknown key
      "{\"x\": \"\xed\xa0\x80\"}",                       // an encoded surrogate
      "{\"pin\\u005fhash\": null, \"pin_hash\": null}",  // the same key, once escaped
      // Unknown keys must still be JSON.
      "{\"x\": 01}",
      "{\"x\": 1.}",
      "{\"x\": .5}",
      "{\"x\": +1}",
      "{\"x\": 1e}",
      "{\"x\": -}",
      "{\"x\": NaN}",
      "{\"x\": tru}",
      "{\"x\": [1, 2,]}",
      "{\"x\": [1 2]}",
      "{\"x\": {\"a\" 1}}",
      "{\"x\": {1: 2}}",
      "{\"x\": [}",
      "{\"x\": " + std::string(1000, '[') + "}",
      "{\"x\": \"tab\there\"}",  // a raw control character in a string
      "{\"x\": \"\\x41\"}",      // an unknown escape
      "{\"x\": \"\\u12\"}",      // a short \u escape
      "{\"x\": \"open}",
  };
  for (const std::string& text : cases) {
    // PrintToString escapes null and control characters, which would otherwise garble or cut the
    // trace.
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_EQ(parse_security_config(text), std::nullopt);
  }
}

TEST(SecurityConfigLoad, AMissingFileGivesTheDefaultRecordAndCreatesNothing) {
  TempDir dir;
  // The parent folder is missing too, and a load must not create it: the temporary folder has to
  // stay empty.
  EXPECT_EQ(load_security_config(dir / "br.com.veyra" / "security-settings.json"), SecurityConfig{});
  EXPECT_TRUE(folder_entries(dir.path()).empty());
}

TEST(SecurityConfigLoad, AValidFileGivesItsRecord) {
  TempDir dir;
  const auto file = dir / "security-settings.json";
  write_file(file, serialize_security_config({kPinHash, kKeyHash}));
  EXPECT_EQ(load_security_config(file), (SecurityConfig{kPinHash, kKeyHash}));
}

TEST(SecurityConfigLoad, AnInvalidFileGivesTheDefaultRecordAndStaysByteForByte) {
  // One case for each kind of fault: empty, cut short, trailing text, a repeated key, a wrong
  // type, text hidden behind a null, and garbage after a byte-order mark.
  const std::string cases[] = {
      "",
      "{\"pin_hash\": \"" + kPinHash + "\"",
      "{\"pin_hash\": \"" + kPinHash + "\"}x",
      "{\"pin_hash\": \"" + kPinHash + "\", \"pin_hash\": \"" + kPinHash + "\"}",
      "{\"pin_hash\": 1234}",
      "{\"pin_hash\": \"" + kPinHash + "\"}" + std::string(1, '\0') + "x",
      "\xef\xbb\xbf garbage \x01\x02",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(::testing::PrintToString(text));
    TempDir dir;
    const auto file = dir / "security-settings.json";
    write_file(file, text);
    EXPECT_EQ(load_security_config(file), SecurityConfig{});
    EXPECT_EQ(read_file(file), text);
    // No repaired copy, backup or temporary file may appear beside the invalid one.
    EXPECT_EQ(folder_entries(dir.path()), std::set<std::string>{"security-settings.json"});
  }
}

TEST(SecurityConfigLoad, RemovesTemporaryFilesThatAnInterruptedSaveLeftBehind) {
  TempDir dir;
  const auto file = dir / "security-settings.json";
  write_file(file, serialize_security_config({kPinHash, std::nullopt}));
  // A temporary name is the settings file's name, a dot and six characters. These two fit, and
  // they hold a valid record of other hashes, so a load that read one of them by mistake would
  // show in the result.
  for (const char* stale : {"security-settings.json.a1B2c3", "security-settings.json.XXXXXX"})
    write_file(dir / stale, serialize_security_config({kKeyHash, kKeyHash}));
  // Other files, and names that only look alike, stay.
  for (const char* other : {"security-settings.json.bak", "security-settings.json.a1B2c3d", "notes.txt.a1B2c3"})
    write_file(dir / other, "kept");
  // The names that stay have a suffix of three characters, one of seven, or the right suffix on
  // another file's name.
  EXPECT_EQ(load_security_config(file), (SecurityConfig{kPinHash, std::nullopt}));
  EXPECT_EQ(folder_entries(dir.path()), (std::set<std::string>{"security-settings.json", "security-settings.json.bak",
                                                               "security-settings.json.a1B2c3d", "notes.txt.a1B2c3"}));
}

// What may lie at the settings path, for the load and the save to meet.
struct PathCase {
  // `name` goes into the failure trace. `make` is given a path at which nothing lies yet.
  const char* name;
  std::function<void(const std::filesystem::path&)> make;
};

// This is computed at program start from kPinHash, which must stay defined above it: constants of
// one source file are initialized from top to bottom.
const std::string kLocked = serialize_security_config({kPinHash, std::nullopt});

// Writes a valid record and then stretches the file to `size`. The added part reads as zeros and
// is normally not stored, so a huge file costs little time and disk space. The function returns
// void because ASSERT_EQ needs that.
void write_sparse(const std::filesystem::path& file, off_t size) {
  write_file(file, kLocked);
  ASSERT_EQ(truncate(file.c_str(), size), 0);
}

const PathCase kValidFile{"a valid file", [](const auto& path) { write_file(path, kLocked); }};
// Trailing spaces keep the text valid JSON, so the size alone decides. This file has exactly
// kSmallFileLimit bytes and is still read.
const PathCase kFileAtTheLimit{"a valid file of exactly the size limit", [](const auto& path) {
                                 write_file(path, kLocked + std::string(kSmallFileLimit - kLocked.size(), ' '));
                               }};
// The link's target is relative and so is looked up from the link's own folder, which makes it
// work in any temporary folder.
const PathCase kLinkToAFile{"a link to a valid file", [](const auto& path) {
                              write_file(path.parent_path() / "elsewhere.json", kLocked);
                              std::filesystem::create_symlink("elsewhere.json", path);
                            }};
const PathCase kDanglingLink{"a link to nothing",
                             [](const auto& path) { std::filesystem::create_symlink("missing.json", path); }};
// One space more than the file at the limit, and still valid JSON: a refusal can come from nothing
// but the size.
const PathCase kOverTheLimit{"a valid file one byte over the size limit", [](const auto& path) {
                               write_file(path, kLocked + std::string(kSmallFileLimit + 1 - kLocked.size(), ' '));
                             }};
// 200 << 20 is 209715200 bytes. It starts with a valid record, so a reader that took just the
// beginning would not notice the size.
const PathCase kHugeFile{"a 200 MB file", [](const auto& path) { write_sparse(path, 200 << 20); }};
// The file inside makes the folder non-empty, so neither a removal nor a rename could quietly put
// a file in its place.
const PathCase kFolder{"a folder", [](const auto& path) { write_file(path / "inside", kLocked); }};
// A plain open of a FIFO for reading blocks until a writer comes. None does here, so a load that
// opened it that way would hang the test.
const PathCase kFifo{"a FIFO", [](const auto& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }};
// Reading /dev/zero never reaches an end, so a load that read until the end of the file would not
// return.
const PathCase kDevZero{"a link to /dev/zero",
                        [](const auto& path) { std::filesystem::create_symlink("/dev/zero", path); }};

// The kind, size and content of what lies at the path itself (links not followed).
std::string describe(const std::filesystem::path& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return "nothing";
  // Just the kind is taken from the mode. The permission bits are left out because a load may
  // tighten them, which must not count as a change.
  std::string text = std::to_string(info.st_mode & S_IFMT) + " " + std::to_string(info.st_size);
  // Content is read from regular files below 100000 bytes only: reading a FIFO would block, and
  // larger files are compared by kind and size.
  if (S_ISREG(info.st_mode) && info.st_size < 100000) text += " " + read_file(path);
  if (S_ISLNK(info.st_mode)) text += " -> " + std::filesystem::read_symlink(path).string();
  return text;
}

TEST(SecurityConfigLoad, OnlyARegularFileOfAFewKilobytesIsReadAndNothingElseIsWaitedOnOrTouched) {
  const SecurityConfig locked{kPinHash, std::nullopt};
  // A link to a valid file is followed and gives its record. What is missing, too large or not a
  // regular file gives the default record, the same as no file at all.
  const std::pair<PathCase, SecurityConfig> cases[] = {
      {kValidFile, locked}, {kFileAtTheLimit, locked}, {kLinkToAFile, locked}, {kDanglingLink, {}},
      {kOverTheLimit, {}},  {kHugeFile, {}},           {kFolder, {}},          {kFifo, {}},
      {kDevZero, {}},
  };
  // The load makes a settings file private. Doing so through the link would change the mode of the
  // system's own device when the test runs as root, so that mode is compared before and after.
  struct stat dev_zero_before {};
  ASSERT_EQ(stat("/dev/zero", &dev_zero_before), 0);
  for (const auto& [c, expected] : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = dir / "security-settings.json";
    c.make(file);
    const std::string before = describe(file);
    EXPECT_EQ(load_security_config(file), expected);
    EXPECT_EQ(describe(file), before);
  }
  struct stat dev_zero_after {};
  ASSERT_EQ(stat("/dev/zero", &dev_zero_after), 0);
  EXPECT_EQ(dev_zero_after.st_mode, dev_zero_before.st_mode);
}

TEST(SecurityConfigLoad, MakesTheFolderAndTheFilePrivateAndLeavesTheContent) {
  TempDir dir;
  const auto folder = dir / "br.com.veyra";
  const auto file = folder / "security-settings.json";
  write_file(file, kLocked);
  // chmod sets the modes exactly, whatever the umask made of them at creation, so the load surely
  // has something to tighten.
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  EXPECT_EQ(load_security_config(file), (SecurityConfig{kPinHash, std::nullopt}));
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(read_file(file), kLocked);
}

// Runs `check` as a user whom permission bits stop. They do not stop root, so as root the
// check runs in a child process that hands `dir` to "nobody" (all but `kept_by_root` and what
// lies in it) and takes that user's identity; GoogleTest prints the child's failures, and its
// exit status reports them here.
void as_unprivileged_user(const TempDir& dir, const std::function<void()>& check,
                          const std::filesystem::path& kept_by_root = {}) {
  // Permission bits already stop an ordinary user, so the check can run here, in the test's own
  // process.
  if (geteuid() != 0) {
    check();
    return;
  }
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr) << "no user \"nobody\" to run the check as";
  // The ids are copied at once because getpwnam returns a pointer to storage that a later lookup
  // may overwrite.
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  // Output still in the buffers would be copied by fork and printed by both processes.
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0) << std::strerror(errno);
  // The child must leave through _exit on each path. If it returned, it would go on running the
  // remaining tests as a second copy and would clean up folders that the parent still uses.
  if (child == 0) {
    // The top folder is handed over separately because the iterator below visits just what lies
    // inside it.
    bool handed_over = chown(dir.path().c_str(), uid, gid) == 0;
    for (auto entry = std::filesystem::recursive_directory_iterator(dir.path());
         entry != std::filesystem::recursive_directory_iterator(); ++entry) {
      // Skipping the entry is not enough: without stopping the descent, the files inside it would
      // still be handed over.
      if (!kept_by_root.empty() && entry->path() == kept_by_root) {
        entry.disable_recursion_pending();
        continue;
      }
      // lchown changes a link itself, where chown would change the owner of the file it points to.
      handed_over = handed_over && lchown(entry->path().c_str(), uid, gid) == 0;
    }
    // The order matters. Groups and the group id have to go while the process is still root, since
    // after setuid it may no longer change them. Called by root, setuid also gives up the saved
    // id, so there is no way back.
    if (!handed_over || setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) {
      std::perror("becoming \"nobody\"");
      // Status 2 sets a failed preparation apart from a failed check, which ends with 1.
      _exit(2);
    }
    check();
    // _exit does not flush the stdio buffers, so the messages of failed checks would be lost
    // without this.
    std::fflush(nullptr);
    // Failures noted in the child stay in its own memory, so the exit status has to carry them to
    // the parent.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child) << std::strerror(errno);
  // A child killed by a signal has no exit status, and WEXITSTATUS means something only after this
  // check.
  ASSERT_TRUE(WIFEXITED(status)) << "the check as \"nobody\" did not end normally";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the check failed as \"nobody\" (see its output above)";
}

TEST(SecurityConfigLoad, AFileWithoutReadPermissionGivesTheDefaultRecordAndStays) {
  TempDir dir;
  const auto file = dir / "locked.json";
  const std::string text = serialize_security_config({kPinHash, std::nullopt});
  write_file(file, text);
  as_unprivileged_user(dir, [&] {
    // This runs after the change of user, who by then owns the file and may change its mode. As
    // root, mode 0 would not stop the load.
    std::filesystem::permissions(file, std::filesystem::perms::none);
    EXPECT_EQ(load_security_config(file), SecurityConfig{});
    // Reading is allowed again for the comparison alone, which could not open the file otherwise.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    EXPECT_EQ(read_file(file), text);
  });
}

TEST(SecurityConfigSave, CreatesMissingFoldersAndWritesTheLayoutWithNothingLeftBehind) {
  TempDir dir;
  // Three levels are missing, so creating just the last folder would fail.
  const auto folder = dir / "config" / "nested" / "br.com.veyra";
  const auto file = folder / "security-settings.json";
  const SecurityConfig record{kPinHash, kKeyHash};
  save_security_config(file, record);
  EXPECT_EQ(read_file(file), serialize_security_config(record));
  // The save goes through a temporary file, which must be gone once it has succeeded.
  EXPECT_EQ(folder_entries(folder), std::set<std::string>{"security-settings.json"});
  EXPECT_EQ(load_security_config(file), record);
  // The file holds secrets' hashes: no one but the user may read it, or list its folder.
  EXPECT_EQ(std::filesystem::status(file).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
}

TEST(SecurityConfigSave, MakesAnExistingSettingsFolderAndFilePrivate) {
  namespace fs = std::filesystem;
  TempDir dir;
  const auto folder = dir / "br.com.veyra";
  const auto file = folder / "security-settings.json";
  write_file(file, "{}");
  // These modes are 0755 for the folder and, below, 0604 for the file: others can list the one and
  // read the other until the save.
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  save_security_config(file, {kPinHash, std::nullopt});
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(SecurityConfigSave, ReplacesTheWholeOfALongerFile) {
  TempDir dir;
  const auto file = dir / "security-settings.json";
  // The old text is longer than the new one by far. Written over in place without cutting the
  // file, its tail would remain and make the JSON invalid.
  write_file(file, serialize_security_config({kPinHash, kKeyHash}) + std::string(500, ' ') + "trailing");
  save_security_config(file, {});
  EXPECT_EQ(read_file(file), "{\n  \"pin_hash\": null,\n  \"recovery_key_hash\": null\n}");
  EXPECT_EQ(folder_entries(dir.path()), std::set<std::string>{"security-settings.json"});
}

TEST(SecurityConfigSave, AFileWithKeysReorderedAndExtrasIsRewrittenInTheFixedLayout) {
  TempDir dir;
  const auto file = dir / "security-settings.json";
  // The load drops "theme" and "more" because the record has no place for them, so the save that
  // follows removes them from the file for good.
  write_file(file, "{\"theme\": \"dark\", \"recovery_key_hash\": \"" + kKeyHash + "\", \"pin_hash\": \"" + kPinHash +
                       "\", \"more\": [1]}");
  const SecurityConfig loaded = load_security_config(file);
  EXPECT_EQ(loaded, (SecurityConfig{kPinHash, kKeyHash}));
  save_security_config(file, loaded);
  EXPECT_EQ(read_file(file),
            "{\n  \"pin_hash\": \"" + kPinHash + "\",\n  \"recovery_key_hash\": \"" + kKeyHash + "\"\n}");
}

TEST(SecurityConfigSave, AFolderThatCannotBeCreatedThrowsTheSystemError) {
  TempDir dir;
  // A regular file where a folder should be: ENOTDIR, whoever runs the test.
  write_file(dir / "plain-file", "x");
  const auto file = dir / "plain-file" / "br.com.veyra" / "security-settings.json";
  // The exception is caught by hand because the test looks at its code, which EXPECT_THROW would
  // not show.
  try {
    save_security_config(file, {kPinHash, std::nullopt});
    FAIL() << "the save should have failed";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), ENOTDIR);
    // The message must be the system's own text for the error, with nothing added to it.
    EXPECT_EQ(error.code().message(), std::strerror(ENOTDIR));
  }
  EXPECT_EQ(read_file(dir / "plain-file"), "x");
}

TEST(SecurityConfigSave, ALinkToNothingGivesWayToTheFileALinkToAFileIsWrittenThrough) {
  const SecurityConfig record{kPinHash, kKeyHash};
  struct Case {
    PathCase path;
    std::set<std::string> entries;  // the link's target is never made
    bool link_stays;
  };
  // A link to nothing is replaced by a regular file. A link to a file stays a link, and its target
  // receives the new record.
  const Case cases[] = {
      {kDanglingLink, {"security-settings.json"}, false},
      {kLinkToAFile, {"security-settings.json", "elsewhere.json"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.name);
    TempDir dir;
    const auto file = dir / "security-settings.json";
    c.path.make(file);
    save_security_config(file, record);
    EXPECT_EQ(std::filesystem::is_symlink(file), c.link_stays);
    EXPECT_EQ(folder_entries(dir.path()), c.entries);
    // The read follows the link, so in the second case this is the content of elsewhere.json.
    EXPECT_EQ(read_file(file), serialize_security_config(record));
    struct stat info {};
    // stat follows links, unlike lstat, so in the second case it is the target that must have
    // become private.
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
  }
}

TEST(SecurityConfigSave, WhatTheLoadCouldNotTakeForASettingsFileIsNeverReplaced) {
  // The expected code tells the obstacles apart: EISDIR for a folder, EEXIST for something that is
  // not a regular file, EFBIG for a file over the limit. The two large files hold or begin with a
  // valid record and are kept all the same.
  const std::pair<PathCase, int> cases[] = {
      {kFolder, EISDIR}, {kFifo, EEXIST}, {kDevZero, EEXIST}, {kOverTheLimit, EFBIG}, {kHugeFile, EFBIG},
  };
  for (const auto& [c, code] : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = dir / "security-settings.json";
    c.make(file);
    const std::string before = describe(file);
    try {
      save_security_config(file, {kPinHash, std::nullopt});
      // ADD_FAILURE does not leave the function as FAIL would, so the checks on the path below
      // still run and so do the remaining cases.
      ADD_FAILURE() << "the save should have failed";
    } catch (const std::system_error& error) {
      EXPECT_EQ(error.code().value(), code);
    }
    EXPECT_EQ(describe(file), before);
    EXPECT_EQ(folder_entries(dir.path()), std::set<std::string>{"security-settings.json"});
  }
}

// A read-only folder of the user's own is made private and writable again by the save (see
// above); what stops a save is a folder the user may not change, such as another user's.
TEST(SecurityConfigSave, AFolderTheUserMayNotChangeThrowsAndKeepsThePreviousFile) {
  // An ordinary user cannot create a folder owned by someone else, so there is nothing to test
  // without root.
  if (geteuid() != 0) GTEST_SKIP() << "only root can give the test a folder of another user";
  TempDir dir;
  const auto folder = dir / "br.com.veyra";
  const auto file = folder / "security-settings.json";
  const std::string before = serialize_security_config({kPinHash, std::nullopt});
  write_file(file, before);
  // Mode 0755 lets the other user enter the folder and read the file, so the save is stopped by
  // ownership and not by a path it cannot reach.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec);
  as_unprivileged_user(
      dir,
      [&] {
        // The exception has to be caught inside the check, which runs in the child process: it
        // could not reach the parent.
        try {
          save_security_config(file, {});
          ADD_FAILURE() << "the save should have failed";
        } catch (const std::system_error& error) {
          // EPERM is what changing the mode of another user's folder gives. Creating a file in it
          // would give EACCES, so the code shows that the save stops before it writes anything.
          EXPECT_EQ(error.code().value(), EPERM) << error.what();
        }
      },
      folder);
  // The parent is still root and looks at the real files after the child has ended: the old record
  // is whole and no temporary file was left.
  EXPECT_EQ(read_file(file), before);
  EXPECT_EQ(folder_entries(folder), std::set<std::string>{"security-settings.json"});
}

}  // namespace
}  // namespace veyra
