/*
 * Decides whether a click goes outside by narrowing it down: button and modifiers first, then the
 * scheme, and last whether the target's origin differs from the page's. Both addresses pass
 * through origin_of(), so for addresses with "://" the letter case, path and user information do
 * not count. The functions keep no state.
 */
#include "link_policy.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace veyra {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string scheme_of(std::string_view uri) {
  const auto colon = uri.find(':');
  return colon == std::string_view::npos ? std::string() : lower(uri.substr(0, colon));
}

}  // namespace

std::string origin_of(std::string_view uri) {
  const auto marker = uri.find("://");
  if (marker == std::string_view::npos) return std::string(uri);
  const auto authority_start = marker + 3;
  auto authority_end = uri.find_first_of("/?#", authority_start);
  if (authority_end == std::string_view::npos) authority_end = uri.size();
  std::string_view authority = uri.substr(authority_start, authority_end - authority_start);
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  return lower(uri.substr(0, authority_start)) + lower(authority);
}

bool opens_externally(const LinkClick& click) {
  if (click.mouse_button != 1 || click.alt || click.meta) return false;
  if (!click.opens_new_window && !click.ctrl && !click.shift) return false;
  const std::string scheme = scheme_of(click.target_uri);
  if (scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "tel") return false;
  // A mailto: address without "://" is compared whole, so it differs from an http page's origin.
  return origin_of(click.target_uri) != origin_of(click.page_uri);
}

}  // namespace veyra
