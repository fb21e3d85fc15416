// The GTK 3 + WebKitGTK 4.1 backend: the event loop, windows with their web views, the
// application's URI scheme and the IPC message handler.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/app.h"
#include "platform/core/test_hooks.h"
#include "platform/gtk/file_drop.h"
#include "platform/gtk/gtk_window.h"
#include "platform/gtk/notifications.h"
#include "platform/gtk/page_downloads.h"
#include "platform/gtk/script_dialogs.h"
#include "platform/gtk/trace.h"
#include "platform/log.h"
#include "platform/plugins/builtin.h"

extern const char kIpcPageScript[];
extern const char kIpcBridgeScript[];
extern const char kFrameGuardScript[];

namespace quellmoth::platform::gtk {
namespace {

constexpr const char *kTarget = "quellmoth_platform";
// The application's own origin. Not "quellmoth": that is the deep-link scheme.
constexpr const char *kScheme = "qmapp";
constexpr const char *kOrigin = "qmapp://localhost";
constexpr const char *kIpcWorld = "quellmoth-ipc";
constexpr const char *kIpcHandler = "quellmothIpc";
// The app's pages frame only web addresses (previews), never a document of their own origin:
// qmapp:, blob: and data: frames are refused, and so are plugin documents (object, embed).
// Inline frames (srcdoc) are not fetched; the frame guard deals with those.
constexpr const char *kContentSecurityPolicy = "frame-src http: https:; object-src 'none'";
// The app's own saves: object URLs its top document made.
constexpr const char *kAppBlobPrefix = "blob:qmapp://localhost/";
// The inspector ("Inspect Element") belongs to development builds only.
#ifdef QUELLMOTH_DEVELOPER_EXTRAS
constexpr gboolean kDeveloperExtras = TRUE;
#else
constexpr gboolean kDeveloperExtras = FALSE;
#endif

bool is_app_address(const char *uri) {
    const std::string prefix = std::string(kOrigin) + "/";
    return uri && std::strncmp(uri, prefix.c_str(), prefix.size()) == 0;
}

bool is_app_blob(const char *uri) {
    return uri && std::strncmp(uri, kAppBlobPrefix, std::strlen(kAppBlobPrefix)) == 0;
}

bool is_web_address(const char *uri) {
    return uri && (std::strncmp(uri, "http://", 7) == 0 || std::strncmp(uri, "https://", 8) == 0);
}

// Documents a frame may hold without a fetch: their content comes from the page itself.
bool is_inline_document(const char *uri) {
    return uri && (std::strcmp(uri, "about:blank") == 0 || std::strcmp(uri, "about:srcdoc") == 0);
}

// The asset's bytes handed to GLib as they are: a script chunk is hundreds of KiB, and a copy
// of it on the UI thread for every request was pure waste.
GBytes *bytes_of(Bytes data) {
    auto *owned = new Bytes(std::move(data));
    return g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<Bytes *>(p); }, owned);
}

// The request's path as the page asked for it, before any decoding.
std::string request_path(WebKitURISchemeRequest *request) {
    const char *path = webkit_uri_scheme_request_get_path(request);
    return path ? path : "/";
}

}  // namespace

class GtkApp : public App {
  public:
    GtkApp(Builder builder, Context context, RunEventCallback on_event)
        : App(std::move(builder), std::move(context), std::move(on_event)),
          ui_thread_(std::this_thread::get_id()) {
        const std::string fixture = test_hook(TestHook::webui_dir);
        if (!fixture.empty()) {
            // Test hook, not a feature: GUI tests point the main view at a folder of fixture
            // pages; it also enables the page report endpoint below.
            test_assets_ = std::make_shared<DirectoryAssets>(fixture);
        }
        web_context_ = make_web_context();
    }

    ~GtkApp() override {
        if (web_context_) g_object_unref(web_context_);
    }

    int run_loop() {
        g_unix_signal_add(SIGTERM, on_signal, this);
        g_unix_signal_add(SIGINT, on_signal, this);
        g_unix_signal_add(SIGHUP, on_signal, this);
        post([this] {
            trace("loop-ready");
            if (auto s = boot(); !s) {
                std::fprintf(stderr, "error while running the application: %s\n",
                             s.error().c_str());
                std::fflush(stderr);
                std::_Exit(1);
            }
        });
        gtk_main();
        {
            std::lock_guard lock(post_mu_);
            loop_ended_ = true;
        }
        return exit_code_;
    }

  protected:
    Status post_impl(std::function<void()> fn) override {
        std::lock_guard lock(post_mu_);
        if (loop_ended_) return Status::err("the event loop is not running");
        auto *boxed = new std::function<void()>(std::move(fn));
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()> *>(data))();
                return G_SOURCE_REMOVE;
            },
            boxed, [](gpointer data) { delete static_cast<std::function<void()> *>(data); });
        return {};
    }

    bool on_ui_thread_impl() const override { return std::this_thread::get_id() == ui_thread_; }

    Result<std::unique_ptr<Window>> create_window_impl(const WindowConfig &config) override {
        WebKitUserContentManager *ucm = webkit_user_content_manager_new();
        const bool main = config.label == kMainWindow;
        if (main) install_ipc(ucm, config);
        WebKitSettings *settings = webkit_settings_new();
        webkit_settings_set_enable_developer_extras(settings, kDeveloperExtras);
        webkit_settings_set_enable_javascript(settings, !config.javascript_disabled);
        // The setting covers every frame of the view, agents' content included; the app's own
        // page reads and writes the clipboard through the clipboard commands instead.
        webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
        webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
        auto *view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_,
                                                  "user-content-manager", ucm, "settings", settings,
                                                  nullptr));
        g_object_unref(settings);
        g_object_unref(ucm);
        auto window = std::make_unique<GtkWebWindow>(config, view);
        g_signal_connect(window->gtk_window(), "delete-event", G_CALLBACK(on_delete), this);
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
        if (main) {
            main_ = window.get();
            g_signal_connect(view, "decide-policy", G_CALLBACK(on_main_decide_policy), this);
            g_signal_connect(view, "load-changed", G_CALLBACK(on_main_load_changed), this);
            if (config.drag_drop_enabled)
                install_file_drop(*this, GTK_WIDGET(window->native().panes));
            install_notifications(
                view, [](WebKitWebView *v) { return is_app_address(webkit_web_view_get_uri(v)); },
                context().product_name);
            install_script_dialogs(view, window->gtk_window());
            install_page_downloads(view, [this](const PageDownload &d) {
                emit("webview://download",
                     {{"state", d.path ? "done" : "failed"},
                      {"url", d.url},
                      {"path", d.path ? EventPayload(*d.path) : EventPayload(nullptr)}});
            });
            window->on_configure = [this](Size size, Position position) {
                if (size != last_size_) {
                    last_size_ = size;
                    emit("window://resize", {{"width", size.width}, {"height", size.height}});
                }
                if (position != last_position_) {
                    last_position_ = position;
                    emit("window://move", {{"x", position.x}, {"y", position.y}});
                }
            };
        }
        webkit_web_view_load_uri(view, start_url(config.url).c_str());
        trace("window-created " + config.label);
        return std::unique_ptr<Window>(std::move(window));
    }

    void deliver_event_impl(const std::string &window_label, const EmittedEvent &e) override {
        if (window_label != kMainWindow || !main_) return;
        // Events are the app's own: a page of another origin never gets them.
        if (!is_app_address(webkit_web_view_get_uri(main_->web_view()))) return;
        const EventPayload message = {{"event", e.event}, {"payload", e.payload}};
        const std::string script =
            "window.__quellmothDeliver && window.__quellmothDeliver(" +
            Json(message.dump(-1, ' ', false, Json::error_handler_t::replace)).dump() + ")";
        webkit_web_view_evaluate_javascript(main_->web_view(), script.c_str(), -1, kIpcWorld,
                                            nullptr, nullptr, nullptr, nullptr);
    }

    void quit_loop_impl(int code) override {
        exit_code_ = code;
        gtk_main_quit();
    }

    NativeMainWindow native_main_window_impl() override {
        return main_ ? main_->native() : NativeMainWindow{};
    }

  private:
    static std::string start_url(const std::string &url) {
        if (url.find("://") != std::string::npos) return url;
        return std::string(kOrigin) + "/" + (url.empty() || url[0] != '/' ? url : url.substr(1));
    }

    WebKitWebContext *make_web_context() {
        std::string data = paths().app_data_dir() ? *paths().app_data_dir() + "/webview" : "";
        std::string cache = paths().app_cache_dir() ? *paths().app_cache_dir() + "/webview" : "";
        // The web view's local storage holds the session's bearer token, and WebKit creates
        // its folders open to all: they and the application's folders are the user's alone.
        if (auto s = paths().make_app_dirs_private(); !s) log_error(kTarget, s.error());
        for (const auto &dir : {data, cache}) {
            if (dir.empty()) continue;
            if (auto s = make_private_dir(dir); !s) log_error(kTarget, s.error());
        }
        WebKitWebsiteDataManager *manager = webkit_website_data_manager_new(
            "base-data-directory", data.empty() ? nullptr : data.c_str(), "base-cache-directory",
            cache.empty() ? nullptr : cache.c_str(), nullptr);
        WebKitWebContext *ctx = webkit_web_context_new_with_website_data_manager(manager);
        if (!data.empty()) {
            const std::string cookies = data + "/cookies.sqlite";
            webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(ctx),
                                                         cookies.c_str(),
                                                         WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
        }
        g_object_unref(manager);
        webkit_web_context_register_uri_scheme(ctx, kScheme, on_scheme_request, this, nullptr);
        grant_notifications(ctx, kOrigin);
        WebKitSecurityManager *security = webkit_web_context_get_security_manager(ctx);
        webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
        return ctx;
    }

    void install_ipc(WebKitUserContentManager *ucm, const WindowConfig &config) {
        const Json init = {{"os", plugins::os_facts()},
                           {"app",
                            {{"name", context().product_name},
                             {"version", context().version.text()},
                             {"identifier", context().identifier}}},
                           {"window", {{"label", config.label}}}};
        const std::string page = std::string(kIpcPageScript) + "(" + init.dump() + ");";
        WebKitUserScript *page_script =
            webkit_user_script_new(page.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        WebKitUserScript *bridge_script = webkit_user_script_new_for_world(
            kIpcBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kIpcWorld, nullptr, nullptr);
        const std::string guard =
            std::string(kFrameGuardScript) + "(" + Json(kOrigin).dump() + ");";
        WebKitUserScript *guard_script =
            webkit_user_script_new(guard.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(ucm, guard_script);
        webkit_user_content_manager_add_script(ucm, bridge_script);
        webkit_user_content_manager_add_script(ucm, page_script);
        webkit_user_script_unref(guard_script);
        webkit_user_script_unref(page_script);
        webkit_user_script_unref(bridge_script);
        webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kIpcHandler,
                                                                               kIpcWorld);
        g_signal_connect(
            ucm, (std::string("script-message-with-reply-received::") + kIpcHandler).c_str(),
            G_CALLBACK(on_ipc_message), this);
    }

    // The main view shows only the app's own pages. A link or a script sending it elsewhere is
    // refused; web addresses go to the system's browser instead. Its frames may show web
    // addresses (previews): WebKit does not say which frame a navigation is for, so a web
    // address is let through here and refused at its response when it is the view's own
    // document, before anything of it is shown or run.
    static gboolean on_main_decide_policy(WebKitWebView *, WebKitPolicyDecision *decision,
                                          WebKitPolicyDecisionType type, gpointer data) {
        auto *self = static_cast<GtkApp *>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            auto *response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            const char *uri =
                webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
            if (!webkit_response_policy_decision_is_main_frame_main_resource(response) ||
                is_app_address(uri)) {
                return FALSE;
            }
            if (is_app_blob(uri)) {
                // One of the app's saves opened without a file name: a download all the same.
                trace(std::string("download-requested ") + uri);
                webkit_policy_decision_download(decision);
                return TRUE;
            }
            return self->refuse_navigation(decision, uri);
        }
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            return FALSE;
        }
        WebKitNavigationAction *action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char *uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        // The app saves what it made (exports, images) through object URLs with a file name
        // (an anchor's download attribute), which WebKit turns into downloads of that name; one
        // without a name is made a download at its response, never shown in the view.
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            (is_app_address(uri) || is_inline_document(uri) || is_web_address(uri) ||
             is_app_blob(uri))) {
            return FALSE;
        }
        return self->refuse_navigation(decision, uri);
    }

    gboolean refuse_navigation(WebKitPolicyDecision *decision, const char *uri) {
        webkit_policy_decision_ignore(decision);
        const std::string target = uri ? uri : "";
        trace("navigation-refused " + target);
        // Handed to the system's browser once WebKit has its answer: starting a program from
        // inside the policy callback held the view's loads up while it ran.
        if (is_web_address(uri)) {
            (void)post([this, target] {
                if (auto s = open_external(target); !s) {
                    log_error(kTarget, "cannot open " + target + ": " + s.error());
                }
            });
        }
        return TRUE;
    }

    static gboolean on_ipc_message(WebKitUserContentManager *, JSCValue *value,
                                   WebKitScriptMessageReply *reply, gpointer data) {
        auto *self = static_cast<GtkApp *>(data);
        webkit_script_message_reply_ref(reply);
        // The answer is made in the context WebKit gave the message. A context of our own per
        // reply meant a JavaScript VM created and torn down on the UI thread for each call,
        // beside the one WebKit keeps for messages, and WebKit's heap broke within seconds of a
        // page making calls. Both references are dropped on the UI thread, after the reply; a
        // reply the loop outlives is leaked with the process.
        auto *js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
        // The reply may come from any thread; it is handed back to WebKit on the UI thread.
        auto sink = [self, reply, js](CommandResult result) {
            auto answer = [reply, js, result = std::move(result)] {
                if (result.ok()) {
                    const std::string text =
                        result.value().dump(-1, ' ', false, Json::error_handler_t::replace);
                    JSCValue *v = jsc_value_new_string(js, text.c_str());
                    webkit_script_message_reply_return_value(reply, v);
                    g_object_unref(v);
                } else {
                    webkit_script_message_reply_return_error_message(reply, result.error().c_str());
                }
                webkit_script_message_reply_unref(reply);
                g_object_unref(js);
            };
            if (self->on_ui_thread()) {
                answer();
            } else if (!self->post(answer)) {
                // The loop has ended; WebKit is gone with it.
            }
        };
        IpcCall call;
        call.responder = Responder(sink);
        // The sender is known by the channel: only the main view's content manager has the
        // handler, only its top frame's isolated world has the script that posts to it, and
        // that script stops serving its document once a frame of the same origin appears.
        call.window_label = self->main_ ? self->main_->label() : "";
        call.top_frame = true;
        call.app_origin =
            self->main_ && is_app_address(webkit_web_view_get_uri(self->main_->web_view()));
        char *text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
        auto parsed = parse_ipc_message(text ? text : "");
        g_free(text);
        if (!parsed) {
            call.responder.reject(parsed.error());
            return TRUE;
        }
        Json message = std::move(*parsed);
        if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
            call.responder.reject("malformed IPC message");
            return TRUE;
        }
        call.command = message["cmd"].get<std::string>();
        bench_ipc_arrival(call.command);
        call.args = message.contains("args") ? message["args"] : Json::object();
        self->handle_ipc(std::move(call));
        return TRUE;
    }

    static void on_scheme_request(WebKitURISchemeRequest *request, gpointer data) {
        auto *self = static_cast<GtkApp *>(data);
        const std::string path = request_path(request);
        if (self->test_assets_ && path == "/__test/report") {
            self->test_report(request);
            return;
        }
        const AssetProvider *assets =
            self->test_assets_ ? self->test_assets_.get() : self->context().assets.get();
        std::optional<ResolvedAsset> asset;
        if (assets) asset = resolve_asset(*assets, path);
        if (!asset) {
            trace("asset-missing " + path);
            GError *error =
                g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", path.c_str());
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
            return;
        }
        trace("asset " + path + " -> " + asset->key + " " + asset->mime + " " +
              std::to_string(asset->bytes.size()));
        std::string type = asset->mime;
        if (type.rfind("text/", 0) == 0) type += ";charset=utf-8";
        GBytes *bytes = bytes_of(std::move(asset->bytes));
        GInputStream *stream = g_memory_input_stream_new_from_bytes(bytes);
        WebKitURISchemeResponse *response =
            webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
        webkit_uri_scheme_response_set_status(response, 200, "OK");
        webkit_uri_scheme_response_set_content_type(response, type.c_str());
        // fetch() sees only the headers set here, not the content type above.
        SoupMessageHeaders *headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Content-Type", type.c_str());
        soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
        webkit_uri_scheme_response_set_http_headers(response, headers);
        webkit_uri_scheme_request_finish_with_response(request, response);
        g_object_unref(response);
        g_object_unref(stream);
        g_bytes_unref(bytes);
    }

    // Test hook: a fixture page reports a result line by requesting "/__test/report?<text>".
    void test_report(WebKitURISchemeRequest *request) {
        const char *uri = webkit_uri_scheme_request_get_uri(request);
        const char *q = uri ? std::strchr(uri, '?') : nullptr;
        const std::string text = q ? percent_decode(q + 1) : "";
        std::printf("TEST-REPORT %s\n", escape_control(text).c_str());
        std::fflush(stdout);
        GInputStream *stream = g_memory_input_stream_new();
        WebKitURISchemeResponse *response = webkit_uri_scheme_response_new(stream, 0);
        webkit_uri_scheme_response_set_content_type(response, "text/plain");
        SoupMessageHeaders *headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Content-Type", "text/plain");
        webkit_uri_scheme_response_set_http_headers(response, headers);
        webkit_uri_scheme_request_finish_with_response(request, response);
        g_object_unref(response);
        g_object_unref(stream);
    }

    static void on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer) {
        if (event == WEBKIT_LOAD_FINISHED) {
            const char *uri = webkit_web_view_get_uri(view);
            trace(std::string("load-finished ") + (uri ? uri : ""));
        }
    }

    // A new document in the main view: the listeners of the old one are gone.
    static void on_main_load_changed(WebKitWebView *, WebKitLoadEvent event, gpointer data) {
        auto *self = static_cast<GtkApp *>(data);
        if (event == WEBKIT_LOAD_COMMITTED) self->main_document_replaced();
        if (event == WEBKIT_LOAD_FINISHED)
            self->dispatch_run_event({RunEventKind::PageLoaded, kMainWindow, 0});
    }

    static gboolean on_delete(GtkWidget *, GdkEvent *, gpointer data) {
        auto *self = static_cast<GtkApp *>(data);
        if (self->main_) self->window_closed(self->main_->label());
        return TRUE;  // the window goes with the application
    }

    static gboolean on_signal(gpointer data) {
        static_cast<GtkApp *>(data)->exit(0);
        return G_SOURCE_CONTINUE;
    }

    std::thread::id ui_thread_;
    std::mutex post_mu_;
    bool loop_ended_ = false;
    int exit_code_ = 0;
    WebKitWebContext *web_context_ = nullptr;
    GtkWebWindow *main_ = nullptr;
    Size last_size_;
    Position last_position_;
    std::shared_ptr<DirectoryAssets> test_assets_;
};

}  // namespace quellmoth::platform::gtk

namespace quellmoth::platform {

int run(Builder builder, Context context, RunEventCallback on_event) {
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "quellmoth: cannot open the display\n");
        return 1;
    }
    auto *app = new gtk::GtkApp(std::move(builder), std::move(context), std::move(on_event));
    const int code = app->run_loop();
    // The process ends with its loop. Workers may still wait on children or pipes, and WebKit
    // tears down its processes by itself, so nothing is unwound beyond flushing the log.
    if (auto sink = log_sink()) sink->flush();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

}  // namespace quellmoth::platform
