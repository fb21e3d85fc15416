#pragma once
// The update check and the download-verify-install sequence, without the IPC around them.

#include <optional>
#include <string>
#include <vector>

#include "platform/context.h"
#include "platform/updater/download.h"
#include "platform/updater/feed.h"
#include "platform/updater/minisign.h"

namespace quellmoth::platform::updater {

struct UpdaterConfig {
    std::vector<std::string> endpoints;  // tried in order until one answers
    std::string pubkey;                  // minisign public key (file text or its base64)
    Version current;
    std::string target = current_target();
    std::string install_dir;  // the folder an update replaces
    std::string executable;   // the file a package must carry
    std::string temp_dir;     // where the package is downloaded
};

// Replaces the configured feed address when set.
constexpr const char *kEndpointEnvVar = "QUELLMOTH_UPDATER_ENDPOINT";

// The configuration's "updater" settings ({endpoints, pubkey}) and the running install.
Result<UpdaterConfig> updater_config(const Context &context);

// The feed's update when its version is newer than the running one, else nullopt.
Result<std::optional<UpdateInfo>> check_for_update(const UpdaterConfig &config);

// Downloads the package, verifies its signature against the configured key and only then
// installs it. Nothing of the install changes unless every step before succeeded.
Status download_and_install(const UpdaterConfig &config, const UpdateInfo &update,
                            const DownloadEvents &events);

}  // namespace quellmoth::platform::updater
