// The speech plugin on the in-memory platform, hearing the recorded utterance through its test
// hook: the start's reply, the heard words and the end as page events, and the refusals.
#include "platform/speech/speech_plugin.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "platform/core/test_hooks.h"
#include "platform/fake/fake_app.h"
#include "platform/fake/ipc_call.h"
#include "platform/speech/recogniser.h"

namespace {

using namespace quellmoth::platform;
using namespace std::chrono_literals;

constexpr auto kGenerous = 180s;

struct SpeechApp {
    fake::FakeApp app;
    SpeechApp()
        : app(
              [] {
                  Builder b;
                  b.plugin(speech::speech_plugin());
                  return b;
              }(),
              fake::granted_context({"plugin:speech|start", "plugin:speech|stop"})) {
        EXPECT_TRUE(app.start());
        app.add_listener("speech-heard", 1);
        app.add_listener("speech-ended", 2);
    }
    ~SpeechApp() { app.exit(0); }

    // Sends `cmd` and runs posted work until `done` holds or the generous wait ran out.
    template <class Done>
    bool pump(Done done) {
        const auto until = std::chrono::steady_clock::now() + kGenerous;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            app.run_pending();
            usleep(2000);
        }
        return true;
    }
    std::optional<CommandResult> send(const std::string &cmd, Json args = Json::object()) {
        auto got = std::make_shared<std::optional<CommandResult>>();
        IpcCall c;
        c.window_label = "main";
        c.top_frame = c.app_origin = true;
        c.command = cmd;
        c.args = std::move(args);
        c.responder = Responder([got](CommandResult r) { *got = std::move(r); });
        app.handle_ipc(std::move(c));
        pump([&] { return got->has_value(); });
        return *got;
    }
    std::vector<EventPayload> events(const std::string &name) {
        std::vector<EventPayload> out;
        for (const auto &[label, e] : app.delivered)
            if (e.event == name) out.push_back(e.payload);
        return out;
    }
};

// The recording the recogniser hears in place of the microphone, through the test hook.
struct TestSource {
    static constexpr const char *kEnv = "QUELLMOTH_SPEECH_TEST_WAV";
    explicit TestSource(const std::string &path) { setenv(kEnv, path.c_str(), 1); }
    ~TestSource() { unsetenv(kEnv); }
    // False in a build without the test hooks, where the plugin never reads the variable.
    static bool hooked() { return !test_hook(TestHook::speech_wav).empty(); }
};

TEST(SpeechPlugin, StartRepliesTheSessionAndThePageHearsTheWordsThenTheEnd) {
    TestSource source(QUELLMOTH_TESTDATA "/open-the-billing-page.wav");
    if (!TestSource::hooked()) GTEST_SKIP() << "a build without -DQUELLMOTH_TEST_HOOKS=ON";
    SpeechApp s;
    auto reply = s.send("plugin:speech|start", {{"lang", "en"}});
    ASSERT_TRUE(reply && reply->ok()) << (reply ? reply->error() : "no reply");
    EXPECT_EQ(reply->value(), 1);
    ASSERT_TRUE(s.pump([&] { return !s.events("speech-ended").empty(); }));

    auto heard = s.events("speech-heard");
    ASSERT_FALSE(heard.empty());
    const auto &last = heard.back();
    EXPECT_EQ(last["session"], 1);
    EXPECT_EQ(last["final"], true);
    EXPECT_NE(last["text"].get<std::string>().find("billing page"), std::string::npos)
        << last.dump();
    EXPECT_EQ(heard.front()["final"], false);
    EXPECT_EQ(s.events("speech-ended"),
              std::vector<EventPayload>{EventPayload({{"session", 1}, {"error", nullptr}})});
    // Stopping what already ended answers at once.
    auto stopped = s.send("plugin:speech|stop");
    ASSERT_TRUE(stopped && stopped->ok());
}

// The decoder's library stays out of a start that never listens; the first listen opens it.
// ctest runs each case in a process of its own, so nothing before it has listened.
TEST(SpeechPlugin, TheDecoderLibraryIsOpenedByTheFirstListenNotByTheStart) {
    TestSource source(QUELLMOTH_TESTDATA "/open-the-billing-page.wav");
    if (!TestSource::hooked()) GTEST_SKIP() << "a build without -DQUELLMOTH_TEST_HOOKS=ON";
    SpeechApp s;
    EXPECT_FALSE(speech::sphinx_loaded());
    auto reply = s.send("plugin:speech|start");
    ASSERT_TRUE(reply && reply->ok()) << (reply ? reply->error() : "no reply");
    EXPECT_TRUE(speech::sphinx_loaded());
    ASSERT_TRUE(s.pump([&] { return !s.events("speech-ended").empty(); }));
    EXPECT_FALSE(s.events("speech-heard").empty());
}

TEST(SpeechPlugin, StopEndsARunningSessionAndANewStartGetsANewNumber) {
    TestSource source(QUELLMOTH_TESTDATA "/open-the-billing-page.wav");
    if (!TestSource::hooked()) GTEST_SKIP() << "a build without -DQUELLMOTH_TEST_HOOKS=ON";
    SpeechApp s;
    auto first = s.send("plugin:speech|start");
    ASSERT_TRUE(first && first->ok()) << (first ? first->error() : "no reply");
    auto stopped = s.send("plugin:speech|stop");
    ASSERT_TRUE(stopped && stopped->ok());
    auto second = s.send("plugin:speech|start");
    ASSERT_TRUE(second && second->ok());
    EXPECT_EQ(second->value(), 2);
    ASSERT_TRUE(s.pump([&] {
        for (const auto &e : s.events("speech-ended"))
            if (e["session"] == 2) return true;
        return false;
    }));
    // The first session ended by the stop reports its end too.
    for (const auto &e : s.events("speech-ended")) EXPECT_TRUE(e["error"].is_null()) << e.dump();

    // A start while one runs ends the older one on a worker; the application's end, coming
    // at once, ends both (joins their threads) before it returns.
    ASSERT_TRUE(s.send("plugin:speech|start")->ok());
    ASSERT_TRUE(s.send("plugin:speech|start")->ok());
    s.app.exit(0);
    EXPECT_EQ(s.app.exit_code, 0);
}

TEST(SpeechPlugin, RefusesOtherLanguagesAndReportsASourceThatCannotPlay) {
    TestSource source("/nonexistent/utterance.wav");
    if (!TestSource::hooked()) GTEST_SKIP() << "a build without -DQUELLMOTH_TEST_HOOKS=ON";
    SpeechApp s;
    auto german = s.send("plugin:speech|start", {{"lang", "de"}});
    ASSERT_TRUE(german);
    EXPECT_EQ(german->error(), "offline listening knows only English");
    auto missing = s.send("plugin:speech|start", {{"lang", "en-US"}});
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->ok());
    EXPECT_NE(missing->error().find("not found"), std::string::npos) << missing->error();
    EXPECT_TRUE(s.events("speech-ended").empty());
}

}  // namespace
