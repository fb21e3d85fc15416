#include "platform/gtk/notifications.h"

#include <gio/gio.h>

#include <memory>

#include "platform/gtk/trace.h"
#include "platform/log.h"

namespace quellmoth::platform::gtk {
namespace {

constexpr const char *kTarget = "quellmoth_platform";

struct Notifications {
    std::function<bool(WebKitWebView *)> is_app_page;
    std::string app_name;
};

gboolean on_permission(WebKitWebView *view, WebKitPermissionRequest *request, gpointer data) {
    if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return FALSE;  // WebKit denies
    auto &n = *static_cast<Notifications *>(data);
    if (n.is_app_page(view)) {
        webkit_permission_request_allow(request);
        trace("notification-permission granted");
    } else {
        webkit_permission_request_deny(request);
        trace("notification-permission denied");
    }
    return TRUE;
}

struct Show {
    std::string app_name, title, body;
};

void on_notified(GObject *source, GAsyncResult *result, gpointer data) {
    std::unique_ptr<Show> p(static_cast<Show *>(data));
    GError *error = nullptr;
    GVariant *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply) {
        g_variant_unref(reply);
        trace("notification-shown " + p->title);
        return;
    }
    log_info(kTarget, "No desktop notification service answered (" +
                          std::string(error ? error->message : "no reply") +
                          "); notification skipped");
    trace("notification-skipped " + p->title);
    if (error) g_error_free(error);
}

void on_bus(GObject *, GAsyncResult *result, gpointer data) {
    std::unique_ptr<Show> s(static_cast<Show *>(data));
    GError *error = nullptr;
    GDBusConnection *bus = g_bus_get_finish(result, &error);
    if (!bus) {
        log_info(kTarget, "No session bus for desktop notifications (" +
                              std::string(error ? error->message : "unknown") +
                              "); notification skipped");
        trace("notification-skipped " + s->title);
        if (error) g_error_free(error);
        return;
    }
    GVariantBuilder actions, hints;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    // Built before the call, whose arguments release `s`.
    GVariant *params = g_variant_new("(susssasa{sv}i)", s->app_name.c_str(), 0u, "",
                                     s->title.c_str(), s->body.c_str(), &actions, &hints, -1);
    g_dbus_connection_call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                           "org.freedesktop.Notifications", "Notify", params, G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_notified, s.release());
    g_object_unref(bus);
}

gboolean on_show(WebKitWebView *view, WebKitNotification *notification, gpointer data) {
    auto &n = *static_cast<Notifications *>(data);
    if (!n.is_app_page(view)) return TRUE;  // shown for nobody else
    const char *title = webkit_notification_get_title(notification);
    const char *body = webkit_notification_get_body(notification);
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus,
              new Show{n.app_name, title ? title : "", body ? body : ""});
    return TRUE;
}

}  // namespace

void install_notifications(WebKitWebView *view, std::function<bool(WebKitWebView *)> is_app_page,
                           std::string app_name) {
    auto *n = new Notifications{std::move(is_app_page), std::move(app_name)};
    g_object_set_data_full(G_OBJECT(view), "quellmoth-notifications", n,
                           [](gpointer d) { delete static_cast<Notifications *>(d); });
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission), n);
    g_signal_connect(view, "show-notification", G_CALLBACK(on_show), n);
}

void grant_notifications(WebKitWebContext *context, const char *origin) {
    g_signal_connect_data(
        context, "initialize-notification-permissions",
        G_CALLBACK(+[](WebKitWebContext *ctx, gpointer data) {
            WebKitSecurityOrigin *o =
                webkit_security_origin_new_for_uri(static_cast<const char *>(data));
            GList *allowed = g_list_append(nullptr, o);
            webkit_web_context_initialize_notification_permissions(ctx, allowed, nullptr);
            g_list_free(allowed);
            webkit_security_origin_unref(o);
        }),
        g_strdup(origin), [](gpointer data, GClosure *) { g_free(data); }, G_CONNECT_DEFAULT);
}

}  // namespace quellmoth::platform::gtk
