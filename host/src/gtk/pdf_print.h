// Printing a web view's page to a PDF file with WebKit's own print operation.
#pragma once

#include <webkit2/webkit2.h>

#include "window_host.h"

namespace veyra::gtk_shell {

// Prints `view` as `setup` says, without a dialog and without blocking; `done` runs once,
// when the job has finished (nullopt) or failed (its reason).
void print_to_pdf(WebKitWebView* view, const PdfPrintSetup& setup, PrintDone done);

}  // namespace veyra::gtk_shell
