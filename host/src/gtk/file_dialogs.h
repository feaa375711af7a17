// The system's file dialogs, asked for by a page through the host: saving a file and opening one.
#pragma once

#include <gtk/gtk.h>

#include "window_host.h"

namespace veyra::gtk_shell {

// Each opens its dialog, modal over `parent` (may be null), without blocking; `done` runs once
// when it closes, with the chosen path or nullopt when the user cancelled.
void open_save_dialog(GtkWindow* parent, const SaveDialogRequest& request, SaveDialogDone done);
void open_file_dialog(GtkWindow* parent, const OpenDialogRequest& request, OpenDialogDone done);
void open_folder_dialog(GtkWindow* parent, OpenDialogDone done);

}  // namespace veyra::gtk_shell
