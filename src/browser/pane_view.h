// The web-view layer under the browser panes: what the pane logic asks of a pane's web view,
// and what a web view reports back through the pane's handlers. All of it runs on the UI thread.
#pragma once

#include "base/one_shot.h"
#include "browser/bounds.h"
#include "browser/cookie_jar.h"
#include "platform/result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quellmoth::browser {

using platform::Result;
using platform::Status;

enum class ImageFormat : uint8_t { png = 0, jpeg = 1 };

// A part of the page, in CSS pixels, and the factor the image of it is drawn at.
struct Clip {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double scale = 1;
};

struct CaptureRequest {
    ImageFormat format = ImageFormat::png;
    // The whole document rather than what the pane shows; a clip is then in the document's
    // coordinates, else in the viewport's.
    bool full_document = false;
    std::optional<Clip> clip;
};

// A capture's outcome: the encoded image, or the capture's error text.
struct Captured {
    bool ok = false;
    std::string data;  // image bytes when ok, else the error text
};

enum class LoadPhase { started, finished };

// The answer the server gave for a document the pane shows, as the page has it; none for a
// document that came from no server (about:blank, an error page).
struct DocumentResponse {
    std::string method = "GET";
    unsigned status = 0;
    std::string status_text;
    std::string mime_type;
    std::vector<std::pair<std::string, std::string>> headers;
};

// What a pane's web view reports. Set once at creation; the web view never calls a handler
// after it has been closed.
struct PaneHandlers {
    // A navigation is about to start: true lets it go on.
    std::function<bool(const std::string &url)> navigation;
    // A new document began to load (started) and its navigation ended (finished); response is
    // the document's, given with both phases.
    std::function<void(LoadPhase phase, const std::string &url,
                       const std::optional<DocumentResponse> &response)>
        page_load;
    std::function<void(const std::string &title)> title_changed;
    // A text posted through window.ipc.postMessage.
    std::function<void(std::string text)> ipc;
    // The page asked for a new window: true opens it as a popup of the web view's own.
    std::function<bool(const std::string &url, bool has_size)> new_window;
    // A download began, identified by a number unique in the process; path is its destination.
    std::function<void(uint64_t download, const std::string &url, const std::string &path)>
        download_started;
    // A download ended; path is reported only when it completed.
    std::function<void(uint64_t download, const std::string &url,
                       const std::optional<std::string> &path, bool success)>
        download_completed;
};

class PaneView {
  public:
    virtual ~PaneView() = default;  // closes the web view

    // The applied rectangle, in logical pixels of the parent window.
    virtual Status set_bounds(const Bounds &rect) = 0;
    virtual Status set_visible(bool visible) = 0;
    virtual Status reload() = 0;
    virtual void open_devtools() = 0;
    virtual Status navigate(const std::string &url) = 0;
    // Starts a script in the top document; its completion is not waited for.
    virtual Status run_script(const std::string &script) = 0;
    virtual std::optional<std::string> current_url() = 0;
    // Starts a capture of what the pane shows; the outcome goes to reply (dropping it unsent
    // tells the waiting command that the capture was dropped).
    virtual void capture(const CaptureRequest &request, Sender<Captured> reply) = 0;
    // The pane's own cookie store, the one its page sees (never the application's): every
    // cookie, or those sent to any of urls; the cookies written; those a filter names removed.
    virtual void get_cookies(const std::vector<std::string> &urls, Sender<CookieOutcome> reply) = 0;
    virtual void set_cookies(const std::vector<Cookie> &cookies, Sender<CookieOutcome> reply) = 0;
    virtual void delete_cookies(const CookieFilter &filter, Sender<CookieOutcome> reply) = 0;
    // Runs then once everything the page has sent before now has been taken in, so that the
    // address the web view reports is up to date.
    virtual void after_page_settles(std::function<void()> then) = 0;
};

struct PaneSetup {
    std::filesystem::path data_dir;  // the shared profile's folder, used by the first creation
    std::string url;                 // already http(s) or about:blank
    std::string id;
    Bounds rect;  // the applied rectangle
    bool visible = false;
    void *calling_view = nullptr;  // the web view whose page asked for the pane
};

class WebViewLayer {
  public:
    virtual ~WebViewLayer() = default;
    // Builds the pane's web view with its handlers and scripts, then starts loading setup.url.
    virtual Result<std::unique_ptr<PaneView>> create(const PaneSetup &setup,
                                                     PaneHandlers handlers) = 0;
};

}  // namespace quellmoth::browser
