#include "platform/updater/updater.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>

#include "platform/updater/install.h"

namespace quellmoth::platform::updater {

Result<UpdaterConfig> updater_config(const Context &context) {
    using R = Result<UpdaterConfig>;
    UpdaterConfig config;
    const auto settings = context.plugin_settings.find("updater");
    if (settings == context.plugin_settings.end() || !settings->is_object())
        return R::err("the updater is not configured");
    if (const auto e = settings->find("endpoints"); e != settings->end() && e->is_array()) {
        for (const auto &url : *e) {
            if (url.is_string()) config.endpoints.push_back(url.get<std::string>());
        }
    }
    if (const auto k = settings->find("pubkey"); k != settings->end() && k->is_string())
        config.pubkey = k->get<std::string>();
    // Tests and local trials point the feed at a loopback stand-in; packages must still be
    // signed with the build's key.
    if (const char *e = getenv(kEndpointEnvVar); e != nullptr && e[0] != '\0')
        config.endpoints = {e};
    if (config.endpoints.empty() || config.pubkey.empty())
        return R::err("the updater needs endpoints and a pubkey");
    config.current = {context.version, {}};
    auto dir = running_install_dir();
    if (!dir) return R::err(dir.error());
    config.install_dir = *dir;
    config.executable = context.main_binary_name;
    const char *tmp = getenv("TMPDIR");
    config.temp_dir = tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
    return config;
}

Result<std::optional<UpdateInfo>> check_for_update(const UpdaterConfig &config) {
    using R = Result<std::optional<UpdateInfo>>;
    std::string last_error = "no update endpoint";
    for (const auto &url : config.endpoints) {
        auto body = http_get_text(url);
        if (!body) {
            last_error = body.error();
            continue;
        }
        auto info = parse_feed(*body, config.target);
        if (!info) return R::err(info.error());
        if (compare_versions(info->version, config.current) <= 0)
            return std::optional<UpdateInfo>();
        return std::optional<UpdateInfo>(std::move(*info));
    }
    return R::err(last_error);
}

Status download_and_install(const UpdaterConfig &config, const UpdateInfo &update,
                            const DownloadEvents &events) {
    // Both are checked before a byte is fetched: a bad key or signature is known up front.
    auto key = parse_minisign_key(config.pubkey);
    if (!key) return Status::err(key.error());
    auto sig = parse_minisign_signature(update.signature);
    if (!sig) return Status::err(sig.error());
    std::string dir = config.temp_dir + "/qlm-update-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr)
        return Status::err("cannot create a download folder: " + std::string(strerror(errno)));
    const std::string package = dir + "/package.tar.gz";
    Status s = http_download(update.url, package, events);
    if (s && events.finished) events.finished();
    if (s) s = minisign_verify_file(*key, *sig, package);
    if (s) s = install_package(package, config.install_dir, config.executable, update.version);
    remove_tree(dir);
    return s;
}

}  // namespace quellmoth::platform::updater
