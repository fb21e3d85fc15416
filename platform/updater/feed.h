#pragma once
// The update feed: one static JSON document for every platform, {version, notes, pub_date,
// platforms: {"<os>-<arch>": {url, signature}}}.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/context.h"
#include "platform/result.h"

namespace quellmoth::platform::updater {

struct UpdateInfo {
    Version version;
    std::string notes;
    std::string pub_date;
    std::string url;        // the package
    std::string signature;  // the package's minisign signature (its text, in base64)
    nlohmann::json raw;     // the whole feed document
};

Result<UpdateInfo> parse_feed(std::string_view body, std::string_view target);

// This build's entry in the feed's platforms: "linux-x86_64", "linux-aarch64", ...
std::string current_target();

}  // namespace quellmoth::platform::updater
