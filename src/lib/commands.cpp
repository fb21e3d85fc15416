#include "src/lib/commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/utf8.h"
#include "platform/log.h"
#include "src/bridge_proc/bridge_exec.h"
#include "src/bridge_proc/bridge_supervisor.h"
#include "src/browser/platform_host.h"
#include "src/lib/mask.h"
#include "src/lib/opener.h"
#include "src/lib/process_args.h"

namespace quellmoth::lib {
namespace {

constexpr const char *kTarget = "quellmoth_lib";
using platform::Invocation;
using platform::Json;

void log_info(const std::string &m) {
    platform::log_info(kTarget, m);
}

void get_env_var(Invocation &inv) {
    auto name = platform::arg_string(inv, "name");
    if (!name) return inv.responder.reject(name.error());
    log_info("Getting environment variable: " + *name);
    const char *value =
        name->find('\0') == std::string::npos ? std::getenv(name->c_str()) : nullptr;
    if (!value || !utf8_valid(value)) return inv.responder.resolve(nullptr);
    // A variable's value never reaches the log.
    log_info("Environment variable " + *name + " = " + kMask);
    inv.responder.resolve(value);
}

void get_cli_args(Invocation &inv) {
    const auto args = process_args();
    log_info("🔍 CLI ARGS: " + debug_list(mask_args(args)));
    Json out = Json::array();
    for (const auto &a : args) out.push_back(utf8_lossy(a));
    inv.responder.resolve(out);
}

void get_current_working_directory(Invocation &inv) {
    log_info("Getting current working directory");
    std::string buf(4096, '\0');
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE || buf.size() > (1u << 20)) {
            const std::string err =
                std::string(std::strerror(errno)) + " (os error " + std::to_string(errno) + ")";
            platform::log_error(kTarget, "Failed to get current working directory: " + err);
            return inv.responder.reject(err);
        }
        buf.resize(buf.size() * 2);
    }
    const std::string cwd = utf8_lossy(buf.c_str());
    log_info("Current working directory: " + cwd);
    inv.responder.resolve(cwd);
}

void open_devtools(platform::App &app, Invocation &inv) {
    platform::Window *w = app.window(inv.window_label);
    if (!w) return inv.responder.reject("the calling web view is not a web view window");
    log_info("Opening devtools on the left side");
    (void)w->open_devtools();
    inv.responder.resolve(nullptr);
}

void open_external_url(Invocation &inv) {
    auto url = platform::arg_string(inv, "url");
    if (!url) return inv.responder.reject(url.error());
    log_info("Opening external URL: " + mask_args({*url})[0]);
    if (auto s = open_url(*url); !s) return inv.responder.reject(s.error());
    inv.responder.resolve(nullptr);
}

void bridge_spawn(platform::App &app, Invocation &inv) {
    auto args = platform::arg_string_list(inv, "args");
    if (!args) return inv.responder.reject(args.error());
    auto r = bridge_proc::bridge_spawn(app.state<bridge_proc::BridgeState>(), *args);
    if (!r) return inv.responder.reject(r.error());
    inv.responder.resolve(*r);
}

void bridge_kill(platform::App &app, Invocation &inv) {
    bridge_proc::bridge_kill(app.state<bridge_proc::BridgeState>());
    inv.responder.resolve(nullptr);
}

void bridge_exec(platform::App &app, Invocation &inv) {
    auto args = platform::arg_string_list(inv, "args");
    if (!args) return inv.responder.reject(args.error());
    platform::Responder responder = inv.responder;
    const bool queued = app.runtime().spawn([&app, args = *args, responder] {
        const bool blocking = app.runtime().spawn_blocking([args, responder] {
            auto r = bridge_proc::bridge_exec(args);
            if (!r) return responder.reject(r.error());
            responder.resolve(std::move(r).value());
        });
        if (!blocking) responder.reject("the task runtime is shutting down");
    });
    if (!queued) responder.reject("the task runtime is shutting down");
}

}  // namespace

platform::CommandTable app_commands() {
    platform::CommandTable table = {
        {"get_env_var", [](platform::App &, Invocation &inv) { get_env_var(inv); }},
        {"get_cli_args", [](platform::App &, Invocation &inv) { get_cli_args(inv); }},
        {"get_current_working_directory",
         [](platform::App &, Invocation &inv) { get_current_working_directory(inv); }},
        {"open_devtools", open_devtools},
        {"open_external_url", [](platform::App &, Invocation &inv) { open_external_url(inv); }},
        {"bridge_spawn", bridge_spawn},
        {"bridge_kill", bridge_kill},
        {"bridge_exec", bridge_exec},
    };
    for (auto &row : browser::browser_commands()) table.push_back(std::move(row));
    return table;
}

}  // namespace quellmoth::lib
