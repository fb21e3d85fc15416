#include "platform/updater/feed.h"

#include <sys/utsname.h>

namespace quellmoth::platform::updater {
namespace {

std::string string_member(const nlohmann::json &obj, const char *key) {
    const auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string current_target() {
    utsname u{};
    const std::string arch = uname(&u) == 0 ? u.machine : "unknown";
    return "linux-" + arch;
}

Result<UpdateInfo> parse_feed(std::string_view body, std::string_view target) {
    using R = Result<UpdateInfo>;
    nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return R::err("the update feed is not a JSON object");
    UpdateInfo info;
    const std::string version = string_member(doc, "version");
    const auto parsed = parse_version(version);
    if (!parsed) return R::err("the update feed's version \"" + version + "\" is not a version");
    info.version = *parsed;
    info.notes = string_member(doc, "notes");
    info.pub_date = string_member(doc, "pub_date");
    const auto platforms = doc.find("platforms");
    if (platforms == doc.end() || !platforms->is_object())
        return R::err("the update feed has no platforms");
    const auto entry = platforms->find(std::string(target));
    if (entry == platforms->end() || !entry->is_object())
        return R::err("the update feed has no package for " + std::string(target));
    info.url = string_member(*entry, "url");
    info.signature = string_member(*entry, "signature");
    if (info.url.empty() || info.signature.empty())
        return R::err("the update feed's entry for " + std::string(target) +
                      " needs a url and a signature");
    info.raw = std::move(doc);
    return info;
}

}  // namespace quellmoth::platform::updater
