/*
 * Builds and checks the addresses and the policy text that confine a view to its page. An origin
 * read from the environment is parsed and put in lower case by di_rate_base(); page_address() then
 * passes it, percent-encoded, to the main page, and content_security_policy() takes an origin to
 * add to the allowed connections. navigation_allowed() compares a target with the configured
 * address. The functions keep no state, so the caller must hand the same origin to both.
 */
#include "page_policy.h"

#include <algorithm>
#include <cctype>

#include "app_config.h"

namespace veyra {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool is_host_char(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.'; }

// A DNS name or IPv4 address, or an IPv6 address in brackets.
bool valid_host(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[') {
    // At least two characters must stand between the brackets, as in "[::]", the shortest IPv6
    // address.
    if (host.size() < 4 || host.back() != ']') return false;
    return std::all_of(host.begin() + 1, host.end() - 1,
                       [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; });
  }
  return std::all_of(host.begin(), host.end(), is_host_char) && host.front() != '.' && host.front() != '-';
}

bool valid_port(std::string_view port) {
  if (port.empty() || port.size() > 5) return false;
  if (!std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); })) return false;
  // At most five digits reach this point, so the value is 99999 at most and stoi can neither throw
  // nor overflow.
  const int value = std::stoi(std::string(port));
  return value >= 1 && value <= 65535;
}

std::string_view without_fragment(std::string_view uri) {
  const auto hash = uri.find('#');
  return hash == std::string_view::npos ? uri : uri.substr(0, hash);
}

}  // namespace

std::optional<std::string> parse_http_origin(std::string_view text) {
  const auto marker = text.find("://");
  if (marker == std::string_view::npos) return std::nullopt;
  const std::string scheme = lower(text.substr(0, marker));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  std::string_view authority = text.substr(marker + 3);
  if (!authority.empty() && authority.back() == '/') authority.remove_suffix(1);

  std::string_view host = authority;
  std::string_view port;
  const auto bracket = authority.rfind(']');
  const auto colon = authority.rfind(':');
  // A colon inside brackets belongs to the IPv6 address. In "[::1]" the last colon (2) lies before
  // the bracket (4), so there is no port; in "[::1]:8123" it lies after it (5), so the port is
  // "8123".
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
    if (!valid_port(port)) return std::nullopt;
  }
  if (!valid_host(host)) return std::nullopt;
  std::string origin = scheme + "://" + lower(host);
  if (!port.empty()) origin += ":" + std::string(port);
  return origin;
}

DiRateBase di_rate_base(const EnvLookup& env) {
  if (auto value = env(kDiRateBaseUrlVariable)) {
    // A value that does not parse is dropped without an error, and the built-in default is used.
    if (auto origin = parse_http_origin(*value)) return {*origin, true};
  }
  return {std::string(config::kDefaultDiRateBaseUrl), false};
}

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high four bits give the first digit and the low four the second: ':' is 0x3A and
      // becomes "%3A". The byte must be unsigned, or the shift could give a negative index.
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string page_address(std::string_view page, std::string_view label, const DiRateBase& di_rate) {
  std::string address = std::string(config::kPageOrigin) + "/" + std::string(page);
  if (label == config::kMainLabel && di_rate.overridden) address += "?diRateBaseUrl=" + percent_encode(di_rate.origin);
  return address;
}

bool navigation_allowed(std::string_view configured_address, std::string_view target) {
  // An empty configured address allows nothing; without that test it would match an empty target.
  // The query still counts: only the part from '#' on is ignored.
  return !configured_address.empty() && without_fragment(target) == without_fragment(configured_address);
}

std::string content_security_policy(std::string_view di_rate_origin) {
  // base-uri, form-action and frame-ancestors do not fall back to default-src, so each needs its
  // own 'none'. The origin is inserted as it stands: a space or ';' in it would change the policy.
  return "default-src 'none'; script-src 'self'; style-src 'self'; font-src 'self'; img-src 'self'; "
         "connect-src 'self' " +
         std::string(di_rate_origin) +
         "; frame-src 'none'; child-src 'none'; worker-src 'none'; object-src 'none'; "
         "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

}  // namespace veyra
