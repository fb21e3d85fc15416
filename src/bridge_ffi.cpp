#include "src/bridge_ffi.h"

#include <unistd.h>

#include <climits>

#include "base/utf8.h"
#include "bridge/main.h"

namespace quellmoth {

std::string bridge_argv0() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof path) return "quellmoth";
    std::string s(path, static_cast<size_t>(n));
    if (!utf8_valid(s)) return "quellmoth";
    return s;
}

int run_bridge(const std::vector<std::string> &forwarded, char **in_place) {
    // Own every string for the duration of the call; an argument holding a NUL cannot be a C
    // string, so it goes in as "" and keeps its position.
    std::vector<std::string> strings;
    strings.reserve(forwarded.size() + 1);
    strings.push_back(bridge_argv0());
    for (const auto &arg : forwarded) {
        strings.push_back(arg.find('\0') == std::string::npos ? arg : std::string());
    }
    std::vector<char *> argv;
    argv.reserve(strings.size() + 1);
    for (auto &s : strings) argv.push_back(s.data());
    for (size_t i = 0; in_place && i < forwarded.size(); ++i) {
        if (forwarded[i].find('\0') == std::string::npos) argv[i + 1] = in_place[i];
    }
    argv.push_back(nullptr);
    return bridge_main(static_cast<int>(strings.size()), argv.data());
}

}  // namespace quellmoth
