#include "platform/plugins/deep_link.h"

#include "base/url_scheme.h"

namespace quellmoth::platform::plugins {

std::optional<std::string> DeepLinks::take_args(const std::vector<std::string> &args) {
    if (args.size() != 2) return std::nullopt;
    const auto scheme = parse_url_scheme(args[1]);
    if (!scheme) return std::nullopt;
    for (const auto &s : schemes_) {
        if (s == *scheme) {
            std::lock_guard lock(mu_);
            current_ = args[1];
            return args[1];
        }
    }
    return std::nullopt;
}

std::optional<std::string> DeepLinks::current() const {
    std::lock_guard lock(mu_);
    return current_;
}

Plugin deep_link_plugin(std::vector<std::string> start_args) {
    Plugin p;
    p.name = "deep-link";
    p.setup = [start_args = std::move(start_args)](App &app) {
        std::vector<std::string> schemes;
        const auto &settings = app.context().plugin_settings;
        if (auto it = settings.find("deep-link"); it != settings.end() && it->contains("desktop")) {
            const auto &desktop = (*it)["desktop"];
            if (desktop.contains("schemes") && desktop["schemes"].is_array()) {
                for (const auto &s : desktop["schemes"]) {
                    if (s.is_string()) schemes.push_back(s.get<std::string>());
                }
            }
        }
        app.manage(std::make_shared<DeepLinks>(std::move(schemes)));
        deep_link_forward(app, start_args);
        return Status{};
    };
    return p;
}

void deep_link_forward(App &app, const std::vector<std::string> &args) {
    auto *links = app.try_state<DeepLinks>();
    if (!links) return;
    if (auto link = links->take_args(args)) app.emit(kDeepLinkEvent, Json::array({*link}));
}

}  // namespace quellmoth::platform::plugins
