// The main view's own downloads: files the application saves (exports, images) reach the
// downloads folder, and their end is told to the page.
#include "platform/gtk/page_downloads.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/downloads.h"
#include "platform/gtk/trace.h"

namespace quellmoth::platform::gtk {
namespace {

using Finished = std::function<void(const PageDownload &)>;

struct Watch {
    WebKitWebView *view;
    Finished finished;
};

struct State {
    std::shared_ptr<Watch> watch;
    std::string url;
    std::string path;
    bool failed = false;
};

gboolean on_decide_destination(WebKitDownload *download, gchar *suggested, gpointer data) {
    auto *state = static_cast<State *>(data);
    state->path = reserve_download_path(suggested);
    webkit_download_set_allow_overwrite(download, TRUE);  // the reserved empty file
    gchar *uri = g_filename_to_uri(state->path.c_str(), nullptr, nullptr);
    webkit_download_set_destination(download, uri ? uri : state->path.c_str());
    g_free(uri);
    trace("download-destination " + state->path);
    return TRUE;
}

void on_failed(WebKitDownload *, GError *, gpointer data) {
    static_cast<State *>(data)->failed = true;
}

// WebKit emits "finished" after "failed" as well.
void on_finished(WebKitDownload *, gpointer data) {
    auto *state = static_cast<State *>(data);
    PageDownload done{state->url, std::nullopt};
    if (!state->failed) {
        done.path = state->path;
    } else if (!state->path.empty()) {
        // The reserved name goes again when nothing was written to it.
        struct stat st {};
        if (stat(state->path.c_str(), &st) == 0 && st.st_size == 0) unlink(state->path.c_str());
    }
    trace(std::string("download-") + (state->failed ? "failed " : "done ") + state->url);
    state->watch->finished(done);
}

void on_started(WebKitWebContext *, WebKitDownload *download, gpointer data) {
    auto watch = *static_cast<std::shared_ptr<Watch> *>(data);
    if (webkit_download_get_web_view(download) != watch->view) return;
    auto *state = new State{watch, "", "", false};
    const gchar *uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    state->url = uri ? uri : "";
    // The state lives as long as the download.
    g_object_set_data_full(G_OBJECT(download), "quellmoth-page-download", state,
                           [](gpointer p) { delete static_cast<State *>(p); });
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), state);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), state);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), state);
}

}  // namespace

void install_page_downloads(WebKitWebView *view, Finished finished) {
    auto *watch =
        new std::shared_ptr<Watch>(std::make_shared<Watch>(Watch{view, std::move(finished)}));
    g_signal_connect_data(
        webkit_web_view_get_context(view), "download-started", G_CALLBACK(on_started), watch,
        [](gpointer p, GClosure *) { delete static_cast<std::shared_ptr<Watch> *>(p); },
        GConnectFlags(0));
}

}  // namespace quellmoth::platform::gtk
