#include "browser/webkit_layer.h"

#include "base/url_scheme.h"
#include "browser/scripts.h"
#include "browser/webkit_cookies.h"
#include "platform/downloads.h"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>

namespace quellmoth::browser {

namespace {

// The page message channel: a frozen window.ipc whose postMessage hands one text to the pane.
constexpr const char *kIpcHandler = "quellmothPane";
constexpr const char *kIpcScript =
    "(function(){var w=window.webkit;var h=w&&w.messageHandlers&&w.messageHandlers.quellmothPane;"
    "if(!h)return;var o=Object.freeze({postMessage:function(m){h.postMessage(m)}});"
    "Object.defineProperty(window,'ipc',{value:o,writable:false,configurable:false});})();";

// WebKitGTK creates the new view of window.open before the page's window features can be read,
// so the page tells them first, through a channel of its own.
constexpr const char *kOpenHandler = "quellmothOpen";
constexpr const char *kOpenScript =
    "(function(){var w=window.webkit;var h=w&&w.messageHandlers&&w.messageHandlers.quellmothOpen;"
    "if(!h)return;var o=window.open;window.open=function(u,n,f){try{var a='about:blank';"
    "if(u!==undefined&&u!==null&&String(u)!=='')a=new URL(String(u),document.baseURI).href;"
    "h.postMessage(JSON.stringify({url:a,features:f===undefined||f===null?'':String(f)}))}"
    "catch(e){}return o.apply(this,arguments)}})();";

constexpr const char *kRectKey = "quellmoth-pane-rect";
constexpr const char *kPositionedKey = "quellmoth-panes-positioned";
constexpr const char *kPaneKey = "quellmoth-pane";
constexpr int kJpegQuality = 80;

std::atomic<uint64_t> next_download{1};

int to_int(double v) {
    const double r = std::round(v);  // halves away from zero
    if (r >= INT_MAX) return INT_MAX;
    if (r <= INT_MIN) return INT_MIN;
    return static_cast<int>(r);
}

gboolean position_pane(GtkOverlay *, GtkWidget *child, GdkRectangle *alloc, gpointer) {
    auto *rect = static_cast<Bounds *>(g_object_get_data(G_OBJECT(child), kRectKey));
    if (!rect) return FALSE;
    alloc->x = to_int(rect->x);
    alloc->y = to_int(rect->y);
    alloc->width = std::max(1, to_int(rect->width));
    alloc->height = std::max(1, to_int(rect->height));
    return TRUE;
}

GtkOverlay *overlay_of(void *calling_view) {
    for (GtkWidget *w = static_cast<GtkWidget *>(calling_view); w; w = gtk_widget_get_parent(w)) {
        if (GTK_IS_OVERLAY(w)) return GTK_OVERLAY(w);
    }
    return nullptr;
}

// Does a window.open feature text ask for a size?
bool features_have_size(const std::string &features) {
    gchar **parts = g_strsplit_set(features.c_str(), ",; ", -1);
    bool sized = false;
    for (gchar **p = parts; *p; ++p) {
        gchar *eq = strchr(*p, '=');
        std::string key = eq ? std::string(*p, eq - *p) : std::string(*p);
        gchar *lower = g_ascii_strdown(key.c_str(), -1);
        if (!strcmp(lower, "width") || !strcmp(lower, "height") || !strcmp(lower, "innerwidth") ||
            !strcmp(lower, "innerheight"))
            sized = true;
        g_free(lower);
    }
    g_strfreev(parts);
    return sized;
}

Status check_uri(const std::string &url) {
    GError *error = nullptr;
    if (g_uri_is_valid(url.c_str(), G_URI_FLAGS_PARSE_RELAXED, &error)) return {};
    std::string text = webview_error_text(error);
    g_error_free(error);
    return Status::err(std::move(text));
}

struct DownloadState {
    uint64_t key;
    std::shared_ptr<PaneHandlers> handlers;
    std::string url;
    std::string path;
    bool failed = false;
};

gboolean on_decide_destination(WebKitDownload *download, gchar *suggested, gpointer data) {
    auto *state = static_cast<DownloadState *>(data);
    state->path = platform::reserve_download_path(suggested);
    webkit_download_set_allow_overwrite(download, TRUE);  // the reserved empty file
    gchar *uri = g_filename_to_uri(state->path.c_str(), nullptr, nullptr);
    webkit_download_set_destination(download, uri ? uri : state->path.c_str());
    g_free(uri);
    state->handlers->download_started(state->key, state->url, state->path);
    return TRUE;
}

void on_download_failed(WebKitDownload *, GError *, gpointer data) {
    static_cast<DownloadState *>(data)->failed = true;
}

void on_download_finished(WebKitDownload *download, gpointer data) {
    auto *state = static_cast<DownloadState *>(data);
    std::optional<std::string> path;
    if (!state->failed) {
        const gchar *dest = webkit_download_get_destination(download);
        gchar *file = dest ? g_filename_from_uri(dest, nullptr, nullptr) : nullptr;
        path = file ? std::string(file) : state->path;
        g_free(file);
    } else if (!state->path.empty()) {
        struct stat st;
        if (stat(state->path.c_str(), &st) == 0 && st.st_size == 0) unlink(state->path.c_str());
    }
    state->handlers->download_completed(state->key, state->url, path, !state->failed);
}

class WebKitPane;

void on_download_started(WebKitWebContext *, WebKitDownload *download, gpointer);

}  // namespace

std::string webview_error_text(const GError *error) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", error ? static_cast<unsigned>(error->code) : 0u);
    std::string message = error && error->message ? error->message : "";
    while (!message.empty() && strchr(" \t\n\v\f\r", message.back())) message.pop_back();
    return std::string("WebView2 error: ") + code + " \"" + message + "\"";
}

namespace {

class WebKitPane : public PaneView {
  public:
    WebKitPane(GtkOverlay *overlay, WebKitWebView *view, WebKitUserContentManager *content,
               PaneHandlers handlers, const Bounds &rect)
        : overlay_(GTK_OVERLAY(g_object_ref(overlay))),
          view_(view),
          content_(content),
          handlers_(std::make_shared<PaneHandlers>(std::move(handlers))),
          rect_(rect) {
        g_object_ref_sink(view_);
        g_object_set_data(G_OBJECT(view_), kRectKey, &rect_);
        g_object_set_data(G_OBJECT(view_), kPaneKey, this);
    }

    ~WebKitPane() override {
        // Nothing of this pane may report once it is closed.
        g_signal_handlers_disconnect_by_data(view_, this);
        g_signal_handlers_disconnect_by_data(content_, this);
        g_signal_handlers_disconnect_by_data(webkit_web_view_get_inspector(view_), this);
        g_object_set_data(G_OBJECT(view_), kRectKey, nullptr);
        g_object_set_data(G_OBJECT(view_), kPaneKey, nullptr);
        webkit_user_content_manager_unregister_script_message_handler(content_, kIpcHandler);
        webkit_user_content_manager_unregister_script_message_handler(content_, kOpenHandler);
        webkit_web_view_try_close(view_);
        gtk_widget_destroy(GTK_WIDGET(view_));
        g_object_unref(view_);
        g_object_unref(content_);
        g_object_unref(overlay_);
    }

    void connect() {
        g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
        g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
        g_signal_connect(view_, "notify::title", G_CALLBACK(on_title), this);
        g_signal_connect(content_, "script-message-received::quellmothPane", G_CALLBACK(on_ipc),
                         this);
        g_signal_connect(content_, "script-message-received::quellmothOpen",
                         G_CALLBACK(on_open_report), this);
        g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
        g_signal_connect(view_, "permission-request", G_CALLBACK(on_permission), this);
        g_signal_connect(view_, "scroll-event", G_CALLBACK(on_scroll), this);
        g_signal_connect(view_, "key-press-event", G_CALLBACK(on_key), this);
        // The developer tools open in a window of their own: docked, the panes would cover them.
        g_signal_connect(webkit_web_view_get_inspector(view_), "attach", G_CALLBACK(on_attach),
                         this);
        webkit_user_content_manager_register_script_message_handler(content_, kIpcHandler);
        webkit_user_content_manager_register_script_message_handler(content_, kOpenHandler);
    }

    std::shared_ptr<PaneHandlers> handlers() const { return handlers_; }
    WebKitWebView *view() const { return view_; }

    Status set_bounds(const Bounds &rect) override {
        rect_ = rect;
        gtk_widget_queue_resize(GTK_WIDGET(view_));
        gtk_widget_queue_resize(GTK_WIDGET(overlay_));
        return {};
    }

    Status set_visible(bool visible) override {
        gtk_widget_set_visible(GTK_WIDGET(view_), visible);
        return {};
    }

    Status reload() override {
        webkit_web_view_reload(view_);
        return {};
    }

    void open_devtools() override {
        webkit_web_inspector_show(webkit_web_view_get_inspector(view_));
    }

    Status navigate(const std::string &url) override {
        if (Status s = check_uri(url); !s) return s;
        webkit_web_view_load_uri(view_, url.c_str());
        return {};
    }

    Status run_script(const std::string &script) override {
        webkit_web_view_evaluate_javascript(view_, script.data(),
                                            static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
        return {};
    }

    std::optional<std::string> current_url() override {
        const gchar *uri = webkit_web_view_get_uri(view_);
        return std::string(uri ? uri : "");
    }

    void capture(const CaptureRequest &request, Sender<Captured> reply) override {
        // CSS pixels of the page to pixels of the image WebKit draws.
        const double density =
            gtk_widget_get_scale_factor(GTK_WIDGET(view_)) * webkit_web_view_get_zoom_level(view_);
        auto *job = new CaptureJob{request, density, std::move(reply)};
        webkit_web_view_get_snapshot(view_,
                                     request.full_document ? WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT
                                                           : WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                     WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, on_snapshot, job);
    }

    void get_cookies(const std::vector<std::string> &urls, Sender<CookieOutcome> reply) override {
        read_cookies(cookie_manager(), urls, std::move(reply));
    }

    void set_cookies(const std::vector<Cookie> &cookies, Sender<CookieOutcome> reply) override {
        write_cookies(cookie_manager(), cookies, std::move(reply));
    }

    void delete_cookies(const CookieFilter &filter, Sender<CookieOutcome> reply) override {
        remove_cookies(cookie_manager(), filter, std::move(reply));
    }

    void after_page_settles(std::function<void()> then) override {
        auto *job = new std::function<void()>(std::move(then));
        webkit_web_view_evaluate_javascript(view_, "void 0", -1, nullptr, nullptr, nullptr,
                                            on_settled, job);
    }

  private:
    struct CaptureJob {
        CaptureRequest request;
        double density;
        Sender<Captured> reply;
    };

    // The panes' context, never the application's own: the view was made in it.
    WebKitCookieManager *cookie_manager() const {
        return webkit_website_data_manager_get_cookie_manager(
            webkit_web_view_get_website_data_manager(view_));
    }

    static void on_settled(GObject *object, GAsyncResult *result, gpointer data) {
        auto *then = static_cast<std::function<void()> *>(data);
        JSCValue *value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, nullptr);
        if (value) g_object_unref(value);
        (*then)();
        delete then;
    }

    // The clip's part of the drawn image at the clip's scale; the whole image without a clip.
    // Null with the reason on failure.
    static GdkPixbuf *cut(cairo_surface_t *surface, const CaptureJob &job, std::string *error) {
        *error = "the captured image could not be converted";
        const int w = cairo_image_surface_get_width(surface);
        const int h = cairo_image_surface_get_height(surface);
        if (!job.request.clip) return gdk_pixbuf_get_from_surface(surface, 0, 0, w, h);
        const Clip &c = *job.request.clip;
        const double d = job.density;
        const int left = std::clamp(to_int(c.x * d), 0, w);
        const int top = std::clamp(to_int(c.y * d), 0, h);
        const int right = std::clamp(to_int((c.x + c.width) * d), 0, w);
        const int bottom = std::clamp(to_int((c.y + c.height) * d), 0, h);
        if (right <= left || bottom <= top) {
            *error = "the screenshot clip lies outside the page";
            return nullptr;
        }
        GdkPixbuf *part =
            gdk_pixbuf_get_from_surface(surface, left, top, right - left, bottom - top);
        // The image has the clip's size at its scale, whatever the density it was drawn at.
        const int out_w = std::max(1, to_int((right - left) / d * c.scale));
        const int out_h = std::max(1, to_int((bottom - top) / d * c.scale));
        if (!part || (out_w == right - left && out_h == bottom - top)) return part;
        GdkPixbuf *scaled = gdk_pixbuf_scale_simple(part, out_w, out_h, GDK_INTERP_BILINEAR);
        g_object_unref(part);
        return scaled;
    }

    static Captured encode(cairo_surface_t *surface, const CaptureJob &job) {
        const ImageFormat format = job.request.format;
        std::string cut_error;
        GdkPixbuf *pixbuf = cut(surface, job, &cut_error);
        if (!pixbuf) return Captured{false, cut_error};
        gchar *buffer = nullptr;
        gsize size = 0;
        GError *error = nullptr;
        // A light PNG compression: a capture is sent at once, not stored.
        const std::string quality = std::to_string(kJpegQuality);
        const bool saved = format == ImageFormat::png
                               ? gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &error,
                                                           "compression", "1", nullptr)
                               : gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", &error,
                                                           "quality", quality.c_str(), nullptr);
        g_object_unref(pixbuf);
        if (!saved) {
            Captured failed{false, error ? error->message : ""};
            if (error) g_error_free(error);
            return failed;
        }
        Captured out{true, std::string(buffer, size)};
        g_free(buffer);
        if (out.data.empty()) return Captured{false, "snapshot stream is empty"};
        return out;
    }

    static void on_snapshot(GObject *object, GAsyncResult *result, gpointer data) {
        auto *job = static_cast<CaptureJob *>(data);
        GError *error = nullptr;
        cairo_surface_t *surface =
            webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(object), result, &error);
        if (!surface) {
            std::string text = error && error->message ? error->message : "";
            while (!text.empty() && strchr(" \t\n\v\f\r", text.back())) text.pop_back();
            job->reply.send(Captured{false, text});
            if (error) g_error_free(error);
        } else {
            job->reply.send(encode(surface, *job));
            cairo_surface_destroy(surface);
        }
        delete job;
    }

    static gboolean on_decide_policy(WebKitWebView *, WebKitPolicyDecision *decision,
                                     WebKitPolicyDecisionType type, gpointer data) {
        auto *self = static_cast<WebKitPane *>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            WebKitNavigationAction *action =
                webkit_navigation_policy_decision_get_navigation_action(
                    WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            WebKitURIRequest *request = webkit_navigation_action_get_request(action);
            const gchar *uri = webkit_uri_request_get_uri(request);
            const gchar *method = webkit_uri_request_get_http_method(request);
            self->asked_ = {uri ? uri : "", method ? method : "GET"};
            if (self->handlers_->navigation(uri ? uri : "")) {
                webkit_policy_decision_use(decision);
            } else {
                webkit_policy_decision_ignore(decision);
            }
            return TRUE;
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            auto *response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            WebKitURIResponse *response =
                webkit_response_policy_decision_get_response(response_decision);
            SoupMessageHeaders *headers = webkit_uri_response_get_http_headers(response);
            const char *disposition =
                headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
            const bool attachment =
                disposition && g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
            // WebKit drops what it cannot show unless it is told to download it.
            if (webkit_response_policy_decision_is_main_frame_main_resource(response_decision) &&
                (attachment ||
                 !webkit_response_policy_decision_is_mime_type_supported(response_decision))) {
                webkit_policy_decision_download(decision);
                return TRUE;
            }
        }
        return FALSE;
    }

    static void on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
        auto *self = static_cast<WebKitPane *>(data);
        const gchar *uri = webkit_web_view_get_uri(view);
        switch (event) {
            case WEBKIT_LOAD_STARTED:
                self->committed_ = false;
                self->titled_ = false;
                break;
            case WEBKIT_LOAD_COMMITTED:
                // The new document begins: the start of a page load.
                self->committed_ = true;
                self->response_ = self->document_response();
                self->handlers_->page_load(LoadPhase::started, uri ? uri : "", self->response_);
                break;
            case WEBKIT_LOAD_FINISHED:
                // A load that never committed (refused before its page, or turned into a
                // download) has no start to finish; its error page, if any, is a load of its own.
                if (self->committed_)
                    self->handlers_->page_load(LoadPhase::finished, uri ? uri : "",
                                               self->response_);
                self->committed_ = false;
                break;
            default:
                break;
        }
    }

    // The committed document's response; none for one that no server sent.
    std::optional<DocumentResponse> document_response() const {
        WebKitWebResource *main = webkit_web_view_get_main_resource(view_);
        WebKitURIResponse *response = main ? webkit_web_resource_get_response(main) : nullptr;
        const guint status = response ? webkit_uri_response_get_status_code(response) : 0;
        const gchar *uri = response ? webkit_uri_response_get_uri(response) : nullptr;
        if (!status || !uri || !is_http_url(uri)) return std::nullopt;
        DocumentResponse out;
        out.status = status;
        const char *phrase = soup_status_get_phrase(status);
        out.status_text = phrase ? phrase : "";
        const gchar *mime = webkit_uri_response_get_mime_type(response);
        out.mime_type = mime ? mime : "";
        if (SoupMessageHeaders *headers = webkit_uri_response_get_http_headers(response)) {
            soup_message_headers_foreach(
                headers,
                [](const char *name, const char *value, gpointer list) {
                    static_cast<decltype(out.headers) *>(list)->emplace_back(name, value);
                },
                &out.headers);
        }
        // The method of the navigation that asked for this address; a redirect's end was
        // fetched anew with GET.
        if (asked_.first == uri) out.method = asked_.second;
        return out;
    }

    static void on_title(WebKitWebView *view, GParamSpec *, gpointer data) {
        auto *self = static_cast<WebKitPane *>(data);
        const gchar *title = webkit_web_view_get_title(view);
        if (!title) return;
        // Each new load first clears the title; reported, that empty title would blink in the
        // tab before the page's own. Only a page that had a title and then dropped it says so.
        if (!*title && !self->titled_) return;
        self->titled_ = *title != '\0';
        self->handlers_->title_changed(title);
    }

    static void on_ipc(WebKitUserContentManager *, WebKitJavascriptResult *result, gpointer data) {
        auto *self = static_cast<WebKitPane *>(data);
        JSCValue *value = webkit_javascript_result_get_js_value(result);
        if (!jsc_value_is_string(value)) return;  // only texts are page messages
        gchar *text = jsc_value_to_string(value);
        std::string message(text ? text : "");
        g_free(text);
        self->handlers_->ipc(std::move(message));
    }

    static void on_open_report(WebKitUserContentManager *, WebKitJavascriptResult *result,
                               gpointer data) {
        auto *self = static_cast<WebKitPane *>(data);
        JSCValue *value = webkit_javascript_result_get_js_value(result);
        if (!jsc_value_is_string(value)) return;
        gchar *text = jsc_value_to_string(value);
        nlohmann::json report = nlohmann::json::parse(text ? text : "", nullptr, false);
        g_free(text);
        if (!report.is_object() || !report["url"].is_string() || !report["features"].is_string())
            return;
        self->open_url_ = report["url"].get<std::string>();
        self->open_sized_ = features_have_size(report["features"].get<std::string>());
    }

    static GtkWidget *on_create(WebKitWebView *view, WebKitNavigationAction *action,
                                gpointer data) {
        auto *self = static_cast<WebKitPane *>(data);
        const gchar *uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const std::string url = uri ? uri : "";
        // Features count only for the window.open call that this creation answers.
        const bool sized = self->open_url_ && *self->open_url_ == url && self->open_sized_;
        self->open_url_.reset();
        if (!self->handlers_->new_window(url, sized)) return nullptr;
        return make_popup(view);
    }

    static void on_popup_ready(WebKitWebView *popup, gpointer) {
        GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        GdkRectangle geometry = {0, 0, 0, 0};
        webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(popup),
                                              &geometry);
        gtk_window_set_default_size(GTK_WINDOW(window), geometry.width > 0 ? geometry.width : 800,
                                    geometry.height > 0 ? geometry.height : 600);
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(popup));
        gtk_widget_show_all(window);
    }

    static void on_popup_close(WebKitWebView *popup, gpointer) {
        GtkWidget *top = gtk_widget_get_toplevel(GTK_WIDGET(popup));
        gtk_widget_destroy(GTK_IS_WINDOW(top) ? top : GTK_WIDGET(popup));
    }

    // A popup window of the web view's own: not a pane, not reported.
    static GtkWidget *make_popup(WebKitWebView *related) {
        GtkWidget *popup = webkit_web_view_new_with_related_view(related);
        g_signal_connect(popup, "ready-to-show", G_CALLBACK(on_popup_ready), nullptr);
        g_signal_connect(popup, "close", G_CALLBACK(on_popup_close), nullptr);
        return popup;
    }

    static gboolean on_permission(WebKitWebView *, WebKitPermissionRequest *request, gpointer) {
        if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
            webkit_permission_request_allow(request);
            return TRUE;
        }
        return FALSE;
    }

    static gboolean on_attach(WebKitWebInspector *, gpointer) { return TRUE; }

    // Zoom control as users know it: Ctrl with the wheel, Ctrl with plus, minus and 0.
    static void zoom(WebKitWebView *view, int step) {
        double level = webkit_web_view_get_zoom_level(view);
        level = step == 0 ? 1.0 : level * (step > 0 ? 1.1 : 1 / 1.1);
        webkit_web_view_set_zoom_level(view, std::clamp(level, 0.25, 5.0));
    }

    static gboolean on_scroll(GtkWidget *widget, GdkEventScroll *event, gpointer) {
        if (!(event->state & GDK_CONTROL_MASK)) return FALSE;
        double dy = 0;
        if (event->direction == GDK_SCROLL_UP) dy = -1;
        if (event->direction == GDK_SCROLL_DOWN) dy = 1;
        if (event->direction == GDK_SCROLL_SMOOTH)
            gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent *>(event), nullptr, &dy);
        if (dy != 0) zoom(WEBKIT_WEB_VIEW(widget), dy < 0 ? 1 : -1);
        return TRUE;
    }

    static gboolean on_key(GtkWidget *widget, GdkEventKey *event, gpointer) {
        if (!(event->state & GDK_CONTROL_MASK)) return FALSE;
        switch (event->keyval) {
            case GDK_KEY_plus:
            case GDK_KEY_equal:
            case GDK_KEY_KP_Add:
                zoom(WEBKIT_WEB_VIEW(widget), 1);
                return TRUE;
            case GDK_KEY_minus:
            case GDK_KEY_KP_Subtract:
                zoom(WEBKIT_WEB_VIEW(widget), -1);
                return TRUE;
            case GDK_KEY_0:
            case GDK_KEY_KP_0:
                zoom(WEBKIT_WEB_VIEW(widget), 0);
                return TRUE;
            default:
                return FALSE;
        }
    }

    GtkOverlay *overlay_;
    WebKitWebView *view_;
    WebKitUserContentManager *content_;
    std::shared_ptr<PaneHandlers> handlers_;
    Bounds rect_;
    bool committed_ = false;
    std::optional<DocumentResponse> response_;
    std::pair<std::string, std::string> asked_;  // the last navigation's address and method
    bool titled_ = false;  // the page of the current load has reported a title
    std::optional<std::string> open_url_;
    bool open_sized_ = false;
};

void on_download_started(WebKitWebContext *, WebKitDownload *download, gpointer) {
    WebKitWebView *view = webkit_download_get_web_view(download);
    auto *pane =
        view ? static_cast<WebKitPane *>(g_object_get_data(G_OBJECT(view), kPaneKey)) : nullptr;
    if (!pane) return;
    auto *state = new DownloadState{next_download.fetch_add(1), pane->handlers(), "", "", false};
    const gchar *uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    state->url = uri ? uri : "";
    // The state lives as long as the download, whatever happens to its pane meanwhile.
    g_object_set_data_full(G_OBJECT(download), "quellmoth-download", state,
                           [](gpointer p) { delete static_cast<DownloadState *>(p); });
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), state);
    g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), state);
    g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), state);
}

WebKitWebContext *make_context(const std::filesystem::path &folder) {
    g_mkdir_with_parents(folder.c_str(), 0700);
    const std::string cache = (folder / "cache").string();
    WebKitWebsiteDataManager *data = webkit_website_data_manager_new(
        "base-data-directory", folder.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext *context = webkit_web_context_new_with_website_data_manager(data);
    // Cookies are kept in memory unless given a file.
    const std::string cookies = (folder / "cookies.sqlite").string();
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(data), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    g_object_unref(data);
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
    return context;
}

WebKitUserContentManager *make_content_manager() {
    WebKitUserContentManager *content = webkit_user_content_manager_new();
    const struct {
        const char *source;
        WebKitUserContentInjectedFrames frames;
    } scripts[] = {
        {kIpcScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME},
        {NAV_REPORT_SCRIPT.data(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME},
        {kOpenScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES},
    };
    for (const auto &s : scripts) {
        WebKitUserScript *script = webkit_user_script_new(
            s.source, s.frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }
    return content;
}

}  // namespace

WebKitLayer::~WebKitLayer() {
    if (context_) g_object_unref(context_);
}

Result<std::unique_ptr<PaneView>> WebKitLayer::create(const PaneSetup &setup,
                                                      PaneHandlers handlers) {
    if (!context_) context_ = make_context(setup.data_dir);
    if (!setup.calling_view || !GTK_IS_WIDGET(setup.calling_view))
        return Result<std::unique_ptr<PaneView>>::err("the underlying handle is not available");
    GtkOverlay *overlay = overlay_of(setup.calling_view);
    if (!overlay)
        return Result<std::unique_ptr<PaneView>>::err("the window handle kind is not supported");
    if (Status s = check_uri(setup.url); !s)
        return Result<std::unique_ptr<PaneView>>::err(s.error());

    if (!g_object_get_data(G_OBJECT(overlay), kPositionedKey)) {
        g_signal_connect(overlay, "get-child-position", G_CALLBACK(position_pane), nullptr);
        g_object_set_data(G_OBJECT(overlay), kPositionedKey, GINT_TO_POINTER(1));
    }

    WebKitSettings *settings = webkit_settings_new_with_settings(
        "enable-developer-extras", TRUE, "enable-javascript", TRUE,
        "media-playback-requires-user-gesture", FALSE, "enable-back-forward-navigation-gestures",
        FALSE, nullptr);
    WebKitUserContentManager *content = make_content_manager();
    auto *view =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "settings",
                                     settings, "user-content-manager", content, nullptr));
    g_object_unref(settings);

    auto pane =
        std::make_unique<WebKitPane>(overlay, view, content, std::move(handlers), setup.rect);
    pane->connect();
    gtk_overlay_add_overlay(overlay, GTK_WIDGET(view));
    gtk_widget_set_visible(GTK_WIDGET(view), setup.visible);
    // Loading starts only now, so that the first page is filtered, scripted and reported too.
    webkit_web_view_load_uri(view, setup.url.c_str());
    return std::unique_ptr<PaneView>(std::move(pane));
}

}  // namespace quellmoth::browser
