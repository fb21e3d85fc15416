// The offline recogniser on a recorded utterance ("open the billing page", synthesised once with
// flite's rms voice, 16 kHz mono): its words, its partials, and a stop at any moment.
#include "platform/speech/recogniser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace quellmoth::platform::speech;
using namespace std::chrono_literals;

const std::string kUtterance = QUELLMOTH_TESTDATA "/open-the-billing-page.wav";
// Loading the model and decoding take a few seconds alone and far longer on a loaded
// two-core machine.
constexpr auto kGenerous = 180s;

struct Heard {
    std::string text;
    bool final;
};

// Everything a recogniser reported, with waits for what a test needs.
struct Log {
    std::mutex mu;
    std::condition_variable cv;
    bool started = false;
    bool heard_before_start = false;
    std::vector<Heard> heard;
    std::vector<std::string> ended;

    RecogniserEvents events() {
        RecogniserEvents e;
        e.started = [this] { note([&] { started = true; }); };
        e.heard = [this](const std::string &text, bool final) {
            note([&] {
                if (!started) heard_before_start = true;
                heard.push_back({text, final});
            });
        };
        e.ended = [this](const std::string &error) { note([&] { ended.push_back(error); }); };
        return e;
    }
    template <class F>
    void note(F f) {
        std::lock_guard lock(mu);
        f();
        cv.notify_all();
    }
    template <class P>
    bool wait(P pred) {
        std::unique_lock lock(mu);
        return cv.wait_for(lock, kGenerous, [&] { return pred(); });
    }
};

RecogniserOptions from_file(std::string path) {
    RecogniserOptions o;
    o.wav_file = std::move(path);
    return o;
}

TEST(Recogniser, HearsTheRecordedUtteranceAsPartialsThenOneFinalTurn) {
    Log log;
    Recogniser rec(from_file(kUtterance), log.events());
    ASSERT_TRUE(log.wait([&] { return !log.ended.empty(); })) << "no end within the wait";
    rec.stop();

    std::lock_guard lock(log.mu);
    EXPECT_TRUE(log.started);
    EXPECT_FALSE(log.heard_before_start);
    ASSERT_EQ(log.ended, std::vector<std::string>{""});
    ASSERT_FALSE(log.heard.empty());
    // The silence after the words ends the utterance: exactly one final, and it comes last.
    size_t finals = 0;
    for (const auto &h : log.heard) finals += h.final;
    EXPECT_EQ(finals, 1u);
    const Heard &last = log.heard.back();
    ASSERT_TRUE(last.final);
    for (const char *word : {"open", "billing", "page"})
        EXPECT_NE(last.text.find(word), std::string::npos) << word << " not in " << last.text;
    EXPECT_GE(log.heard.size(), 2u) << "words were heard before the utterance ended";
    // A partial is reported only when it changed.
    for (size_t i = 1; i + 1 < log.heard.size(); ++i)
        EXPECT_NE(log.heard[i].text, log.heard[i - 1].text);
}

TEST(Recogniser, StopEndsCleanlyWhileLoadingAndWhileHearing) {
    {
        // At once: most likely while the model still loads.
        Log log;
        Recogniser rec(from_file(kUtterance), log.events());
        rec.stop();
        rec.stop();  // idempotent
        std::lock_guard lock(log.mu);
        ASSERT_EQ(log.ended, std::vector<std::string>{""});
    }
    {
        // In the middle of the utterance.
        Log log;
        Recogniser rec(from_file(kUtterance), log.events());
        ASSERT_TRUE(log.wait([&] { return !log.heard.empty() || !log.ended.empty(); }));
        rec.stop();
        std::lock_guard lock(log.mu);
        ASSERT_EQ(log.ended, std::vector<std::string>{""});
        EXPECT_GE(log.heard.size(), 1u);
    }
}

TEST(Recogniser, AMissingModelOrRecordingEndsWithWhyAndNeverStarts) {
    struct Case {
        RecogniserOptions options;
        std::string error_part;
    };
    RecogniserOptions no_model = from_file(kUtterance);
    no_model.model_dir = "/nonexistent/model";
    std::vector<Case> cases = {
        {no_model, "no speech model at /nonexistent/model/en-us"},
        {from_file("/nonexistent/utterance.wav"), "not found"},
    };
    for (auto &c : cases) {
        Log log;
        Recogniser rec(c.options, log.events());
        ASSERT_TRUE(log.wait([&] { return !log.ended.empty(); }));
        rec.stop();
        std::lock_guard lock(log.mu);
        EXPECT_FALSE(log.started) << c.error_part;
        ASSERT_EQ(log.ended.size(), 1u);
        EXPECT_NE(log.ended[0].find(c.error_part), std::string::npos) << log.ended[0];
        EXPECT_TRUE(log.heard.empty());
    }
}

}  // namespace
