#include "platform/gtk/file_drop.h"

#include "platform/fs_scope.h"
#include "platform/gtk/trace.h"

namespace quellmoth::platform::gtk {
namespace {

struct DropState {
    App *app = nullptr;
    bool active = false;     // a drag of files from elsewhere is over the view
    bool entered = false;    // drag-enter has been sent for it
    bool dropping = false;   // the drop's data has been asked for
    int x = 0, y = 0;        // last pointer position, physical pixels
    guint leave_source = 0;  // the pending drag-leave, which a drop cancels
};

GdkAtom uri_list() {
    return gdk_atom_intern_static_string("text/uri-list");
}

// A drag is ours when it carries a URI list and comes from another application.
bool is_file_drag(GdkDragContext *context) {
    if (gtk_drag_get_source_widget(context)) return false;
    for (GList *t = gdk_drag_context_list_targets(context); t; t = t->next) {
        if (GDK_POINTER_TO_ATOM(t->data) == uri_list()) return true;
    }
    return false;
}

EventPayload position(const DropState &s) {
    return {{"x", s.x}, {"y", s.y}};
}

void remember(DropState &s, GtkWidget *widget, int x, int y) {
    const int scale = gtk_widget_get_scale_factor(widget);
    s.x = x * scale;
    s.y = y * scale;
}

void reset(DropState &s) {
    s.active = s.entered = s.dropping = false;
}

gboolean on_motion(GtkWidget *widget, GdkDragContext *context, gint x, gint y, guint time,
                   gpointer data) {
    auto &s = *static_cast<DropState *>(data);
    if (!is_file_drag(context)) return FALSE;
    if (s.leave_source) {
        // Back over the view before the pending leave went out: the drag never left.
        g_source_remove(s.leave_source);
        s.leave_source = 0;
    }
    remember(s, widget, x, y);
    if (!s.active) {
        s.active = true;
        gtk_drag_get_data(widget, context, uri_list(), time);  // the paths, for drag-enter
    } else if (s.entered) {
        s.app->emit("window://drag-over", {{"position", position(s)}});
    }
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
}

// GTK sends a leave right before every drop too, so the leave waits for the loop's next turn
// and goes out only if no drop came in between.
void on_leave(GtkWidget *widget, GdkDragContext *context, guint, gpointer data) {
    auto &s = *static_cast<DropState *>(data);
    if (!s.active || !is_file_drag(context)) return;
    g_signal_stop_emission_by_name(widget, "drag-leave");
    if (s.leave_source) return;
    s.leave_source = g_idle_add(
        [](gpointer d) -> gboolean {
            auto &st = *static_cast<DropState *>(d);
            st.leave_source = 0;
            if (st.dropping) return G_SOURCE_REMOVE;
            if (st.entered) st.app->emit("window://drag-leave", nullptr);
            reset(st);
            return G_SOURCE_REMOVE;
        },
        &s);
}

gboolean on_drop(GtkWidget *widget, GdkDragContext *context, gint x, gint y, guint time,
                 gpointer data) {
    auto &s = *static_cast<DropState *>(data);
    if (!is_file_drag(context)) return FALSE;
    s.active = s.dropping = true;
    remember(s, widget, x, y);
    gtk_drag_get_data(widget, context, uri_list(), time);
    return TRUE;
}

std::vector<std::string> file_paths(GtkSelectionData *selection) {
    std::vector<std::string> out;
    gchar **uris = gtk_selection_data_get_uris(selection);
    for (gchar **u = uris; u && *u; ++u) {
        gchar *path = g_filename_from_uri(*u, nullptr, nullptr);  // file: URIs only
        if (path) out.emplace_back(path);
        g_free(path);
    }
    g_strfreev(uris);
    return out;
}

void on_data(GtkWidget *widget, GdkDragContext *context, gint, gint, GtkSelectionData *selection,
             guint, guint time, gpointer data) {
    auto &s = *static_cast<DropState *>(data);
    if (!s.active || !is_file_drag(context)) return;
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    const auto paths = file_paths(selection);
    if (!s.dropping) {
        if (!s.entered) {
            s.entered = true;
            s.app->emit("window://drag-enter", {{"paths", paths}, {"position", position(s)}});
        }
        return;
    }
    if (auto *scope = s.app->try_state<FsScope>()) {
        for (const auto &p : paths) scope->allow(p);
    }
    trace("file-drop " + std::to_string(paths.size()));
    s.app->emit("window://drag-drop", {{"paths", paths}, {"position", position(s)}});
    gtk_drag_finish(context, !paths.empty(), FALSE, time);
    reset(s);
}

}  // namespace

void install_file_drop(App &app, GtkWidget *layer) {
    auto *state = new DropState;  // lives as long as the layer
    state->app = &app;
    g_object_set_data_full(G_OBJECT(layer), "quellmoth-file-drop", state,
                           [](gpointer d) { delete static_cast<DropState *>(d); });
    gtk_drag_dest_set(layer, static_cast<GtkDestDefaults>(0), nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_dest_add_uri_targets(layer);
    g_signal_connect(layer, "drag-motion", G_CALLBACK(on_motion), state);
    g_signal_connect(layer, "drag-leave", G_CALLBACK(on_leave), state);
    g_signal_connect(layer, "drag-drop", G_CALLBACK(on_drop), state);
    g_signal_connect(layer, "drag-data-received", G_CALLBACK(on_data), state);
}

}  // namespace quellmoth::platform::gtk
