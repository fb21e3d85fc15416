#include "browser/registry.h"

#include <cassert>
#include <unordered_map>

namespace quellmoth::browser {

namespace {

struct Registry {
    std::unordered_map<std::string, NativeBrowser> panes;
    int readers = 0;  // lookups in progress; they may nest
    bool writing = false;
};

Registry &registry() {
    thread_local Registry r;
    return r;
}

struct ReadHold {
    explicit ReadHold(Registry &r) : r_(r) { ++r_.readers; }
    ~ReadHold() { --r_.readers; }
    Registry &r_;
};

struct WriteHold {
    explicit WriteHold(Registry &r) : r_(r) {
        assert(r_.readers == 0 && !r_.writing);
        r_.writing = true;
    }
    ~WriteHold() { r_.writing = false; }
    Registry &r_;
};

}  // namespace

NativeBrowser::~NativeBrowser() {
    if (life) life->closed = true;
    webview.reset();
}

std::string no_browser_text(const std::string &id) {
    return "no native browser " + id;
}

Status with_browser(const std::string &id, const std::function<Status(NativeBrowser &)> &step) {
    Registry &r = registry();
    ReadHold hold(r);
    auto it = r.panes.find(id);
    if (it == r.panes.end()) return Status::err(no_browser_text(id));
    return step(it->second);
}

bool browser_exists(const std::string &id) {
    Registry &r = registry();
    ReadHold hold(r);
    return r.panes.count(id) != 0;
}

std::optional<NativeBrowser> insert_browser(const std::string &id, NativeBrowser browser) {
    Registry &r = registry();
    std::optional<NativeBrowser> old;
    WriteHold hold(r);
    auto it = r.panes.find(id);
    if (it != r.panes.end()) {
        old = std::move(it->second);
        it->second = std::move(browser);
    } else {
        r.panes.emplace(id, std::move(browser));
    }
    return old;
}

std::optional<NativeBrowser> remove_browser(const std::string &id) {
    Registry &r = registry();
    std::optional<NativeBrowser> old;
    WriteHold hold(r);
    auto it = r.panes.find(id);
    if (it == r.panes.end()) return old;
    old = std::move(it->second);
    r.panes.erase(it);
    return old;
}

std::optional<std::string> browser_current_url(const std::string &id) {
    Registry &r = registry();
    if (r.writing) return std::nullopt;
    ReadHold hold(r);
    auto it = r.panes.find(id);
    if (it == r.panes.end() || !it->second.webview) return std::nullopt;
    return it->second.webview->current_url();
}

}  // namespace quellmoth::browser
