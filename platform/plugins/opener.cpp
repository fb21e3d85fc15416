// Opening addresses with the system's handler, within the capability's URL scope, and showing
// a file in the file manager.
#include "platform/capability.h"
#include "platform/plugins/builtin.h"

namespace quellmoth::platform::plugins {
namespace {

void open_url(const OpenerHooks &hooks, App &app, Invocation &inv) {
    auto url = arg_string(inv, "url");
    if (!url) return inv.responder.reject(url.error());
    if (!opener_url_allowed(app.context().capability, *url))
        return inv.responder.reject("Not allowed to open url " + *url);
    if (!hooks.open_url) return inv.responder.reject("no system opener");
    if (auto s = hooks.open_url(*url); !s) return inv.responder.reject(s.error());
    inv.responder.resolve(nullptr);
}

void reveal_item_in_dir(const OpenerHooks &hooks, Invocation &inv) {
    auto paths = arg_string_list(inv, "paths");
    if (!paths) return inv.responder.reject(paths.error());
    if (paths->empty()) return inv.responder.reject(arg_error(inv, "paths", "no path given"));
    for (const auto &p : *paths) {
        if (p.empty() || p[0] != '/') return inv.responder.reject("path must be absolute: " + p);
    }
    if (!hooks.reveal) return inv.responder.reject("no file manager");
    Responder responder = inv.responder;
    hooks.reveal(*paths, [responder](Status s) {
        if (s) return responder.resolve(nullptr);
        responder.reject(s.error());
    });
}

}  // namespace

Plugin opener_plugin(OpenerHooks hooks) {
    Plugin p;
    p.name = "opener";
    auto shared = std::make_shared<OpenerHooks>(std::move(hooks));
    p.commands = {
        {"open_url", [shared](App &app, Invocation &inv) { open_url(*shared, app, inv); }},
        {"reveal_item_in_dir",
         [shared](App &, Invocation &inv) { reveal_item_in_dir(*shared, inv); }},
    };
    return p;
}

}  // namespace quellmoth::platform::plugins
