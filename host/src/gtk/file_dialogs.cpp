#include "file_dialogs.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "owned.h"

namespace veyra::gtk_shell {
namespace {

using PathChosen = std::function<void(std::optional<std::filesystem::path>)>;

void on_response(GtkNativeDialog* native, int response, gpointer data) {
  // The dialog's own reference, taken when it was made, goes with this answer; the
  // emission keeps the dialog alive until the handler has returned.
  const auto dialog = Ref<GtkNativeDialog>::adopt(native);
  std::optional<std::filesystem::path> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (const OwnedString name{gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native))})
      path = std::filesystem::path(name.get());
  }
  (*static_cast<PathChosen*>(data))(path);
}

// Shows a modal chooser over `parent` with one filter of extensions, after `set_up` has
// prepared it; `done` gets the chosen path, or nothing when the user cancels.
void show_file_chooser(GtkWindow* parent, GtkFileChooserAction action, const std::string& filter_name,
                       const std::vector<std::string>& extensions, PathChosen done,
                       const std::function<void(GtkFileChooser*)>& set_up) {
  // Holds itself until it answers: its reference is given back in on_response.
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(nullptr, parent, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  set_up(chooser);
  if (!extensions.empty()) {  // a folder is chosen without one
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, filter_name.c_str());
    for (const std::string& extension : extensions) gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }

  // The callback belongs to the signal handler and goes with the dialog.
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(on_response), new PathChosen(std::move(done)),
      [](gpointer data, GClosure*) { delete static_cast<PathChosen*>(data); }, GConnectFlags(0));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

void open_save_dialog(GtkWindow* parent, const SaveDialogRequest& request, SaveDialogDone done) {
  show_file_chooser(parent, GTK_FILE_CHOOSER_ACTION_SAVE, request.filter_name, request.filter_extensions,
                    std::move(done), [&](GtkFileChooser* chooser) {
                      gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
                      gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());
                    });
}

void open_file_dialog(GtkWindow* parent, const OpenDialogRequest& request, OpenDialogDone done) {
  show_file_chooser(parent, GTK_FILE_CHOOSER_ACTION_OPEN, request.filter_name, request.filter_extensions,
                    std::move(done), [](GtkFileChooser* chooser) { gtk_file_chooser_set_local_only(chooser, TRUE); });
}

void open_folder_dialog(GtkWindow* parent, OpenDialogDone done) {
  show_file_chooser(parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, {}, {}, std::move(done),
                    [](GtkFileChooser* chooser) { gtk_file_chooser_set_local_only(chooser, TRUE); });
}

}  // namespace veyra::gtk_shell
