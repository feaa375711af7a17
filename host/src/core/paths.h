// Per-user folders of the application, following the XDG base directory rules.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace veyra {

// Reads an environment variable; returns nullopt when it is unset.
using EnvLookup = std::function<std::optional<std::string>(const char*)>;

EnvLookup process_environment();

// $XDG_CONFIG_HOME (default ~/.config), $XDG_DATA_HOME (default ~/.local/share) and
// $XDG_CACHE_HOME (default ~/.cache), each joined with the application identifier.
// A relative XDG value is ignored, as the XDG rules require. nullopt when no home
// folder can be found.
std::optional<std::filesystem::path> user_config_dir(const EnvLookup& env);
std::optional<std::filesystem::path> user_data_dir(const EnvLookup& env);
std::optional<std::filesystem::path> user_cache_dir(const EnvLookup& env);

inline constexpr const char* kSecuritySettingsFileName = "security-settings.json";

}  // namespace veyra
