#include "platform/speech/speech_plugin.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/core/test_hooks.h"
#include "platform/speech/recogniser.h"

namespace quellmoth::platform::speech {
namespace {

// Shared by the plugin's commands and the workers that end sessions, so that a worker still
// ending one at the application's end finds it alive.
struct SpeechState {
    std::mutex mu;
    std::shared_ptr<Recogniser> current;
    std::vector<std::shared_ptr<Recogniser>> ending;  // stopped, their threads still joining
    uint64_t sessions = 0;
};
using StatePtr = std::shared_ptr<SpeechState>;

// Ends `rec` on a worker thread and then calls `done`: joining waits for the audio pull. Once
// the runtime is shutting down (the application ends), here and now.
void end_later(App &app, const StatePtr &st, std::shared_ptr<Recogniser> rec,
               std::function<void()> done) {
    {
        std::lock_guard lock(st->mu);
        st->ending.push_back(rec);
    }
    auto job = [st, rec = std::move(rec), done] {
        rec->stop();
        {
            std::lock_guard lock(st->mu);
            std::erase(st->ending, rec);
        }
        if (done) done();
    };
    if (!app.runtime().spawn_blocking(job)) job();
}

void start(const StatePtr &st, App &app, Invocation &inv) {
    if (inv.args.contains("lang")) {
        auto lang = arg_string(inv, "lang");
        if (!lang) return inv.responder.reject(lang.error());
        if (*lang != "en" && lang->rfind("en-", 0) != 0)
            return inv.responder.reject("offline listening knows only English");
    }
    RecogniserOptions options;
    // The tests' recording in place of the microphone.
    options.wav_file = test_hook(TestHook::speech_wav);

    std::unique_lock lock(st->mu);
    const uint64_t session = ++st->sessions;
    App *a = &app;
    RecogniserEvents events;
    // Both run on the recogniser's thread, one after the other: the reply is either the
    // session or, when the audio never played, why.
    events.started = [responder = inv.responder, session] { responder.resolve(session); };
    events.heard = [a, session](const std::string &text, bool final) {
        a->emit("speech-heard",
                EventPayload{{"session", session}, {"text", text}, {"final", final}});
    };
    events.ended = [a, responder = inv.responder, session](const std::string &error) {
        if (!responder.answered()) return responder.reject(error.empty() ? "stopped" : error);
        a->emit("speech-ended", EventPayload{{"session", session},
                                             {"error", error.empty() ? EventPayload(nullptr)
                                                                     : EventPayload(error)}});
    };
    auto older = std::move(st->current);
    st->current = std::make_shared<Recogniser>(std::move(options), std::move(events));
    lock.unlock();
    if (older) end_later(app, st, std::move(older), nullptr);
}

void stop(const StatePtr &st, App &app, Invocation &inv) {
    std::shared_ptr<Recogniser> rec;
    {
        std::lock_guard lock(st->mu);
        rec = std::move(st->current);
    }
    if (!rec) return inv.responder.resolve(nullptr);
    end_later(app, st, std::move(rec), [responder = inv.responder] { responder.resolve(nullptr); });
}

}  // namespace

Plugin speech_plugin() {
    auto st = std::make_shared<SpeechState>();
    Plugin p;
    p.name = "speech";
    p.commands = {{"start", [st](App &app, Invocation &inv) { start(st, app, inv); }},
                  {"stop", [st](App &app, Invocation &inv) { stop(st, app, inv); }}};
    // The application's end waits for every session, running or still ending: no recogniser
    // thread may outlive the application it reports to.
    p.on_event = [st](App &, const RunEvent &event) {
        if (event.kind != RunEventKind::Exit) return;
        std::vector<std::shared_ptr<Recogniser>> all;
        {
            std::lock_guard lock(st->mu);
            all = st->ending;
            if (st->current) all.push_back(std::move(st->current));
        }
        for (auto &rec : all) rec->stop();
    };
    return p;
}

}  // namespace quellmoth::platform::speech
