/* The chat bench's page in a WebKitGTK 4.1 window of the application's size, as the desktop
 * application draws it: loads the page, runs one of its bench functions and prints the JSON the
 * function resolves to on standard output, then quits. Bounded: gives up after 300 s.
 *   chat_webkit URI FUNCTION-BODY */
#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

static const char *body;
static int status = 1;

static void on_done(GObject *view, GAsyncResult *result, gpointer data) {
    (void)data;
    GError *error = NULL;
    JSCValue *value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                            result, &error);
    if (!value) {
        fprintf(stderr, "chat_webkit: %s\n", error->message);
        g_error_free(error);
    } else {
        char *text = jsc_value_to_string(value);
        printf("%s\n", text);
        g_free(text);
        g_object_unref(value);
        status = 0;
    }
    gtk_main_quit();
}

static void on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
    (void)data;
    if (event != WEBKIT_LOAD_FINISHED) return;
    webkit_web_view_call_async_javascript_function(view, body, -1, NULL, NULL, NULL, NULL, on_done,
                                                   NULL);
}

static gboolean on_timeout(gpointer data) {
    (void)data;
    fprintf(stderr, "chat_webkit: no answer within 300 s\n");
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

int main(int argc, char **argv) {
    gtk_init(&argc, &argv);
    if (argc != 3) {
        fprintf(stderr, "usage: %s URI FUNCTION-BODY\n", argv[0]);
        return 2;
    }
    body = argv[2];
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 900);
    GtkWidget *view = webkit_web_view_new();
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    g_timeout_add_seconds(300, on_timeout, NULL);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_main();
    return status;
}
