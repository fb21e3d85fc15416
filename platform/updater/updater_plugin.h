#pragma once
// The updater plugin: "plugin:updater|check" and "plugin:updater|download_and_install". An
// update found by a check is kept under a resource id until it is installed; the download's
// progress reaches the web UI as "updater-download" events ({event: "Started", contentLength},
// {event: "Progress", chunkLength}, {event: "Finished"}).

#include <optional>

#include "platform/plugin.h"
#include "platform/updater/updater.h"

namespace quellmoth::platform::plugins {

constexpr const char *kUpdaterDownloadEvent = "updater-download";

// `fixed`: a configuration in place of the one derived from the context and the running
// install (tests).
Plugin updater_plugin(std::optional<updater::UpdaterConfig> fixed = std::nullopt);

}  // namespace quellmoth::platform::plugins
