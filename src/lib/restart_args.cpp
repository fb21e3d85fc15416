#include "src/lib/restart_args.h"

#include <cctype>

#include "context/config.h"

namespace quellmoth::lib {
namespace {

bool starts_with_ci(const std::string &s, const std::string &prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool is_one_time_link(const std::string &arg) {
    const std::string deep = std::string(context::kDeepLinkScheme) + "://";
    if (starts_with_ci(arg, deep)) {
        return arg.find("/auth/login?") != std::string::npos ||
               arg.find("/auth/verify?") != std::string::npos;
    }
    return starts_with_ci(arg, "https://") && arg.find("auth?token=") != std::string::npos;
}

std::vector<std::string> restart_args(const std::vector<std::string> &args) {
    std::vector<std::string> out;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0 && is_one_time_link(args[i])) {
            if (!out.empty() && out.size() > 1 && out.back() == "-m") out.pop_back();
            continue;
        }
        out.push_back(args[i]);
    }
    return out;
}

}  // namespace quellmoth::lib
