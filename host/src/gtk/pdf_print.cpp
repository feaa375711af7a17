#include "pdf_print.h"

#include <optional>
#include <string>
#include <utility>

#include "owned.h"

namespace veyra::gtk_shell {
namespace {

using OwnedPaperSize = Unique<GtkPaperSize, gtk_paper_size_free>;

// What one print job keeps until its "finished" signal: the caller's callback and the
// reason of a failure, which WebKit reports just before it finishes.
struct PrintJob {
  PrintDone done;
  std::optional<std::string> error;
};

GtkPageOrientation gtk_orientation(PageOrientation orientation) {
  return orientation == PageOrientation::Landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT;
}

// GTK's print-to-file printer, by the name its file backend gives it in the user's language.
const char* file_printer_name() { return g_dgettext("gtk30", "Print to File"); }

void on_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  static_cast<PrintJob*>(data)->error = error && error->message ? error->message : "A impressão falhou.";
}

void on_finished(WebKitPrintOperation* operation, gpointer data) {
  // The job's own reference, taken when it started, goes with this answer.
  const auto held = Ref<WebKitPrintOperation>::adopt(operation);
  auto* job = static_cast<PrintJob*>(data);
  const PrintDone done = std::move(job->done);
  const std::optional<std::string> error = std::move(job->error);
  g_signal_handlers_disconnect_by_data(operation, job);
  delete job;
  done(error);
}

}  // namespace

void print_to_pdf(WebKitWebView* view, const PdfPrintSetup& setup, PrintDone done) {
  GError* failure = nullptr;
  const OwnedString uri(g_filename_to_uri(setup.output.c_str(), nullptr, &failure));
  if (!uri) {
    const OwnedError error(failure);
    return done(std::string(error->message));
  }
  const OwnedPaperSize a4(gtk_paper_size_new(std::string(PdfPrintSetup::kPaper).c_str()));
  const GtkPageOrientation orientation = gtk_orientation(setup.orientation);

  const auto settings = Ref<GtkPrintSettings>::adopt(gtk_print_settings_new());
  gtk_print_settings_set_printer(settings.get(), file_printer_name());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT,
                         std::string(PdfPrintSetup::kFileFormat).c_str());
  gtk_print_settings_set_paper_size(settings.get(), a4.get());
  gtk_print_settings_set_orientation(settings.get(), orientation);

  const auto page = Ref<GtkPageSetup>::adopt(gtk_page_setup_new());
  gtk_page_setup_set_paper_size(page.get(), a4.get());
  gtk_page_setup_set_orientation(page.get(), orientation);
  for (auto* set_margin : {gtk_page_setup_set_top_margin, gtk_page_setup_set_bottom_margin,
                           gtk_page_setup_set_left_margin, gtk_page_setup_set_right_margin})
    set_margin(page.get(), PdfPrintSetup::kMarginMillimetres, GTK_UNIT_MM);

  // Holds itself until it finishes: its reference is given back in on_finished.
  WebKitPrintOperation* operation = webkit_print_operation_new(view);
  webkit_print_operation_set_print_settings(operation, settings.get());
  webkit_print_operation_set_page_setup(operation, page.get());
  auto* job = new PrintJob{std::move(done), std::nullopt};
  g_signal_connect(operation, "failed", G_CALLBACK(on_failed), job);
  g_signal_connect(operation, "finished", G_CALLBACK(on_finished), job);
  webkit_print_operation_print(operation);
}

}  // namespace veyra::gtk_shell
