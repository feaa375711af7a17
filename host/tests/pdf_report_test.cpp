// What the page may ask of a PDF report: the orientation's two names, and the file name the
// save dialog suggests from the page's suggestion.
#include "pdf_report.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

TEST(PdfReport, OrientationIsOneOfTwoExactNames) {
  EXPECT_EQ(parse_orientation("portrait"), PageOrientation::Portrait);
  EXPECT_EQ(parse_orientation("landscape"), PageOrientation::Landscape);
  for (const char* other : {"", "Portrait", "LANDSCAPE", "retrato", "paisagem", " portrait", "landscape\n"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(parse_orientation(other), std::nullopt);
  }
}

TEST(PdfReport, TheSuggestedNameIsANameOnlyEndingInPdf) {
  struct Case {
    std::string requested;
    std::string suggested;
  };
  const Case cases[] = {
      {"relatorio-2026.pdf", "relatorio-2026.pdf"},
      {"Pasta do IR 2026.PDF", "Pasta do IR 2026.PDF"},
      {"relatorio", "relatorio.pdf"},
      {"relatorio.csv", "relatorio.csv.pdf"},
      {"../../etc/passwd", "passwd.pdf"},
      {"/home/outro/relatorio.pdf", "relatorio.pdf"},
      {"C:\\Users\\x\\relatório março.pdf", "relatório março.pdf"},
      {"pasta/", "relatorio.pdf"},
      {"..", "relatorio.pdf"},
      {"", "relatorio.pdf"},
      {std::string("rel\0atorio", 10), "relatorio.pdf"},
      {".pdf", ".pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    EXPECT_EQ(pdf_suggested_name(c.requested), c.suggested);
  }
}

}  // namespace
}  // namespace veyra
