// Application configuration fixed when the executable is built.
#pragma once

#include <array>
#include <string_view>

namespace veyra::config {

inline constexpr std::string_view kProductName = "Veyra";
inline constexpr std::string_view kVersion = "4.6.2";
// Reverse-domain identifier; it also names the per-user settings and data folders.
inline constexpr std::string_view kIdentifier = "br.com.veyra";

// Pages are served from this fixed local origin. Web storage (IndexedDB) is keyed by
// it, so it must never change once users have data.
inline constexpr std::string_view kPageScheme = "veyra";
inline constexpr std::string_view kPageOrigin = "veyra://app";

// The CDI rate service the main page asks for the current rate. VEYRA_DI_RATE_BASE_URL
// may point it at another origin; the pages may connect to nothing else.
inline constexpr std::string_view kDefaultDiRateBaseUrl = "https://brasilapi.com.br";

// The language of the pages, told to the web view so that nothing in them follows the
// system's language (the pages declare it too).
inline constexpr std::string_view kPageLanguage = "pt-BR";

inline constexpr std::string_view kGateLabel = "pin";
inline constexpr std::string_view kMainLabel = "main";

struct WindowConfig {
  std::string_view label;
  std::string_view page;
  std::string_view title;
  int width;
  int height;
  int min_width;   // 0: no minimum
  int min_height;  // 0: no minimum
  bool visible;
  bool resizable;
  bool decorated;
  bool always_on_top;
};

// The gate comes first: when it is made at all (only with a PIN set), it is created visible
// and the main window shares its web process.
inline constexpr std::array<WindowConfig, 2> kWindows = {{
    {kGateLabel, "pin.html", "Acesso Requerido", 420, 500, 0, 0, true, false, false, true},
    {kMainLabel, "index.html", "Veyra", 1280, 630, 940, 650, false, true, true, false},
}};

}  // namespace veyra::config
