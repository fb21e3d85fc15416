#include "platform/updater/updater_plugin.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "platform/app.h"

namespace quellmoth::platform::plugins {
namespace {

using updater::UpdateInfo;
using updater::UpdaterConfig;

struct UpdaterState {
    std::optional<UpdaterConfig> fixed;
    std::mutex mu;
    uint64_t next_rid = 1;
    std::map<uint64_t, UpdateInfo> found;
    std::atomic<bool> installing{false};

    Result<UpdaterConfig> config(const App &app) {
        if (fixed) return *fixed;
        return updater::updater_config(app.context());
    }
};

ReplyJson metadata(uint64_t rid, const UpdaterConfig &config, const UpdateInfo &u) {
    ReplyJson out = ReplyJson::object();
    out["rid"] = rid;
    out["currentVersion"] = config.current.text();
    out["version"] = u.version.text();
    out["date"] = u.pub_date.empty() ? ReplyJson(nullptr) : ReplyJson(u.pub_date);
    out["body"] = u.notes.empty() ? ReplyJson(nullptr) : ReplyJson(u.notes);
    return out;
}

void check(const std::shared_ptr<UpdaterState> &state, App &app, Invocation &inv) {
    Responder responder = inv.responder;
    const bool queued = app.runtime().spawn_blocking([state, &app, responder] {
        auto config = state->config(app);
        if (!config) return responder.reject(config.error());
        auto found = updater::check_for_update(*config);
        if (!found) return responder.reject(found.error());
        if (!*found) return responder.resolve(nullptr);
        ReplyJson reply;
        {
            std::lock_guard lock(state->mu);
            const uint64_t rid = state->next_rid++;
            reply = metadata(rid, *config, **found);
            state->found[rid] = std::move(**found);
        }
        responder.resolve(std::move(reply));
    });
    if (!queued) responder.reject("the application is shutting down");
}

void download_and_install(const std::shared_ptr<UpdaterState> &state, App &app, Invocation &inv) {
    auto rid = arg_u64(inv, "rid");
    if (!rid) return inv.responder.reject(rid.error());
    UpdateInfo update;
    {
        std::lock_guard lock(state->mu);
        const auto it = state->found.find(*rid);
        if (it == state->found.end())
            return inv.responder.reject("no update with resource id " + std::to_string(*rid));
        update = it->second;
    }
    if (state->installing.exchange(true))
        return inv.responder.reject("an update is already being installed");
    Responder responder = inv.responder;
    const uint64_t id = *rid;
    const bool queued = app.runtime().spawn_blocking([state, &app, responder, update, id] {
        auto config = state->config(app);
        Status s = config ? Status() : Status::err(config.error());
        if (s) {
            updater::DownloadEvents events;
            events.started = [&app](std::optional<uint64_t> length) {
                EventPayload p = EventPayload::object();
                p["event"] = "Started";
                p["contentLength"] = length ? EventPayload(*length) : EventPayload(nullptr);
                app.emit(kUpdaterDownloadEvent, std::move(p));
            };
            events.chunk = [&app](uint64_t n) {
                EventPayload p = EventPayload::object();
                p["event"] = "Progress";
                p["chunkLength"] = n;
                app.emit(kUpdaterDownloadEvent, std::move(p));
            };
            events.finished = [&app] {
                app.emit(kUpdaterDownloadEvent, EventPayload{{"event", "Finished"}});
            };
            s = updater::download_and_install(*config, update, events);
        }
        if (s) {
            std::lock_guard lock(state->mu);
            state->found.erase(id);
        }
        state->installing = false;
        if (s)
            responder.resolve(nullptr);
        else
            responder.reject(s.error());
    });
    if (!queued) {
        state->installing = false;
        responder.reject("the application is shutting down");
    }
}

}  // namespace

Plugin updater_plugin(std::optional<UpdaterConfig> fixed) {
    auto state = std::make_shared<UpdaterState>();
    state->fixed = std::move(fixed);
    Plugin p;
    p.name = "updater";
    p.commands = {
        {"check", [state](App &app, Invocation &inv) { check(state, app, inv); }},
        {"download_and_install",
         [state](App &app, Invocation &inv) { download_and_install(state, app, inv); }},
    };
    return p;
}

}  // namespace quellmoth::platform::plugins
