#include "context/config.h"

#include "context/capability.h"

#include <pthread.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace quellmoth::context {
namespace {

constexpr size_t kContextStack = 8 * 1024 * 1024;

// The public half of the key update packages are signed with (minisign, Ed25519).
constexpr const char *kUpdaterPubkey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNjg4NDU0MzUyNjZFQUQ0MgpSV1JDclc0bU5WU0VhQz"
    "dLTF"
    "M4UlJzTTZTQThjYVZmcTBrclNlYno0RVBmUjU5NFozSTdJcFR0bAo=";
constexpr const char *kUpdaterEndpoint = "https://releases.quellmoth.com/latest/latest.json";

bool all_digits(const std::string &s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return !(s.size() > 1 && s[0] == '0');
}

}  // namespace

platform::SemVer parse_semver(const std::string &text) {
    const auto a = text.find('.');
    const auto b = a == std::string::npos ? a : text.find('.', a + 1);
    if (b == std::string::npos) throw std::invalid_argument("unexpected end of input");
    const std::string parts[] = {text.substr(0, a), text.substr(a + 1, b - a - 1),
                                 text.substr(b + 1)};
    for (const auto &p : parts) {
        if (!all_digits(p)) throw std::invalid_argument("unexpected character in version");
    }
    return {std::stoull(parts[0]), std::stoull(parts[1]), std::stoull(parts[2])};
}

std::string parse_url(const std::string &text) {
    const auto colon = text.find("://");
    if (colon == std::string::npos || colon == 0)
        throw std::invalid_argument("relative URL without a base");
    for (size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) {
            throw std::invalid_argument("invalid scheme");
        }
    }
    if (colon + 3 >= text.size() || text[colon + 3] == '/')
        throw std::invalid_argument("empty host");
    return text;
}

platform::Icon default_window_icon() {
    // The logo: a filled moth-wing circle in the brand violet on a transparent ground.
    platform::Icon icon{32, 32, std::vector<uint8_t>(32 * 32 * 4, 0)};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double dx = x - 15.5, dy = y - 15.5;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r > 15.0) continue;
            uint8_t *p = &icon.rgba[static_cast<size_t>(y * 32 + x) * 4];
            const bool ring = r > 11.0;
            p[0] = ring ? 0x6d : 0xf4;
            p[1] = ring ? 0x28 : 0xee;
            p[2] = ring ? 0xd9 : 0xff;
            p[3] = 0xff;
        }
    }
    return icon;
}

platform::Context build_context(const WebAssetTable &assets) {
    platform::Context c;
    c.product_name = "quellmoth";
    c.main_binary_name = "quellmoth";
    c.identifier = kIdentifier;

    platform::WindowConfig main;
    main.label = "main";
    main.url = "index.html";
    main.title = "Quellmoth";
    main.width = 1200;
    main.height = 900;
    main.center = true;
    main.visible = false;
    main.decorations = false;
    main.use_https_scheme = false;
    c.windows.push_back(main);

    c.dev_server_url = parse_url("http://localhost:3001/");
    c.web_ui_dir = "../out";
    c.bundle_icons = {"icons/32x32.png",
                      "icons/64x64.png",
                      "icons/128x128.png",
                      "icons/128x128@2x.png",
                      "icons/icon.png",
                      "icons/icon.ico",
                      "icons/icon.icns",
                      "icons/Square30x30Logo.png",
                      "icons/Square44x44Logo.png",
                      "icons/Square71x71Logo.png",
                      "icons/Square89x89Logo.png",
                      "icons/Square107x107Logo.png",
                      "icons/Square142x142Logo.png",
                      "icons/Square150x150Logo.png",
                      "icons/Square284x284Logo.png",
                      "icons/Square310x310Logo.png",
                      "icons/StoreLogo.png"};

    c.plugin_settings = nlohmann::ordered_json::object();
    c.plugin_settings["deep-link"] = {{"desktop", {{"schemes", {kDeepLinkScheme}}}}};
    c.plugin_settings["fs"] = {{"requireLiteralLeadingDot", false}};
    c.plugin_settings["updater"] = {{"endpoints", {kUpdaterEndpoint}}, {"pubkey", kUpdaterPubkey}};
    c.capability = main_window_capability();

    c.assets = std::make_shared<EmbeddedAssets>(assets);
    c.package_name = "quellmoth";
    c.version = parse_semver("0.9.63");
    c.description = "Quellmoth desktop app";
    c.authors = {"The Quellmoth team"};
    c.default_window_icon = default_window_icon();
    return c;
}

platform::Context build_context_thread(const WebAssetTable &assets) {
    struct Job {
        const WebAssetTable *assets;
        platform::Context result;
        std::string failure;
    } job{&assets, {}, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kContextStack);
    pthread_t thread;
    const int rc = pthread_create(
        &thread, &attr,
        [](void *p) -> void * {
            auto *j = static_cast<Job *>(p);
            pthread_setname_np(pthread_self(), "build_context");
            try {
                j->result = build_context(*j->assets);
            } catch (const std::exception &e) {
                j->failure = e.what();
                if (j->failure.empty()) j->failure = "unknown error";
            } catch (...) {
                j->failure = "unknown error";
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
        std::abort();
    }
    pthread_join(thread, nullptr);
    if (!job.failure.empty()) {
        std::fprintf(stderr,
                     "the generated application context fell over during its creation: %s\n",
                     job.failure.c_str());
        std::fflush(stderr);
        std::_Exit(101);
    }
    return std::move(job.result);
}

}  // namespace quellmoth::context
