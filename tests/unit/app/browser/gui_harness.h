// A real main window for the browser's GUI tests and benchmarks: a GtkWindow whose GtkOverlay
// holds a main WebKitWebView, the panes' real WebKitGTK layer, and calls that pump the GLib main
// loop of this (the UI) thread until their answer comes.
#pragma once

#include "browser/browser.h"
#include "browser/webkit_layer.h"
#include "gtk_host.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quellmoth::browser::testing {

class GuiHarness {
  public:
    GuiHarness(int width = 1280, int height = 720) {
        host_ = std::make_unique<GtkHost>(
            [this](const std::string &, nlohmann::json payload) { events.push_back(payload); },
            [this](const std::string &url) { opened.push_back(url); });
        browser_install(host_.get(), &layer_);
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window), width, height);
        overlay = gtk_overlay_new();
        main_view = webkit_web_view_new();
        gtk_container_add(GTK_CONTAINER(overlay), main_view);
        gtk_container_add(GTK_CONTAINER(window), overlay);
        gtk_widget_show_all(window);
        pump_for(std::chrono::milliseconds(100));
    }

    ~GuiHarness() {
        for (const std::string &id : created_) call("browser_destroy", {{"id", id}});
        host_->shut_down();
        gtk_widget_destroy(window);
        pump_for(std::chrono::milliseconds(50));
    }

    // Runs a command and pumps the loop until it answers (at most 40 s).
    BrowserReply call(const char *name, nlohmann::json args) {
        if (std::string(name) == "browser_create") created_.push_back(args.value("id", ""));
        std::optional<BrowserReply> got;
        browser_command(name, args, main_view, [&got](BrowserReply r) {
            // Replies may come from the deadline thread: hand them to the loop.
            auto *copy = new BrowserReply(std::move(r));
            auto *slot = &got;
            g_main_context_invoke_full(
                nullptr, G_PRIORITY_DEFAULT,
                [](gpointer d) -> gboolean {
                    auto *pair =
                        static_cast<std::pair<std::optional<BrowserReply> *, BrowserReply *> *>(d);
                    *pair->first = std::move(*pair->second);
                    delete pair->second;
                    delete pair;
                    return G_SOURCE_REMOVE;
                },
                new std::pair<std::optional<BrowserReply> *, BrowserReply *>(slot, copy), nullptr);
        });
        pump_until([&] { return got.has_value(); }, std::chrono::seconds(40));
        return got ? *got : BrowserReply{false, "no reply"};
    }

    // The page's answer of a browser_eval, parsed.
    nlohmann::json eval(const std::string &id, const std::string &expr) {
        BrowserReply r = call("browser_eval", {{"id", id}, {"expr", expr}});
        if (!r.ok) return nlohmann::json{{"command_error", r.value}};
        return nlohmann::json::parse(r.value.get<std::string>());
    }

    bool pump_until(const std::function<bool()> &done, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            g_main_context_iteration(nullptr, FALSE) || (g_usleep(1000), true);
        }
        return true;
    }

    void pump_for(std::chrono::milliseconds d) {
        pump_until([] { return false; }, d);
    }

    // Waits for an event that matches and returns it.
    std::optional<nlohmann::json> wait_event(
        const std::function<bool(const nlohmann::json &)> &match,
        std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        size_t seen = 0;
        std::optional<nlohmann::json> found;
        pump_until(
            [&] {
                for (; seen < events.size(); ++seen) {
                    if (match(events[seen])) {
                        found = events[seen];
                        return true;
                    }
                }
                return false;
            },
            limit);
        return found;
    }

    std::optional<nlohmann::json> wait_load(const std::string &id, bool done, uint64_t nav) {
        return wait_event([&](const nlohmann::json &e) {
            return e["kind"] == "load" && e["id"] == id && e["done"] == done && e["nav"] == nav;
        });
    }

    // The events of one kind for one pane, in order.
    std::vector<nlohmann::json> of(const std::string &id, const std::string &kind) const {
        std::vector<nlohmann::json> out;
        for (const auto &e : events)
            if (e.value("id", "") == id && e["kind"] == kind) out.push_back(e);
        return out;
    }

    // The pane widgets over the main view, newest last.
    std::vector<GtkWidget *> panes() const {
        std::vector<GtkWidget *> out;
        GList *children = gtk_container_get_children(GTK_CONTAINER(overlay));
        for (GList *l = children; l; l = l->next)
            if (l->data != main_view && WEBKIT_IS_WEB_VIEW(l->data))
                out.push_back(GTK_WIDGET(l->data));
        g_list_free(children);
        return out;
    }

    WebKitLayer &layer() { return layer_; }

    GtkWidget *window = nullptr;
    GtkWidget *overlay = nullptr;
    GtkWidget *main_view = nullptr;
    std::vector<nlohmann::json> events;
    std::vector<std::string> opened;

  private:
    std::unique_ptr<GtkHost> host_;
    WebKitLayer layer_;
    std::vector<std::string> created_;
};

}  // namespace quellmoth::browser::testing
