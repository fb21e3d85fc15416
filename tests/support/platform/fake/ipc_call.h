#pragma once

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/capability.h"
#include "platform/fake/fake_app.h"

namespace quellmoth::platform::fake {

// A context with one window "main" whose capability grants `granted` (IPC names), with the
// opener's four URL patterns.
inline Context granted_context(std::vector<std::string> granted) {
    Context ctx;
    ctx.identifier = "test.commands";
    WindowConfig w;
    w.label = "main";
    ctx.windows = {w};
    ctx.capability.windows = {"main"};
    ctx.capability.granted = std::move(granted);
    ctx.capability.opener_urls = {"mailto:*", "tel:*", "http://*", "https://*"};
    return ctx;
}

// Calls `cmd` as `caller` and runs posted work until the answer is in (an answer from the
// blocking pool may take a moment; five seconds at most).
inline CommandResult ipc_call(FakeApp &app, const std::string &cmd,
                              Caller caller = {"main", true, true}, Json args = Json::object()) {
    std::optional<CommandResult> got;
    IpcCall c;
    c.window_label = caller.window_label;
    c.top_frame = caller.top_frame;
    c.app_origin = caller.app_origin;
    c.command = cmd;
    c.args = std::move(args);
    c.responder = Responder([&](CommandResult r) { got = std::move(r); });
    app.handle_ipc(std::move(c));
    for (int i = 0; i < 5000 && !got; ++i) {
        app.run_pending();
        if (!got) usleep(1000);
    }
    return got ? *got : CommandResult::err("no reply");
}

}  // namespace quellmoth::platform::fake
