// Which link clicks are handed to the system's default program instead of the web view.
#include "link_policy.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

constexpr std::string_view kPage = "veyra://app/index.html";

TEST(LinkPolicy, DecidesWhichClicksOpenExternally) {
  struct Case {
    const char* name;
    LinkClick click;
    bool external;
  };
  const Case cases[] = {
      {"https in a new window", {kPage, "https://www.youtube.com/watch?v=x", true, 1}, true},
      {"http in a new window", {kPage, "http://example.com/", true, 1}, true},
      {"mailto in a new window", {kPage, "mailto:suporte@example.com?subject=Ajuda", true, 1}, true},
      {"tel in a new window", {kPage, "tel:+5511999999999", true, 1}, true},
      {"scheme in capitals", {kPage, "HTTPS://EXAMPLE.COM/", true, 1}, true},
      {"ctrl held on a plain link", {kPage, "https://example.com/", false, 1, true}, true},
      {"shift held on a plain link", {kPage, "https://example.com/", false, 1, false, true}, true},
      {"plain link without modifiers", {kPage, "https://example.com/", false, 1}, false},
      {"alt held", {kPage, "https://example.com/", true, 1, false, false, true}, false},
      {"meta held", {kPage, "https://example.com/", true, 1, false, false, false, true}, false},
      {"ctrl and alt held", {kPage, "https://example.com/", false, 1, true, false, true}, false},
      {"middle button", {kPage, "https://example.com/", true, 2}, false},
      {"secondary button", {kPage, "https://example.com/", true, 3}, false},
      {"no button (keyboard)", {kPage, "https://example.com/", true, 0}, false},
      {"same origin page", {kPage, "veyra://app/pin.html", true, 1}, false},
      {"same origin, host in capitals", {kPage, "veyra://APP/pin.html", true, 1}, false},
      {"ftp", {kPage, "ftp://example.com/file", true, 1}, false},
      {"file", {kPage, "file:///etc/passwd", true, 1}, false},
      {"javascript", {kPage, "javascript:alert(1)", true, 1}, false},
      {"data", {kPage, "data:text/html,<p>x</p>", true, 1}, false},
      {"scheme only as a prefix", {kPage, "https-evil://example.com", true, 1}, false},
      {"empty address", {kPage, "", true, 1}, false},
      {"web page, same site", {"https://example.com/a", "https://EXAMPLE.com/b?c#d", true, 1}, false},
      {"web page, other port", {"https://example.com/a", "https://example.com:8443/b", true, 1}, true},
      {"web page, other scheme", {"http://example.com/a", "https://example.com/a", true, 1}, true},
      {"user part hiding another host", {"https://example.com/", "https://example.com@evil.test/", true, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(opens_externally(c.click), c.external);
  }
}

TEST(LinkPolicy, OriginOfAnAddress) {
  struct Case {
    const char* uri;
    const char* origin;
  };
  const Case cases[] = {
      {"veyra://app/index.html", "veyra://app"},
      {"veyra://app", "veyra://app"},
      {"HTTPS://Example.COM:8443/Path?Q=1#F", "https://example.com:8443"},
      {"https://example.com?x=1", "https://example.com"},
      {"https://example.com#top", "https://example.com"},
      {"https://user:secret@example.com/x", "https://example.com"},
      {"mailto:suporte@example.com", "mailto:suporte@example.com"},
      {"tel:+5511999999999", "tel:+5511999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(origin_of(c.uri), c.origin);
  }
}

}  // namespace
}  // namespace veyra
