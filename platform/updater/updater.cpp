#include "platform/updater/updater.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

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

namespace {

// A file of ours without a name in `dir`: whoever else may write to the folder cannot put
// another file in its place between the signature check and the unpacking, since both read
// this very file through its descriptor. -1 with errno when none could be made.
int unnamed_file(const std::string &dir) {
    const int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
    // A file system without unnamed files: made under a fresh name and unlinked at once.
    std::string path = dir + "/qlm-update-XXXXXX";
    const int named = mkostemp(path.data(), O_CLOEXEC);
    if (named >= 0) unlink(path.c_str());
    return named;
}

}  // namespace

Status download_and_install(const UpdaterConfig &config, const UpdateInfo &update,
                            const DownloadEvents &events) {
    // Both are checked before a byte is fetched: a bad key or signature is known up front.
    auto key = parse_minisign_key(config.pubkey);
    if (!key) return Status::err(key.error());
    auto sig = parse_minisign_signature(update.signature);
    if (!sig) return Status::err(sig.error());
    const int package = unnamed_file(config.temp_dir);
    if (package < 0)
        return Status::err("cannot create a download file: " + std::string(strerror(errno)));
    Status s = http_download(update.url, package, events);
    if (s && events.finished) events.finished();
    if (s) s = minisign_verify_fd(*key, *sig, package);
    if (s) s = install_package(package, config.install_dir, config.executable, update.version);
    close(package);
    return s;
}

}  // namespace quellmoth::platform::updater
