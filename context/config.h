#pragma once

#include "context/asset_table.h"
#include "platform/context.h"

namespace quellmoth::context {

inline constexpr const char *kIdentifier = "com.quellmoth.desktop";
inline constexpr const char *kDeepLinkScheme = "quellmoth";

// The application context, built from constants: identity, the main window, build settings,
// icons, plugin settings and the embedded web UI. Reads no file and no environment. Throws
// only on a broken constant (a development URL or version that does not parse).
platform::Context build_context(const WebAssetTable &assets);

// Runs build_context on a thread of its own with an 8 MiB stack and waits for it. A failure
// on that thread writes one line to standard error and ends the process with exit code 101.
platform::Context build_context_thread(const WebAssetTable &assets);

// Parsing of the two textual constants; both throw std::invalid_argument on bad input.
platform::SemVer parse_semver(const std::string &text);
std::string parse_url(const std::string &text);

// The default window icon, 32 by 32 RGBA.
platform::Icon default_window_icon();

}  // namespace quellmoth::context
