// The addresses the views may show, the CDI origin taken from the environment, and the
// Content-Security-Policy of the pages.
#include "page_policy.h"

#include <gtest/gtest.h>

#include <map>

namespace veyra {
namespace {

EnvLookup env_with(const std::map<std::string, std::string>& values) {
  return [values](const char* name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

TEST(PagePolicy, ParsesOnlyPlainHttpOrigins) {
  struct Case {
    const char* text;
    std::optional<std::string> origin;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8123", "http://127.0.0.1:8123"},
      {"https://brasilapi.com.br", "https://brasilapi.com.br"},
      {"https://brasilapi.com.br/", "https://brasilapi.com.br"},
      {"HTTP://LocalHost:80", "http://localhost:80"},
      {"http://[::1]:9000", "http://[::1]:9000"},
      {"https://api.example.com:65535", "https://api.example.com:65535"},
      {"", std::nullopt},
      {"127.0.0.1:8123", std::nullopt},
      {"ftp://example.com", std::nullopt},
      {"javascript://example.com", std::nullopt},
      {"http://", std::nullopt},
      {"http://:80", std::nullopt},
      {"http://example.com/api", std::nullopt},
      {"http://example.com//", std::nullopt},
      {"http://example.com?x=1", std::nullopt},
      {"http://example.com#x", std::nullopt},
      {"http://user@example.com", std::nullopt},
      {"http://example.com:0", std::nullopt},
      {"http://example.com:65536", std::nullopt},
      {"http://example.com:80a", std::nullopt},
      {"http://example.com:", std::nullopt},
      {"http://exa mple.com", std::nullopt},
      {"http://example.com; script-src *", std::nullopt},
      {"http://example.com 'unsafe-inline'", std::nullopt},
      {"http://[::1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_http_origin(c.text), c.origin);
  }
}

TEST(PagePolicy, TheCdiBaseComesFromTheEnvironmentOnlyWhenItIsAnOrigin) {
  const DiRateBase fallback = di_rate_base(env_with({}));
  EXPECT_EQ(fallback.origin, "https://brasilapi.com.br");
  EXPECT_FALSE(fallback.overridden);

  const DiRateBase local = di_rate_base(env_with({{kDiRateBaseUrlVariable, "http://127.0.0.1:8123/"}}));
  EXPECT_EQ(local.origin, "http://127.0.0.1:8123");
  EXPECT_TRUE(local.overridden);

  const DiRateBase invalid = di_rate_base(env_with({{kDiRateBaseUrlVariable, "http://127.0.0.1:8123/api"}}));
  EXPECT_EQ(invalid.origin, "https://brasilapi.com.br");
  EXPECT_FALSE(invalid.overridden);
}

TEST(PagePolicy, OnlyTheMainPageCarriesAnOverriddenCdiBase) {
  const DiRateBase fallback{"https://brasilapi.com.br", false};
  const DiRateBase local{"http://127.0.0.1:8123", true};
  EXPECT_EQ(page_address("pin.html", "pin", fallback), "veyra://app/pin.html");
  EXPECT_EQ(page_address("index.html", "main", fallback), "veyra://app/index.html");
  EXPECT_EQ(page_address("pin.html", "pin", local), "veyra://app/pin.html");
  EXPECT_EQ(page_address("index.html", "main", local),
            "veyra://app/index.html?diRateBaseUrl=http%3A%2F%2F127.0.0.1%3A8123");
  EXPECT_EQ(percent_encode("a-z_0.9~ /?&=%é"), "a-z_0.9~%20%2F%3F%26%3D%25%C3%A9");
}

TEST(PagePolicy, AViewMayOnlyNavigateToItsOwnPage) {
  const std::string gate = "veyra://app/pin.html";
  const std::string main = "veyra://app/index.html?diRateBaseUrl=http%3A%2F%2F127.0.0.1%3A8123";
  struct Case {
    const std::string& configured;
    const char* target;
    bool allowed;
  };
  const Case cases[] = {
      {gate, "veyra://app/pin.html", true},
      {gate, "veyra://app/pin.html#top", true},
      {gate, "veyra://app/index.html", false},
      {gate, "veyra://app/pin.html?x=1", false},
      {gate, "veyra://app/pin", false},
      {gate, "veyra://app/", false},
      {gate, "https://example.com/", false},
      {gate, "file:///etc/passwd", false},
      {gate, "data:text/html,<p>x</p>", false},
      {gate, "about:blank", false},
      {gate, "", false},
      {main, "veyra://app/index.html?diRateBaseUrl=http%3A%2F%2F127.0.0.1%3A8123", true},
      {main, "veyra://app/index.html?diRateBaseUrl=http%3A%2F%2F127.0.0.1%3A8123#ajuda", true},
      {main, "veyra://app/index.html", false},
      {main, "veyra://app/index.html?diRateBaseUrl=https%3A%2F%2Fevil.example", false},
      {main, "veyra://app/pin.html", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.configured) + " -> " + c.target);
    EXPECT_EQ(navigation_allowed(c.configured, c.target), c.allowed);
  }
  EXPECT_FALSE(navigation_allowed("", ""));
}

TEST(PagePolicy, TheSecurityPolicyOpensTheNetworkToTheCdiOriginAlone) {
  const std::string policy = content_security_policy("http://127.0.0.1:8123");
  for (const char* directive :
       {"default-src 'none'", "script-src 'self'", "style-src 'self'", "font-src 'self'", "img-src 'self'",
        "connect-src 'self' http://127.0.0.1:8123;", "frame-src 'none'", "object-src 'none'", "base-uri 'none'"}) {
    EXPECT_NE(policy.find(directive), std::string::npos) << directive;
  }
  for (const char* forbidden : {"unsafe-inline", "unsafe-eval", "data:", "*"})
    EXPECT_EQ(policy.find(forbidden), std::string::npos) << forbidden;
}

}  // namespace
}  // namespace veyra
