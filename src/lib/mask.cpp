#include "src/lib/mask.h"

#include <array>
#include <string_view>

#include "base/debug_text.h"

namespace quellmoth::lib {
namespace {

// "-A" is the bridge agent's short form of "--session-token".
constexpr std::array<std::string_view, 3> kTokenOptions = {"--token", "--session-token", "-A"};

bool is_token_option(std::string_view a) {
    for (auto opt : kTokenOptions) {
        if (a == opt) return true;
    }
    return false;
}

// "--token=T" -> the length of "--token=", "-AT" -> 2, else 0.
size_t inline_token_prefix(std::string_view a) {
    if (a.size() > 2 && a.substr(0, 2) == "-A") return 2;
    for (auto opt : kTokenOptions) {
        if (a.size() > opt.size() && a.substr(0, opt.size()) == opt && a[opt.size()] == '=') {
            return opt.size() + 1;
        }
    }
    return 0;
}

}  // namespace

std::vector<std::string> mask_args(const std::vector<std::string> &args) {
    std::vector<std::string> out;
    out.reserve(args.size());
    bool mask_next = false;
    for (const auto &a : args) {
        if (mask_next) {
            out.emplace_back(kMask);
            mask_next = false;
            continue;
        }
        mask_next = is_token_option(a);
        if (size_t n = inline_token_prefix(a)) {
            out.push_back(a.substr(0, n) + kMask);
            continue;
        }
        const auto cut = a.find_first_of("?#");
        out.push_back(cut == std::string::npos ? a : a.substr(0, cut + 1) + kMask);
    }
    return out;
}

std::string debug_list(const std::vector<std::string> &items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += debug_quote(items[i]);
    }
    return out + "]";
}

}  // namespace quellmoth::lib
