// The per-user folders, resolved from the XDG variables or the home folder.
#include "paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

namespace veyra {
namespace {

// An environment made of the given variables only.
EnvLookup fake_env(std::map<std::string, std::string> variables) {
  // The map is moved into the closure, so the returned lookup stays usable after this call has
  // ended. An absent name gives nullopt, while a variable set to "" gives an engaged empty string,
  // so a test can tell unset from empty.
  return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
    auto it = variables.find(name);
    if (it == variables.end()) return std::nullopt;
    return it->second;
  };
}

using Resolver = std::optional<std::filesystem::path> (*)(const EnvLookup&);

// A row ties a resolver to the variable it reads and to the path it falls back on below the home
// folder, so one loop puts the three resolvers to the same rules.
struct Folder {
  const char* name;
  Resolver resolve;
  const char* variable;
  const char* below_home;
};
const Folder kFolders[] = {
    {"config", user_config_dir, "XDG_CONFIG_HOME", ".config"},
    {"data", user_data_dir, "XDG_DATA_HOME", ".local/share"},
    {"cache", user_cache_dir, "XDG_CACHE_HOME", ".cache"},
};

// HOME is set as well, so a resolver that preferred it would give a path below /home/ana and fail.
TEST(UserPaths, AnAbsoluteXdgValueIsJoinedWithTheIdentifier) {
  for (const Folder& f : kFolders) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(f.resolve(fake_env({{f.variable, "/tmp/xdg place"}, {"HOME", "/home/ana"}})),
              std::filesystem::path("/tmp/xdg place/br.com.veyra"));
  }
}

TEST(UserPaths, AnUnsetEmptyOrRelativeXdgValueFallsBackBelowHome) {
  for (const Folder& f : kFolders) {
    SCOPED_TRACE(f.name);
    // For the data row this is /home/ana/.local/share/br.com.veyra. The four environments below
    // must all lead to it.
    const std::filesystem::path expected = std::filesystem::path("/home/ana") / f.below_home / "br.com.veyra";
    EXPECT_EQ(f.resolve(fake_env({{"HOME", "/home/ana"}})), expected);
    EXPECT_EQ(f.resolve(fake_env({{f.variable, ""}, {"HOME", "/home/ana"}})), expected);
    EXPECT_EQ(f.resolve(fake_env({{f.variable, "relative/dir"}, {"HOME", "/home/ana"}})), expected);
    EXPECT_EQ(f.resolve(fake_env({{f.variable, "./dir"}, {"HOME", "/home/ana"}})), expected);
  }
}

// The three roots differ and HOME is absent, so a resolver that read a neighbour's variable would
// return the wrong root.
TEST(UserPaths, EachFolderReadsOnlyItsOwnVariable) {
  const EnvLookup env = fake_env({{"XDG_CONFIG_HOME", "/c"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CACHE_HOME", "/k"}});
  EXPECT_EQ(user_config_dir(env), std::filesystem::path("/c/br.com.veyra"));
  EXPECT_EQ(user_data_dir(env), std::filesystem::path("/d/br.com.veyra"));
  EXPECT_EQ(user_cache_dir(env), std::filesystem::path("/k/br.com.veyra"));
}

TEST(UserPaths, WithoutHomeTheAccountsHomeFolderIsUsed) {
  const passwd* entry = getpwuid(getuid());
  for (const auto& env : {fake_env({}), fake_env({{"HOME", ""}})}) {
    // An account without an entry or a home folder leaves nothing to build on, and nullopt is then
    // the right answer.
    if (entry && entry->pw_dir && *entry->pw_dir)
      EXPECT_EQ(user_config_dir(env), std::filesystem::path(entry->pw_dir) / ".config" / "br.com.veyra");
    else EXPECT_EQ(user_config_dir(env), std::nullopt);
  }
}

TEST(UserPaths, TheSettingsFileName) { EXPECT_STREQ(kSecuritySettingsFileName, "security-settings.json"); }

TEST(UserPaths, ProcessEnvironmentReadsTheRealVariables) {
  // The lookup is made before the variable is set, so it must read the environment at each call
  // and not keep a snapshot.
  const EnvLookup env = process_environment();
  ASSERT_EQ(setenv("VEYRA_CORE_TEST_VARIABLE", "/some/value", 1), 0);
  EXPECT_EQ(env("VEYRA_CORE_TEST_VARIABLE"), std::optional<std::string>("/some/value"));
  ASSERT_EQ(setenv("VEYRA_CORE_TEST_VARIABLE", "", 1), 0);
  EXPECT_EQ(env("VEYRA_CORE_TEST_VARIABLE"), std::optional<std::string>(""));
  ASSERT_EQ(unsetenv("VEYRA_CORE_TEST_VARIABLE"), 0);
  EXPECT_EQ(env("VEYRA_CORE_TEST_VARIABLE"), std::nullopt);
}

}  // namespace
}  // namespace veyra
