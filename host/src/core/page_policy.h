// What each view may show and load: the address of its configured page, which main-frame
// navigations it may follow, and the Content-Security-Policy served with every page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "paths.h"

namespace veyra {

// The environment variable that points the CDI rate service at another origin (tests and
// benchmarks run their own server on 127.0.0.1).
inline constexpr const char* kDiRateBaseUrlVariable = "VEYRA_DI_RATE_BASE_URL";

// "scheme://host[:port]" in lower case when `text` is exactly an http(s) origin (a single
// trailing "/" is tolerated); nullopt for anything else: another scheme, a path, a query,
// user information, an empty host or a port outside 1..65535.
std::optional<std::string> parse_http_origin(std::string_view text);

// The configured CDI base: the variable's origin when it holds a valid one, else the
// built-in default. `overridden` tells which.
struct DiRateBase {
  std::string origin;
  bool overridden = false;
};
DiRateBase di_rate_base(const EnvLookup& env);

// The address a window loads, e.g. "veyra://app/pin.html". The main page carries an
// overridden CDI base in its query, where the page reads it:
// "veyra://app/index.html?diRateBaseUrl=http%3A%2F%2F127.0.0.1%3A8123".
std::string page_address(std::string_view page, std::string_view label, const DiRateBase& di_rate);

// A view never leaves its page: a main-frame navigation is allowed only to its configured
// address (a different fragment is the same page).
bool navigation_allowed(std::string_view configured_address, std::string_view target);

// The policy of both pages: scripts, styles, fonts and images from the app's own origin only;
// no frames, objects, workers or plug-ins; network access to the app itself and the CDI origin.
std::string content_security_policy(std::string_view di_rate_origin);

// Letters, digits and "-._~" stay; every other byte becomes %XX.
std::string percent_encode(std::string_view text);

}  // namespace veyra
