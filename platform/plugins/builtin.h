#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/app.h"

namespace quellmoth::platform::plugins {

// What the opener hands to the desktop: an address to its default handler, and files to show
// in the file manager (`done` is called once, from the UI thread).
struct OpenerHooks {
    std::function<Status(const std::string &url)> open_url;
    std::function<void(const std::vector<std::string> &paths, std::function<void(Status)> done)>
        reveal;
};

// Plugins of the framework that the application adds in its fixed order. Their commands reach
// the web UI only through the capability check. The updater is platform/updater's.
// restart: a new run of the executable with the arguments `restart_args` gives; exit: the
// application's exit with the page's code.
Plugin process_plugin(std::function<std::vector<std::string>()> restart_args);
// The operating-system facts ({platform, family, arch, version, type, eol, exeExtension,
// locale}), also handed to the page with its global at start.
Json os_facts();
Plugin os_plugin();
// open_url within the capability's URL scope; reveal_item_in_dir.
Plugin opener_plugin(OpenerHooks hooks);
// stat and read_file of the paths in the drop scope (FsScope, managed by the plugin).
Plugin fs_plugin();
// read_text and read_image (an image resource). Part of the GTK backend.
Plugin clipboard_plugin();

}  // namespace quellmoth::platform::plugins
