#include "context/capability.h"

#include <initializer_list>

namespace quellmoth::context {
namespace {

struct Grant {
    const char *plugin;
    std::initializer_list<const char *> commands;
};

// By plugin, in the order the permission sets list them. A command granted by two sets
// appears twice; one entry would grant the same.
const Grant kGrants[] = {
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
      "supports_multiple_windows", "version", "framework_version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
      "resolve_directory"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
      "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
      "set_title", "set_tooltip", "set_visible"}},
    {"webview",
     {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"activity_name",
      "available_monitors",
      "current_monitor",
      "cursor_position",
      "get_all_windows",
      "inner_position",
      "inner_size",
      "is_always_on_top",
      "is_closable",
      "is_decorated",
      "is_enabled",
      "is_focused",
      "is_fullscreen",
      "is_maximizable",
      "is_maximized",
      "is_minimizable",
      "is_minimized",
      "is_resizable",
      "is_visible",
      "monitor_from_point",
      "outer_position",
      "outer_size",
      "primary_monitor",
      "scale_factor",
      "scene_identifier",
      "theme",
      "title",
      "close",
      "internal_toggle_maximize",
      "minimize",
      "set_focus",
      "set_title",
      "show",
      "start_dragging",
      "start_resize_dragging",
      "toggle_maximize",
      "unminimize"}},
    {"clipboard-manager", {"read_image", "read_text", "write_image", "write_text"}},
    {"fs",
     {"copy_file", "create", "exists", "fstat", "ftruncate", "lstat", "mkdir", "open", "read",
      "read_dir", "read_file", "read_text_file", "read_text_file_lines",
      "read_text_file_lines_next", "remove", "rename", "seek", "stat", "truncate", "unwatch",
      "watch", "write", "write_file", "write_text_file",
      // The read set grants these again.
      "exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
      "read_text_file_lines_next"}},
    {"opener", {"open_url", "reveal_item_in_dir"}},
    {"os", {"arch", "exe_extension", "family", "locale", "os_type", "platform", "version"}},
    {"process", {"exit", "restart", "restart"}},
    {"speech", {"start", "stop"}},
    {"updater",
     {"check", "download", "download_and_install", "install", "check", "download_and_install"}},
};

}  // namespace

platform::Capability main_window_capability() {
    platform::Capability cap;
    cap.identifier = "main-window-capability";
    cap.windows = {"main"};
    cap.local_only = true;
    for (const auto &g : kGrants) {
        for (const char *c : g.commands)
            cap.granted.push_back(platform::plugin_command_name(g.plugin, c));
    }
    cap.opener_urls = {"mailto:*", "tel:*", "http://*", "https://*"};
    return cap;
}

}  // namespace quellmoth::context
