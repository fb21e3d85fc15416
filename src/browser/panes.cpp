#include "browser/panes.h"

#include "base/url_scheme.h"
#include "browser/events.h"
#include "browser/frame.h"
#include "browser/msg.h"
#include "browser/pending_evals.h"
#include "browser/registry.h"

#include <unordered_map>

namespace quellmoth::browser {

namespace {

void emit(nlohmann::json payload) {
    host().emit(kBrowserEvent, std::move(payload));
}

// Destinations of a pane's downloads, per download: two downloads of one URL keep their own.
using DownloadTargets = std::unordered_map<uint64_t, std::string>;

PaneHandlers make_handlers(const std::string &id, const std::shared_ptr<uint64_t> &nav,
                           const std::shared_ptr<PaneLife> &life) {
    PaneHandlers h;
    h.navigation = [](const std::string &url) { return allow_browser_navigation(url); };

    auto started_nav = std::make_shared<uint64_t>(0);
    h.page_load = [id, nav, life, started_nav](LoadPhase phase, const std::string &url,
                                               const std::optional<DocumentResponse> &response) {
        if (life->closed) return;
        if (phase == LoadPhase::started) {
            *started_nav = *nav;
            fail_pending_evals(id, kNavigatedAway);
            emit(load_event(id, false, *started_nav, url, response));
        } else if (*nav == *started_nav) {
            emit(load_event(id, true, *started_nav, url, response));
        }
    };

    h.title_changed = [id, life](const std::string &title) {
        if (life->closed) return;
        if (auto url = browser_current_url(id)) emit(title_event(id, title, *url));
    };

    h.ipc = [id, life](std::string text) {
        if (life->closed) return;
        handle_browser_ipc(id, std::move(text));
    };

    h.new_window = [id, life](const std::string &url, bool has_size) {
        if (!is_http_url(url)) return false;
        if (has_size) return true;
        if (!life->closed) emit(new_tab_event(id, url));
        return false;
    };

    auto targets = std::make_shared<DownloadTargets>();
    h.download_started = [targets](uint64_t download, const std::string &,
                                   const std::string &path) { (*targets)[download] = path; };
    h.download_completed = [targets](uint64_t download, const std::string &url,
                                     const std::optional<std::string> &path, bool success) {
        std::optional<std::string> recorded;
        auto it = targets->find(download);
        if (it != targets->end()) {
            recorded = std::move(it->second);
            targets->erase(it);
        }
        emit(download_event(url, path ? path : recorded, success));
    };
    return h;
}

}  // namespace

Status create_browser(void *calling_view, const std::string &id, const std::string &url,
                      const Bounds &bounds, bool visible) {
    if (browser_exists(id)) return {};
    const std::string first = is_http_url(url) ? url : kBlankPage;
    std::optional<std::filesystem::path> data = host().app_data_dir();
    if (!data) return Status::err("unknown path");

    NativeBrowser record;
    record.nav = std::make_shared<uint64_t>(0);
    record.life = std::make_shared<PaneLife>();
    PaneSetup setup{*data / "browser", first, id, applied_rect(bounds), visible, calling_view};
    auto made = layer().create(setup, make_handlers(id, record.nav, record.life));
    if (!made) return Status::err(made.error());
    record.webview = std::move(made).value();
    // Released here, after the registry is no longer being changed; never happens, since
    // creation found no pane under the id and UI-thread tasks run one at a time.
    std::optional<NativeBrowser> replaced = insert_browser(id, std::move(record));
    return {};
}

Status browser_destroy_task(const std::string &id) {
    fail_pending_evals(id, kBrowserClosed);
    std::optional<NativeBrowser> removed = remove_browser(id);
    removed.reset();
    return {};
}

Status place_browser(const std::string &id, const Bounds &bounds, bool visible) {
    return with_browser(id, [&](NativeBrowser &b) -> Status {
        if (Status s = b.webview->set_bounds(applied_rect(bounds)); !s) return s;
        return b.webview->set_visible(visible);
    });
}

Status navigate_browser(const std::string &id, const std::string &url, uint64_t nav) {
    return with_browser(id, [&](NativeBrowser &b) -> Status {
        const uint64_t previous = *b.nav;
        *b.nav = nav;
        Status s = b.webview->navigate(url);
        if (!s) *b.nav = previous;
        return s;
    });
}

Status history_go_in_browser(const std::string &id, const std::string &script) {
    return with_browser(id, [&](NativeBrowser &b) { return b.webview->run_script(script); });
}

Status reload_browser(const std::string &id) {
    return with_browser(id, [](NativeBrowser &b) { return b.webview->reload(); });
}

Status open_browser_devtools(const std::string &id) {
    return with_browser(id, [](NativeBrowser &b) -> Status {
        b.webview->open_devtools();
        return {};
    });
}

Status eval_in_browser(const std::string &id, const std::string &script,
                       const std::optional<std::string> &prelude) {
    return with_browser(id, [&](NativeBrowser &b) -> Status {
        if (prelude) (void)b.webview->run_script(*prelude);
        return b.webview->run_script(script);
    });
}

Status capture_browser(const std::string &id, const CaptureRequest &request,
                       Sender<Captured> reply) {
    return with_browser(id, [&](NativeBrowser &b) -> Status {
        b.webview->capture(request, std::move(reply));
        return {};
    });
}

Status cookies_in_browser(const std::string &id, const CookieRequest &request,
                          Sender<CookieOutcome> reply) {
    return with_browser(id, [&](NativeBrowser &b) -> Status {
        switch (request.op) {
            case CookieOp::get:
                b.webview->get_cookies(request.urls, std::move(reply));
                break;
            case CookieOp::set:
                b.webview->set_cookies(request.cookies, std::move(reply));
                break;
            case CookieOp::remove:
                b.webview->delete_cookies(request.filter, std::move(reply));
                break;
        }
        return {};
    });
}

void handle_browser_ipc(const std::string &id, std::string text) {
    std::optional<Msg> msg = parse_msg(text);
    if (!msg) return;
    if (msg->t == "r") {
        if (msg->i) pending_answer(*msg->i, id, std::move(text));
        return;
    }
    if (msg->t != "nav") return;
    // The page's message can overtake the web view's own note of the new address; the URL is
    // read once the page has settled.
    (void)with_browser(id, [&](NativeBrowser &b) -> Status {
        b.webview->after_page_settles([id, life = b.life] {
            if (life->closed) return;
            if (auto url = browser_current_url(id)) emit(url_event(id, *url));
        });
        return {};
    });
}

bool allow_browser_navigation(const std::string &url) {
    const std::string scheme = url_scheme(url);
    if (scheme == "http" || scheme == "https" || scheme == "blob" || scheme == "data" ||
        scheme == "about")
        return true;
    if (scheme == "tel" || scheme == "mailto") host().open_external(url);
    return false;
}

}  // namespace quellmoth::browser
