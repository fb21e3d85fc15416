// The operating system's facts a page may know: what the page global carries at start, and the
// os plugin's commands, which answer the same facts one at a time. No hostname: the capability
// grants no query of it.
#include <sys/utsname.h>

#include <cstdlib>

#include "platform/plugins/builtin.h"

namespace quellmoth::platform::plugins {
namespace {

// The user's language as a BCP 47 tag ("en-GB" from "en_GB.UTF-8"), or null for C/POSIX.
Json locale() {
    for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *raw = std::getenv(var);
        std::string v = raw ? raw : "";
        if (v.empty() || v == "C" || v == "POSIX") continue;
        v = v.substr(0, v.find('.'));
        v = v.substr(0, v.find('@'));
        for (auto &c : v) c = c == '_' ? '-' : c;
        return v;
    }
    return nullptr;
}

CommandFn fact(const char *key) {
    return [key](App &, Invocation &inv) { inv.responder.resolve(os_facts()[key]); };
}

}  // namespace

Json os_facts() {
    struct utsname u {};
    uname(&u);
    return {{"platform", "linux"}, {"family", "unix"}, {"arch", u.machine},  {"version", u.release},
            {"type", "Linux"},     {"eol", "\n"},      {"exeExtension", ""}, {"locale", locale()}};
}

Plugin os_plugin() {
    Plugin p;
    p.name = "os";
    p.commands = {{"arch", fact("arch")},      {"exe_extension", fact("exeExtension")},
                  {"family", fact("family")},  {"locale", fact("locale")},
                  {"os_type", fact("type")},   {"platform", fact("platform")},
                  {"version", fact("version")}};
    return p;
}

}  // namespace quellmoth::platform::plugins
