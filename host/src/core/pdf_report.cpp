/*
 * Checks the two things a page may suggest for its PDF, the orientation and the file name, and
 * reduces the name to a bare one.
 */
#include "pdf_report.h"

#include <algorithm>
#include <cctype>

namespace veyra {

std::optional<PageOrientation> parse_orientation(std::string_view text) {
  if (text == "portrait") return PageOrientation::Portrait;
  if (text == "landscape") return PageOrientation::Landscape;
  return std::nullopt;
}

std::string pdf_suggested_name(std::string_view requested) {
  // Only a name: the folder is the user's choice in the dialog, never the page's.
  const auto slash = requested.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? requested : requested.substr(slash + 1));
  name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());
  // Tested after the nulls are gone, so a name made only of them, or "reports/" with nothing after
  // the slash, gets the default.
  if (name.empty() || name == "." || name == "..") return "relatorio.pdf";
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // Only the copy is lowered, so "Maio.PDF" keeps its case; the size test keeps the subtraction
  // from wrapping below zero.
  if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".pdf") != 0) name += ".pdf";
  return name;
}

}  // namespace veyra
