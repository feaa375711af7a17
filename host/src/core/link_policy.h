// Which link clicks leave the web view for the system's default handler.
#pragma once

#include <string>
#include <string_view>

namespace veyra {

struct LinkClick {
  std::string_view page_uri;    // the page the click happened on
  std::string_view target_uri;  // the link's address
  bool opens_new_window;        // target="_blank"
  unsigned mouse_button;        // 1: primary
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool meta = false;
};

// A primary click without Alt or Meta, on a link that opens a new window or with Ctrl or
// Shift held, whose address is http, https, mailto or tel on another origin than the page.
bool opens_externally(const LinkClick& click);

// "scheme://host[:port]" in lower case for hierarchical addresses; the whole address
// otherwise (mailto: and tel: addresses have no origin of their own).
std::string origin_of(std::string_view uri);

}  // namespace veyra
