#include "src/lib/run_app.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/log.h"
#include "platform/plugins/builtin.h"
#include "platform/plugins/deep_link.h"
#include "platform/plugins/log.h"
#include "platform/plugins/single_instance.h"
#include "platform/plugins/window_state.h"
#include "platform/speech/speech_plugin.h"
#include "platform/updater/updater_plugin.h"
#include "src/bridge_proc/bridge_supervisor.h"
#include "src/lib/commands.h"
#include "src/lib/mask.h"
#include "src/lib/opener.h"
#include "src/lib/process_args.h"
#include "src/lib/restart_args.h"
#include "src/lib/reveal.h"
#include "src/lib/second_instance.h"
#include "src/lib/setup.h"
#include "src/lib/work_area.h"

namespace quellmoth::lib {
namespace {

constexpr const char *kBridgeTarget = "quellmoth_lib::bridge_proc";
constexpr const char *kBridgeLogFile = "bridge.log";

// The bridge supervisor's view of the application. The state is managed before the
// application exists, so its host reaches the application through this pointer, set as soon
// as the loop runs (before any command can start a child).
std::atomic<platform::App *> g_app{nullptr};

// The daemon's output lines, in a file of their own beside the application's log and bounded as
// it is (a full file is set aside as ".old"), opened on the first line; none when it cannot be.
std::shared_ptr<platform::plugins::FileLogSink> bridge_output_sink() {
    static std::mutex mu;
    static std::shared_ptr<platform::plugins::FileLogSink> sink;
    static bool tried = false;
    std::lock_guard lock(mu);
    if (tried) return sink;
    platform::App *app = g_app.load();
    if (!app) return nullptr;
    tried = true;
    auto dir = app->paths().app_log_dir();
    if (!dir) return nullptr;
    if (!platform::create_dirs(*dir, 0700)) return nullptr;
    auto opened = platform::plugins::FileLogSink::open(*dir + "/" + kBridgeLogFile, {});
    if (opened) sink = *opened;
    return sink;
}

bridge_proc::BridgeHost bridge_host() {
    bridge_proc::BridgeHost host;
    host.emit = [](std::string_view event, const nlohmann::ordered_json &payload) {
        if (platform::App *app = g_app.load()) {
            app->emit(std::string(event), payload);
        }
    };
    host.log = [](bridge_proc::LogLevel level, const std::string &message) {
        platform::log(level == bridge_proc::LogLevel::Error ? platform::LogLevel::Error
                                                            : platform::LogLevel::Info,
                      kBridgeTarget, message);
    };
    host.output_log = [](const std::string &line) {
        if (auto sink = bridge_output_sink())
            sink->write(platform::LogLevel::Info, kBridgeTarget, line);
    };
    host.mask = mask_args;
    return host;
}

}  // namespace

void on_run_event(platform::App &app, const platform::RunEvent &event) {
    if (event.kind == platform::RunEventKind::Ready) g_app = &app;
    if (event.kind != platform::RunEventKind::Exit) return;
    if (auto *state = app.try_state<bridge_proc::BridgeState>())
        bridge_proc::shutdown_bridge(*state);
}

platform::Builder app_builder(const std::vector<std::string> &args) {
    namespace plugins = platform::plugins;
    platform::Builder builder;
    builder.plugin(plugins::single_instance_plugin(args, on_second_instance))
        .plugin(plugins::updater_plugin())
        .plugin(plugins::process_plugin([] { return restart_args(process_args()); }))
        .plugin(plugins::deep_link_plugin(args, plugins::SchemeClaimMode::AtStart))
        .plugin(plugins::os_plugin())
        .plugin(plugins::opener_plugin({open_url, reveal_in_file_manager}))
        .plugin(plugins::fs_plugin())
        .plugin(plugins::clipboard_plugin())
        .plugin(platform::speech::speech_plugin())
        .plugin(plugins::window_state_plugin(
            {plugins::kStateSize | plugins::kStatePosition, ".window-state.json"}))
        .plugin(window_work_area_plugin());
    builder.setup(setup_app);
    builder.manage(std::make_shared<bridge_proc::BridgeState>(bridge_host()));
    builder.commands(app_commands());
    builder.external_opener(open_url);
    return builder;
}

}  // namespace quellmoth::lib
