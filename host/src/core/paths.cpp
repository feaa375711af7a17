/*
 * Works out the per-user config, data and cache folders from an environment lookup passed in by
 * the caller. The three public functions differ only in the variable and the fallback they hand to
 * one helper, which turns to the home folder when the variable is unusable. Paths are only
 * computed: no folder is created or checked.
 */
#include "paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "app_config.h"

namespace veyra {
namespace {

std::optional<std::filesystem::path> home_dir(const EnvLookup& env) {
  if (auto home = env("HOME"); home && !home->empty()) return std::filesystem::path(*home);
  // getpwuid's entry lives in storage that a later call may overwrite, so the folder is copied
  // into a path at once.
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
    return std::filesystem::path(entry->pw_dir);
  return std::nullopt;
}

std::optional<std::filesystem::path> xdg_dir(const EnvLookup& env, const char* variable,
                                             const char* fallback_below_home) {
  std::filesystem::path base;
  // With XDG_CACHE_HOME set to "cache" and HOME to "/home/u", the relative value is skipped and
  // the base becomes "/home/u/.cache".
  if (auto value = env(variable); value && !value->empty() && (*value)[0] == '/') {
    base = *value;
  } else if (auto home = home_dir(env)) {
    base = *home / fallback_below_home;
  } else {
    return std::nullopt;
  }
  return base / std::string(config::kIdentifier);
}

}  // namespace

EnvLookup process_environment() {
  return [](const char* name) -> std::optional<std::string> {
    if (const char* value = std::getenv(name)) return std::string(value);
    return std::nullopt;
  };
}

std::optional<std::filesystem::path> user_config_dir(const EnvLookup& env) {
  return xdg_dir(env, "XDG_CONFIG_HOME", ".config");
}

std::optional<std::filesystem::path> user_data_dir(const EnvLookup& env) {
  return xdg_dir(env, "XDG_DATA_HOME", ".local/share");
}

std::optional<std::filesystem::path> user_cache_dir(const EnvLookup& env) {
  return xdg_dir(env, "XDG_CACHE_HOME", ".cache");
}

}  // namespace veyra
