#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace quellmoth::platform::speech {

// Debian's English model (package pocketsphinx-en-us): the acoustic model folder, the language
// model and the pronunciation dictionary below it.
inline constexpr const char *kEnglishModelDir = "/usr/share/pocketsphinx/model/en-us";

// Whether the decoder's library is open in this process: it is opened by the first recogniser
// that loads a model, never by the application's start.
bool sphinx_loaded();

struct RecogniserOptions {
    std::string model_dir = kEnglishModelDir;
    std::string wav_file;  // empty: the default microphone
};

// What the recogniser reports. Every callback runs on the recogniser's own thread.
struct RecogniserEvents {
    // The decoder is loaded and the audio pipeline plays.
    std::function<void()> started;
    // The words of the utterance so far (final false), or of an utterance a silence ended
    // (final true). A partial is reported only when it changed.
    std::function<void(const std::string &text, bool final)> heard;
    // Exactly once, last: an empty text when stopped or the source ended, else why it failed
    // (no model, no microphone, a pipeline error).
    std::function<void(const std::string &error)> ended;
};

// Offline speech recognition (pocketsphinx) of the microphone (GStreamer, 16 kHz mono), on a
// thread of its own from construction to stop(). The owner's thread never waits on audio or the
// decoder, only for stop() to join, which the thread notices within one pull timeout.
class Recogniser {
  public:
    Recogniser(RecogniserOptions options, RecogniserEvents events);
    ~Recogniser();  // stop()
    Recogniser(const Recogniser &) = delete;
    Recogniser &operator=(const Recogniser &) = delete;

    // Ends the pipeline and joins the thread; idempotent, from any thread but its own (not
    // from a callback).
    void stop();

  private:
    void run();
    RecogniserOptions options_;
    RecogniserEvents events_;
    std::atomic<bool> stopping_{false};
    std::mutex join_mu_;
    std::thread thread_;
};

}  // namespace quellmoth::platform::speech
