#include "src/bridge_proc/bridge_secrets.h"

#include <array>
#include <string_view>

namespace quellmoth::bridge_proc {

namespace {

struct SecretOption {
    std::string_view word;  // the option as the web UI and people write it
    std::string_view env;   // where the agent reads an emptied value from
};

// The variable names are the agent's: QUELLMOTH_VANTREL_TOKEN is its session-token variable,
// QUELLMOTH_LOGIN_TOKEN the one login's emptied --token is read from.
constexpr std::array<SecretOption, 3> SECRET_OPTIONS = {{
    {"--token", "QUELLMOTH_LOGIN_TOKEN"},
    {"--session-token", "QUELLMOTH_VANTREL_TOKEN"},
    {"-A", "QUELLMOTH_VANTREL_TOKEN"},
}};

}  // namespace

SecretHandOver hand_over_secrets(const std::vector<std::string> &args) {
    SecretHandOver out;
    out.args.reserve(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--") {
            // Operands from here on: nothing is an option any more.
            out.args.insert(out.args.end(), args.begin() + static_cast<long>(i), args.end());
            break;
        }
        bool moved = false;
        for (const auto &option : SECRET_OPTIONS) {
            if (arg == option.word && i + 1 < args.size()) {
                out.args.push_back(arg);
                out.args.emplace_back();
                out.env.push_back(std::string(option.env) + "=" + args[++i]);
                moved = true;
            } else if (option.word.starts_with("--") && arg.size() > option.word.size() &&
                       std::string_view(arg).starts_with(option.word) &&
                       arg[option.word.size()] == '=') {
                out.args.push_back(std::string(option.word) + "=");
                out.env.push_back(std::string(option.env) + arg.substr(option.word.size()));
                moved = true;
            }
            if (moved) break;
        }
        if (!moved) out.args.push_back(arg);
    }
    return out;
}

}  // namespace quellmoth::bridge_proc
