// The rest of a desktop, played by the tests: another application's window to drag a file
// from, a clipboard owner, and the session bus services of a notification daemon and a file
// manager. Usage: desktop_peer drag FILE | clipboard | clipboard-text TEXT | read-clipboard |
// services
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

const char *g_uri = nullptr;

void say(const char *fmt, const char *arg = "") {
    std::printf(fmt, arg);
    std::printf("\n");
    std::fflush(stdout);
}

void on_get(GtkWidget *, GdkDragContext *, GtkSelectionData *data, guint, guint, gpointer) {
    const gchar *uris[] = {g_uri, nullptr};
    gtk_selection_data_set_uris(data, const_cast<gchar **>(uris));
}

gboolean on_mapped(GtkWidget *, GdkEvent *, gpointer) {
    say("drag-source ready");
    return FALSE;
}

int drag(const char *file) {
    g_uri = g_filename_to_uri(file, nullptr, nullptr);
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
    g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

// A 3 by 2 image: a red, green and blue top row, a half-transparent white and two black below.
int clipboard() {
    GdkPixbuf *pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 3, 2);
    const guchar pixels[2][12] = {{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255},
                                  {255, 255, 255, 128, 0, 0, 0, 255, 0, 0, 0, 255}};
    for (int y = 0; y < 2; ++y)
        std::memcpy(gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf), pixels[y],
                    12);
    gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), pixbuf);
    g_object_unref(pixbuf);
    // Ready once the X server has made this program the clipboard's owner.
    gdk_display_sync(gdk_display_get_default());
    say("clipboard ready");
    gtk_main();
    return 0;
}

// Owns the clipboard with TEXT until it is taken or the program ends.
int clipboard_text(const char *text) {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text, -1);
    gdk_display_sync(gdk_display_get_default());
    say("clipboard ready");
    gtk_main();
    return 0;
}

// Prints the clipboard's text as another application sees it: "clipboard: TEXT", or
// "clipboard empty".
int read_clipboard() {
    gchar *text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    if (text) {
        say("clipboard: %s", text);
    } else {
        say("clipboard empty");
    }
    g_free(text);
    return 0;
}

const char *kIntrospection =
    "<node>"
    " <interface name='org.freedesktop.Notifications'>"
    "  <method name='Notify'>"
    "   <arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>"
    "   <arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>"
    "   <arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
    "   <arg type='u' direction='out'/>"
    "  </method>"
    " </interface>"
    " <interface name='org.freedesktop.FileManager1'>"
    "  <method name='ShowItems'>"
    "   <arg type='as' direction='in'/><arg type='s' direction='in'/>"
    "  </method>"
    " </interface>"
    "</node>";

void on_call(GDBusConnection *, const gchar *, const gchar *, const gchar *, const gchar *method,
             GVariant *params, GDBusMethodInvocation *invocation, gpointer) {
    if (std::strcmp(method, "Notify") == 0) {
        const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        guint32 replaces = 0;
        g_variant_get(params, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body,
                      nullptr, nullptr, nullptr);
        gchar *line = g_strdup_printf("notify %s|%s|%s", app, summary, body);
        say("%s", line);
        g_free(line);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
    } else {
        GVariant *uris = g_variant_get_child_value(params, 0);
        gchar *text = g_variant_print(uris, FALSE);
        say("show-items %s", text);
        g_free(text);
        g_variant_unref(uris);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

int services() {
    GError *error = nullptr;
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        say("no session bus: %s", error->message);
        return 1;
    }
    GDBusNodeInfo *info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
    g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", info->interfaces[0],
                                      &vtable, nullptr, nullptr, nullptr);
    g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", info->interfaces[1],
                                      &vtable, nullptr, nullptr, nullptr);
    for (const char *name : {"org.freedesktop.Notifications", "org.freedesktop.FileManager1"}) {
        GVariant *r = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", name, 4u), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        if (!r) {
            say("cannot own a name: %s", error->message);
            return 1;
        }
        g_variant_unref(r);
    }
    say("services ready");
    g_main_loop_run(g_main_loop_new(nullptr, FALSE));
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc >= 2 && std::strcmp(argv[1], "services") == 0) return services();
    gtk_init(&argc, &argv);
    if (argc == 3 && std::strcmp(argv[1], "drag") == 0) return drag(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "clipboard") == 0) return clipboard();
    if (argc == 3 && std::strcmp(argv[1], "clipboard-text") == 0) return clipboard_text(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "read-clipboard") == 0) return read_clipboard();
    std::fprintf(stderr,
                 "usage: desktop_peer drag FILE | clipboard | clipboard-text TEXT | "
                 "read-clipboard | services\n");
    return 2;
}
