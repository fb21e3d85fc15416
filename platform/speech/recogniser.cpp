#include "platform/speech/recogniser.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/result.h"
#include "platform/speech/sphinx.h"

namespace quellmoth::platform::speech {
namespace {

// How long a pull waits for audio before the thread looks at stop() and the bus again.
constexpr GstClockTime kPullTimeout = 50 * GST_MSECOND;
// Audio reaches the decoder in slices this long (40 ms at 16 kHz), so that its voice-activity
// state is read often enough to see where an utterance ends.
constexpr size_t kSliceSamples = 640;

std::string init_gstreamer() {
    static std::once_flag once;
    static std::string error;
    std::call_once(once, [] {
        GError *e = nullptr;
        if (!gst_init_check(nullptr, nullptr, &e)) {
            error = std::string("GStreamer did not start: ") + (e ? e->message : "unknown error");
            if (e) g_error_free(e);
        }
    });
    return error;
}

// The decoder with its configuration.
class Decoder {
  public:
    static std::unique_ptr<Decoder> load(const std::string &dir, std::string &error) {
        const Sphinx *api = sphinx(error);
        if (!api) return nullptr;
        const std::string hmm = dir + "/en-us", lm = dir + "/en-us.lm.bin",
                          dict = dir + "/cmudict-en-us.dict";
        for (const auto &path : {hmm, lm, dict}) {
            if (access(path.c_str(), R_OK) != 0) {
                error = "no speech model at " + path;
                return nullptr;
            }
        }
        cmd_ln_t *config = api->cmd_ln_init(nullptr, api->ps_args(), TRUE, "-hmm", hmm.c_str(),
                                            "-lm", lm.c_str(), "-dict", dict.c_str(), nullptr);
        ps_decoder_t *ps = config ? api->ps_init(config) : nullptr;
        if (!ps) {
            if (config) api->cmd_ln_free_r(config);
            error = "the speech model at " + dir + " did not load";
            return nullptr;
        }
        return std::unique_ptr<Decoder>(new Decoder(*api, config, ps));
    }
    ~Decoder() {
        api_.ps_free(ps_);
        api_.cmd_ln_free_r(config_);
    }
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    // Feeds samples; reports the partial words while speech goes on and the utterance once a
    // silence ends it.
    void feed(const int16_t *samples, size_t count, const RecogniserEvents &events) {
        while (count > 0) {
            const size_t n = std::min(count, kSliceSamples);
            api_.ps_process_raw(ps_, samples, n, FALSE, FALSE);
            samples += n;
            count -= n;
            if (api_.ps_get_in_speech(ps_)) {
                in_utterance_ = true;
                const char *hyp = api_.ps_get_hyp(ps_, nullptr);
                if (hyp && *hyp && partial_ != hyp) {
                    partial_ = hyp;
                    if (events.heard) events.heard(partial_, false);
                }
            } else if (in_utterance_) {
                finish(events);
            }
        }
    }

    // Ends the utterance in progress, if any, and reports its words.
    void finish(const RecogniserEvents &events) {
        if (!in_utterance_) return;
        api_.ps_end_utt(ps_);
        const char *hyp = api_.ps_get_hyp(ps_, nullptr);
        const std::string text = hyp ? hyp : "";
        api_.ps_start_utt(ps_);
        in_utterance_ = false;
        partial_.clear();
        if (!text.empty() && events.heard) events.heard(text, true);
    }

    void begin() { api_.ps_start_utt(ps_); }

  private:
    Decoder(const Sphinx &api, cmd_ln_t *config, ps_decoder_t *ps)
        : api_(api), config_(config), ps_(ps) {}
    const Sphinx &api_;
    cmd_ln_t *config_;
    ps_decoder_t *ps_;
    bool in_utterance_ = false;
    std::string partial_;
};

// The audio pipeline: the source, then 16 kHz mono signed 16-bit samples into an app sink.
class Pipeline {
  public:
    static std::unique_ptr<Pipeline> build(const std::string &wav_file, std::string &error) {
        auto p = std::unique_ptr<Pipeline>(new Pipeline());
        p->pipeline_ = gst_pipeline_new("speech");
        std::vector<GstElement *> chain;
        auto make = [&](const char *factory) {
            GstElement *e = gst_element_factory_make(factory, nullptr);
            if (e)
                chain.push_back(e);
            else if (error.empty())
                error = std::string("GStreamer has no ") + factory + " element";
            return e;
        };
        if (wav_file.empty()) {
            make("autoaudiosrc");
        } else if (GstElement *src = make("filesrc")) {
            g_object_set(src, "location", wav_file.c_str(), nullptr);
            make("wavparse");
        }
        make("audioconvert");
        make("audioresample");
        GstElement *sink = make("appsink");
        if (!error.empty() || !p->pipeline_) {
            for (GstElement *e : chain) gst_object_unref(e);
            if (error.empty()) error = "GStreamer could not make a pipeline";
            return nullptr;
        }
        GstCaps *caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate",
                                            G_TYPE_INT, 16000, "channels", G_TYPE_INT, 1, "layout",
                                            G_TYPE_STRING, "interleaved", nullptr);
        // A file is decoded as fast as the decoder goes; the queue stays short either way.
        g_object_set(sink, "caps", caps, "sync", FALSE, "max-buffers", 64u, "emit-signals", FALSE,
                     nullptr);
        gst_caps_unref(caps);
        for (GstElement *e : chain) gst_bin_add(GST_BIN(p->pipeline_), e);
        for (size_t i = 0; i + 1 < chain.size(); ++i) {
            // wavparse's source pad appears once the header is read; it links by itself then.
            if (!gst_element_link(chain[i], chain[i + 1])) {
                error = "GStreamer could not link the audio pipeline";
                return nullptr;
            }
        }
        p->sink_ = GST_APP_SINK(sink);
        p->bus_ = gst_element_get_bus(p->pipeline_);
        return p;
    }
    ~Pipeline() {
        if (pipeline_) {
            gst_element_set_state(pipeline_, GST_STATE_NULL);
            gst_object_unref(pipeline_);
        }
        if (bus_) gst_object_unref(bus_);
    }
    Pipeline(const Pipeline &) = delete;
    Pipeline &operator=(const Pipeline &) = delete;

    Status play() {
        if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            return Status::err(bus_error().value_or("the audio source did not start"));
        return {};
    }

    // The first error the pipeline posted, if any.
    std::optional<std::string> bus_error() {
        GstMessage *m = gst_bus_pop_filtered(bus_, GST_MESSAGE_ERROR);
        if (!m) return std::nullopt;
        GError *e = nullptr;
        gst_message_parse_error(m, &e, nullptr);
        std::string text = e ? e->message : "audio pipeline error";
        if (e) g_error_free(e);
        gst_message_unref(m);
        return text;
    }

    GstAppSink *sink() const { return sink_; }

  private:
    Pipeline() = default;
    GstElement *pipeline_ = nullptr;
    GstAppSink *sink_ = nullptr;
    GstBus *bus_ = nullptr;
};

}  // namespace

Recogniser::Recogniser(RecogniserOptions options, RecogniserEvents events)
    : options_(std::move(options)), events_(std::move(events)) {
    thread_ = std::thread([this] { run(); });
}

Recogniser::~Recogniser() {
    stop();
}

void Recogniser::stop() {
    stopping_ = true;
    // Two callers (a worker ending the session and the application's end) may stop at once;
    // the second waits for the first's join.
    std::lock_guard lock(join_mu_);
    if (thread_.joinable()) thread_.join();
}

void Recogniser::run() {
    auto end = [this](const std::string &error) {
        if (events_.ended) events_.ended(error);
    };
    std::string error = init_gstreamer();
    if (!error.empty()) return end(error);
    auto decoder = Decoder::load(options_.model_dir, error);
    if (!decoder) return end(error);
    if (stopping_) return end("");
    auto pipeline = Pipeline::build(options_.wav_file, error);
    if (!pipeline) return end(error);
    if (auto played = pipeline->play(); !played)
        return end(options_.wav_file.empty() ? "no microphone: " + played.error() : played.error());
    decoder->begin();
    if (events_.started) events_.started();
    while (!stopping_) {
        if (auto failed = pipeline->bus_error()) {
            error = *failed;
            break;
        }
        GstSample *sample = gst_app_sink_try_pull_sample(pipeline->sink(), kPullTimeout);
        if (!sample) {
            if (gst_app_sink_is_eos(pipeline->sink())) {
                decoder->finish(events_);
                break;
            }
            continue;
        }
        GstMapInfo map;
        GstBuffer *buffer = gst_sample_get_buffer(sample);
        if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            decoder->feed(reinterpret_cast<const int16_t *>(map.data), map.size / sizeof(int16_t),
                          events_);
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
    }
    pipeline.reset();
    decoder.reset();
    end(error);
}

}  // namespace quellmoth::platform::speech
