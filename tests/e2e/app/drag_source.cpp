// A small window of the test's own that offers one file for dragging, as a file manager would:
// a press on it and a move start a drag of the file's URI.
#include <gtk/gtk.h>

#include <cstdio>

namespace {

const char *g_uri = nullptr;

void on_get(GtkWidget *, GdkDragContext *, GtkSelectionData *data, guint, guint, gpointer) {
    const gchar *uris[] = {g_uri, nullptr};
    gtk_selection_data_set_uris(data, const_cast<gchar **>(uris));
}

void on_begin(GtkWidget *, GdkDragContext *, gpointer) {
    std::printf("drag-source begin\n");
    std::fflush(stdout);
}

void on_end(GtkWidget *, GdkDragContext *, gpointer) {
    std::printf("drag-source end\n");
    std::fflush(stdout);
}

gboolean on_mapped(GtkWidget *, GdkEvent *, gpointer) {
    std::printf("drag-source ready\n");
    std::fflush(stdout);
    return FALSE;
}

}  // namespace

int main(int argc, char **argv) {
    gtk_init(&argc, &argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: drag_source FILE\n");
        return 2;
    }
    g_uri = g_filename_to_uri(argv[1], nullptr, nullptr);
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Drag Source");
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    GtkWidget *box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(box), gtk_label_new("drag me"));
    gtk_container_add(GTK_CONTAINER(window), box);
    GtkTargetEntry target = {const_cast<gchar *>("text/uri-list"), 0, 0};
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
    g_signal_connect(box, "drag-data-get", G_CALLBACK(on_get), nullptr);
    g_signal_connect(box, "drag-begin", G_CALLBACK(on_begin), nullptr);
    g_signal_connect(box, "drag-end", G_CALLBACK(on_end), nullptr);
    g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
