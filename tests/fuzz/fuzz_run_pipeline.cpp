// A session's shell output through the whole pipeline (stripper, begin-marker drain, end line,
// limiter, batch): arbitrary bytes, with 0x01 and 0x02 standing for this step's begin and step
// markers, fed whole and in reads of a size the first byte picks. Buffers stay in bounds and
// both feeds give the same output bytes and the same end of the step.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bridge/runs/output.h"
#include "bridge/runs/session.h"

namespace {

struct result {
    std::string output;
    int done = 0;
    int code = 0;
};

result feed(const std::string &stream, size_t chunk, const char *mode) {
    static session s;
    result r;
    char token[DEVICE_TOKEN_MAX] = "";
    run_ctx ctx = {};
    ctx.sessions = &s;
    ctx.max_sessions = 1;
    ctx.device_token = token;
    ctx.api_url = "";
    ctx.frames.arg = &r;
    ctx.frames.output = [](void *a, const session *, const uint8_t *d, size_t n) {
        static_cast<result *>(a)->output.append(reinterpret_cast<const char *>(d), n);
        return 0;
    };
    ctx.frames.step_done = [](void *a, const session *, int, int code, int) {
        static_cast<result *>(a)->done++;
        static_cast<result *>(a)->code = code;
    };
    memset(&s, 0, sizeof s);
    s.pty.master = -1;  // no shell: the pipeline runs on its own
    s.in_use = 1;
    // Fixed markers, so that both feeds see the same stream.
    strcpy(s.begin_marker, "__BRIDGE_BEGIN_0123456789abcdef0123456789abcdef__");
    s.begin_marker_len = strlen(s.begin_marker);
    strcpy(s.step_marker, "__BRIDGE_STEP_0123456789abcdef0123456789abcdef__");
    s.step_marker_len = strlen(s.step_marker);
    s.draining = 1;
    limiter_arm(&s.limiter, mode, strlen(mode));
    s.step_state = 1;
    std::string text;
    for (char c : stream) {
        if (c == '\x01')
            text += s.begin_marker;
        else if (c == '\x02')
            text += s.step_marker;
        else
            text += c;
    }
    for (size_t at = 0; at < text.size() && s.in_use && s.step_state == 1; at += chunk) {
        std::string piece = text.substr(at, chunk);
        session_feed(&ctx, &s, reinterpret_cast<uint8_t *>(piece.data()), piece.size());
        if (s.pending_len > SESSION_PENDING_MAX || s.batch_len > SESSION_BATCH_MAX)
            __builtin_trap();
    }
    session_flush_batch(&ctx, &s);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > 16384) return 0;
    const size_t chunk = 1 + data[0] % 64;
    const std::string stream(reinterpret_cast<const char *>(data + 1), size - 1);
    // Raw mode: the limiter's head budget is handed over per read, so only raw output is the
    // same whatever the reads.
    const result whole = feed(stream, stream.size() + 1, "raw");
    const result split = feed(stream, chunk, "raw");
    if (whole.output != split.output || whole.done != split.done || whole.code != split.code)
        __builtin_trap();
    if (whole.done > 1) __builtin_trap();
    feed(stream, chunk, "");  // the default limits: bounds only
    return 0;
}
