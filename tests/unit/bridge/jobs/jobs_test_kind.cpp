// A job kind for the tests of the job mechanism, known only to the test binary's workers.
// Its payload is a small script, one command per line:
//   frame N SIZE   emit N frames of SIZE bytes
//   sleep MS       sleep
//   exit CODE      end the process at once, without a terminator
//   fail           return failure
//   raw LEN        write a bare frame length (no bytes) and end the process
//   sum            emit "len=<payload length> sum=<byte sum>" over the whole payload
//   env            emit "marker=<value of the worker marker or unset>"
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/unit/bridge/jobs/jobs_test_kind.h"

#include "bridge/base/private_file.h"

int job_test_kind(const char *payload, size_t len, job_emit_fn emit, void *emit_ctx) {
    const char *p = payload;
    const char *end = payload + len;
    while (p < end) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', end - p));
        const char *line_end = nl != nullptr ? nl : end;
        char line[128];
        const size_t n = static_cast<size_t>(line_end - p) < sizeof line - 1
                             ? static_cast<size_t>(line_end - p)
                             : sizeof line - 1;
        std::memcpy(line, p, n);
        line[n] = '\0';
        p = nl != nullptr ? nl + 1 : end;
        long a = 0, b = 0;
        if (std::sscanf(line, "frame %ld %ld", &a, &b) == 2) {
            char *buf = static_cast<char *>(std::malloc(b > 0 ? b : 1));
            if (buf == nullptr) return 1;
            for (long i = 0; i < b; i++) buf[i] = static_cast<char>('a' + i % 26);
            for (long i = 0; i < a; i++) {
                if (emit(emit_ctx, buf, static_cast<size_t>(b)) != 0) {
                    std::free(buf);
                    return 1;
                }
            }
            std::free(buf);
        } else if (std::sscanf(line, "sleep %ld", &a) == 1) {
            struct timespec ts = {a / 1000, (a % 1000) * 1000000L};
            nanosleep(&ts, nullptr);
        } else if (std::sscanf(line, "exit %ld", &a) == 1) {
            _exit(static_cast<int>(a));
        } else if (std::strcmp(line, "fail") == 0) {
            return 1;
        } else if (std::sscanf(line, "raw %ld", &a) == 1) {
            const uint32_t v = static_cast<uint32_t>(a);
            const uint8_t head[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                     static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
            private_write_all(*static_cast<int *>(emit_ctx), head, 4);
            _exit(0);
        } else if (std::strcmp(line, "sum") == 0) {
            uint32_t sum = 0;
            for (size_t i = 0; i < len; i++) sum += static_cast<uint8_t>(payload[i]);
            char out[64];
            const int m = std::snprintf(out, sizeof out, "len=%zu sum=%u", len, sum);
            return emit(emit_ctx, out, static_cast<size_t>(m)) == 0 ? 0 : 1;
        } else if (std::strcmp(line, "env") == 0) {
            const char *v = std::getenv(JOB_WORKER_ENV);
            char out[64];
            const int m = std::snprintf(out, sizeof out, "marker=%s", v != nullptr ? v : "unset");
            if (emit(emit_ctx, out, static_cast<size_t>(m)) != 0) return 1;
        }
    }
    return 0;
}
