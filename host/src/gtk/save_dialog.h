// The system's save dialog, asked for by a page through the host.
#pragma once

#include <gtk/gtk.h>

#include "window_host.h"

namespace veyra::gtk_shell {

// Opens the dialog, modal over `parent` (may be null), without blocking; `done` runs once
// when it closes, with the chosen path or nullopt when the user cancelled.
void open_save_dialog(GtkWindow* parent, const SaveDialogRequest& request, SaveDialogDone done);

}  // namespace veyra::gtk_shell
