// A report of the main page printed to a PDF file: what the page may ask for, and the print
// settings the host uses for it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veyra {

enum class PageOrientation { Portrait, Landscape };

// "portrait" or "landscape", exactly; anything else is nullopt.
std::optional<PageOrientation> parse_orientation(std::string_view text);

// The name the save dialog suggests for `requested` (the page's suggestion): its last path
// component only, ending in ".pdf" (added when missing), "relatorio.pdf" when nothing is left.
std::string pdf_suggested_name(std::string_view requested);

// One print of the main window's page to a PDF file, on A4 paper.
struct PdfPrintSetup {
  static constexpr std::string_view kPaper = "iso_a4";    // PWG name of A4
  static constexpr std::string_view kFileFormat = "pdf";  // the print-to-file output format
  static constexpr double kMarginMillimetres = 12.0;      // every side of the page

  std::filesystem::path output;  // the file the print job writes
  PageOrientation orientation = PageOrientation::Portrait;
};

}  // namespace veyra
