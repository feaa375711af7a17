// A small GTK program for end-to-end tests: a window to drag an address from, and a window
// that accepts drops, to prove that a drag under the test's X server really delivers.
//   usage: veyra-drag-source <address>
// Prints one line per event on standard output: "READY", "BEGIN", "DROPPED <address>" (the
// probe received it), "END" and "FAILED" (nobody took the drop).
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

namespace {

std::string address;

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

GtkWidget* labelled_window(const char* title, int x, int y) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), title);
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 120);
  gtk_window_move(GTK_WINDOW(window), x, y);
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(box), gtk_label_new(title));
  gtk_container_add(GTK_CONTAINER(window), box);
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: veyra-drag-source <address>\n");
    return 2;
  }
  address = argv[1];
  GtkTargetEntry targets[] = {{const_cast<char*>("text/uri-list"), 0, 0}};

  GtkWidget* source = labelled_window("Veyra e2e drag source", 0, 0);
  GtkWidget* source_box = gtk_bin_get_child(GTK_BIN(source));
  gtk_drag_source_set(source_box, GDK_BUTTON1_MASK, targets, 1,
                      static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_LINK));
  g_signal_connect(source_box, "drag-begin", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer) { say("BEGIN"); }),
                   nullptr);
  g_signal_connect(source_box, "drag-data-get",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
                     gchar* uris[2];
                     uris[0] = const_cast<gchar*>(address.c_str());
                     uris[1] = nullptr;
                     gtk_selection_data_set_uris(data, uris);
                   }),
                   nullptr);
  g_signal_connect(source_box, "drag-end", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer) { say("END"); }),
                   nullptr);
  g_signal_connect(source_box, "drag-failed",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkDragResult, gpointer) -> gboolean {
                     say("FAILED");
                     return TRUE;  // no animation back to the source
                   }),
                   nullptr);

  GtkWidget* probe = labelled_window("Veyra e2e drop probe", 0, 300);
  GtkWidget* probe_box = gtk_bin_get_child(GTK_BIN(probe));
  gtk_drag_dest_set(probe_box, GTK_DEST_DEFAULT_ALL, targets, 1,
                    static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_LINK));
  g_signal_connect(
      probe_box, "drag-data-received",
      G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint, gpointer) {
        gchar** uris = gtk_selection_data_get_uris(data);
        say(std::string("DROPPED ") + (uris && uris[0] ? uris[0] : ""));
        g_strfreev(uris);
      }),
      nullptr);

  for (GtkWidget* window : {source, probe}) {
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
  }
  g_idle_add(
      +[](gpointer) -> gboolean {
        say("READY");
        return G_SOURCE_REMOVE;
      },
      nullptr);
  gtk_main();
  return 0;
}
