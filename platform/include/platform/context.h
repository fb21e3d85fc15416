#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets.h"

namespace quellmoth::platform {

// One window of the configuration, created by the framework at start.
struct WindowConfig {
    std::string label;
    std::string url;  // an application asset ("index.html") or an absolute URL
    std::string title;
    double width = 800;  // logical pixels
    double height = 600;
    bool center = false;
    bool visible = true;
    bool decorations = true;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool focus = true;
    bool focusable = true;
    bool shadow = true;
    bool drag_drop_enabled = true;
    bool allow_link_preview = true;
    bool general_autofill_enabled = true;
    bool create = true;
    bool fullscreen = false;
    bool maximized = false;
    bool transparent = false;
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;
    bool skip_taskbar = false;
    bool hidden_title = false;
    bool accept_first_mouse = false;
    bool incognito = false;
    bool zoom_hotkeys_enabled = false;
    bool browser_extensions_enabled = false;
    bool javascript_disabled = false;
    bool disable_input_accessory_view = false;
    bool use_https_scheme = false;
};

struct SemVer {
    uint64_t major = 0, minor = 0, patch = 0;
    std::string text() const;
};

// A version as an update feed may name it: a SemVer with pre-release identifiers.
struct Version {
    SemVer core;
    std::string pre;  // "rc.1"; empty for a release
    std::string text() const;
};

// "1.2.3", "v1.2.3", "1.2.3-rc.1", "1.2.3+build" (build metadata is ignored); nullopt for
// anything else.
std::optional<Version> parse_version(std::string_view text);
// Semantic-version precedence: negative, zero or positive.
int compare_versions(const Version &a, const Version &b);

struct Icon {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom, 8 bits per channel
};

// What the pages of a window may call of the plugins' commands. Granted commands go by their
// IPC names ("plugin:fs|read_file"); a name may be listed more than once.
struct Capability {
    std::string identifier;
    std::vector<std::string> windows;  // window labels
    bool local_only = true;            // only the application's own pages
    std::vector<std::string> granted;
    // The opener's URL scope: patterns of the form "scheme:*" or "scheme://*".
    std::vector<std::string> opener_urls;
};

// The application context: everything fixed when the program was built.
struct Context {
    std::string product_name;
    std::string main_binary_name;
    std::string identifier;
    std::string package_name;
    SemVer version;
    std::string description;
    std::vector<std::string> authors;
    std::vector<WindowConfig> windows;
    std::string dev_server_url;
    std::string web_ui_dir;
    std::vector<std::string> bundle_icons;
    nlohmann::ordered_json plugin_settings = nlohmann::ordered_json::object();
    Capability capability;
    Icon default_window_icon;
    std::shared_ptr<const AssetProvider> assets;
};

}  // namespace quellmoth::platform
