// The run engine as the backend sees it: how long a "run" of `true` takes from the message
// until its step_done (median of 200), and how fast a chatty command's output comes through
// the whole pipeline (strip, markers, limiter in raw mode, batches) beside a minimal direct
// reader of the same command in a PTY. Driven like the agent's loop: poll on the running
// shells' terminals for at most 50 ms, then one session tick.
//
// Usage: bench_run_engine [runs] [seq count]
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/base/base64.h"
#include "bridge/runs/pool.h"
#include "bridge/runs/pty.h"
#include "bridge/runs/session.h"
#include "bridge/runs/tick.h"
#include "bridge/top/dispatch.h"

namespace {

double mono_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct counters {
    int step_done = 0;
    double step_done_ms = 0;  // when the last step_done frame went out
    size_t output_bytes = 0;
};

void loop_turn(run_ctx *ctx) {
    std::vector<pollfd> fds;
    for (int i = 0; i < ctx->max_sessions; i++) {
        const session *s = &ctx->sessions[i];
        int fd = s->in_use && s->step_state == 1 ? pty_pollable_descriptor(&s->pty) : -1;
        if (fd >= 0) fds.push_back({fd, POLLIN, 0});
    }
    poll(fds.data(), fds.size(), 50);
    session_tick(ctx);
    pool_tick(0, session_count_running(ctx) > 0);
}

std::string run_message(const char *cmd, const char *extra) {
    char b64[256];
    size_t n = b64_encode((const uint8_t *)cmd, strlen(cmd), b64, sizeof b64);
    return std::string("{\"type\":\"run\",\"blockId\":\"bench\",\"cmdB64\":\"") +
           std::string(b64, n) + "\"" + extra + "}";
}

// Runs one command through the engine; its wall time in ms.
double engine_run(run_ctx *ctx, counters *c, const std::string &msg) {
    int before = c->step_done;
    double t0 = mono_ms();
    dispatch_ctx d = {};
    d.runs = ctx;
    agent_dispatch(&d, msg.data(), msg.size());
    while (c->step_done == before) loop_turn(ctx);
    // Up to the frame itself: closing the one-shot shell afterwards is not the backend's wait.
    return c->step_done_ms - t0;
}

// Turns of the loop until a spare shell is ready (as between two messages of the backend).
void settle_pool(run_ctx *ctx) {
    double until = mono_ms() + 2000;
    while (mono_ms() < until) {
        for (int i = 0; i < POOL_MAX_SPARES; i++) {
            const spare_shell *s = pool_slot(i);
            if (s && s->ready) return;
        }
        loop_turn(ctx);
    }
}

double median_latency(run_ctx *ctx, counters *c, int runs, bool pooled, double *p90) {
    std::vector<double> lat;
    const std::string msg = run_message("true", "");
    for (int i = 0; i < runs; i++) {
        if (pooled) settle_pool(ctx);
        lat.push_back(engine_run(ctx, c, msg));
    }
    std::sort(lat.begin(), lat.end());
    *p90 = lat[lat.size() * 9 / 10];
    return lat[lat.size() / 2];
}

// The same command read straight from a PTY until its end text; bytes read.
size_t direct_run(const char *cmd, double *ms) {
    pty_handle h;
    if (pty_spawn(&h, "/bin/sh", nullptr) != 0) return 0;
    const char init[] = "stty -echo; PS1=\n";
    pty_write_all(&h, init, sizeof init - 1);
    std::string line = std::string(cmd) + "; echo EN''D_OF_RUN\n";
    double t0 = mono_ms();
    pty_write_all(&h, line.data(), line.size());
    size_t total = 0;
    std::string tail;
    char buf[65536];
    for (;;) {
        long n = pty_read(&h, buf, sizeof buf);
        if (n <= 0) {
            pollfd p = {h.master, POLLIN, 0};
            poll(&p, 1, 50);
            continue;
        }
        total += (size_t)n;
        tail.append(buf, (size_t)n);
        if (tail.find("END_OF_RUN") != std::string::npos) break;
        if (tail.size() > 64) tail.erase(0, tail.size() - 64);
    }
    *ms = mono_ms() - t0;
    pty_signal(&h, 9);
    pty_close(&h);
    return total;
}

}  // namespace

int main(int argc, char **argv) {
    int runs = argc > 1 ? atoi(argv[1]) : 200;
    int count = argc > 2 ? atoi(argv[2]) : 2000000;
    char token[DEVICE_TOKEN_MAX] = "";
    const char url[] = "http://127.0.0.1:4000";
    run_ctx ctx = {};
    if (run_ctx_init(&ctx, token, url) != 0) return 1;
    counters c;
    ctx.frames.arg = &c;
    ctx.frames.step_done = [](void *a, const session *, int, int, int) {
        static_cast<counters *>(a)->step_done++;
        static_cast<counters *>(a)->step_done_ms = mono_ms();
    };
    ctx.frames.output = [](void *a, const session *, const uint8_t *, size_t n) {
        static_cast<counters *>(a)->output_bytes += n;
        return 0;
    };

    double p90 = 0;
    double cold = median_latency(&ctx, &c, runs, false, &p90);
    printf(
        "run latency (`true`, message to step_done, %d runs, shell started per run): median "
        "%.2f ms, p90 %.2f ms (target: under 12 ms median)\n",
        runs, cold, p90);
    setenv("BRIDGE_SPARES", "2", 1);
    pool_init(nullptr, SESSION_POSIX_INIT_LINE, strlen(SESSION_POSIX_INIT_LINE));
    double warm = median_latency(&ctx, &c, runs, true, &p90);
    printf(
        "run latency (same, adopting a ready spare shell): median %.2f ms, p90 %.2f ms (target: "
        "under 5 ms median)\n",
        warm, p90);
    pool_kill_all();

    char cmd[64];
    snprintf(cmd, sizeof cmd, "seq 1 %d", count);
    c.output_bytes = 0;
    double engine_ms = engine_run(&ctx, &c, run_message(cmd, ",\"output\":\"raw\""));
    double engine_rate = c.output_bytes / 1e6 / (engine_ms / 1e3);
    double direct_ms = 0;
    size_t direct_bytes = direct_run(cmd, &direct_ms);
    double direct_rate = direct_bytes / 1e6 / (direct_ms / 1e3);
    printf(
        "throughput (`%s`): engine %.1f MB/s (%zu bytes in %.0f ms), direct PTY reader %.1f "
        "MB/s (%zu bytes in %.0f ms): %.0f%% (target: at least 50%%)\n",
        cmd, engine_rate, c.output_bytes, engine_ms, direct_rate, direct_bytes, direct_ms,
        100.0 * engine_rate / direct_rate);
    run_ctx_free(&ctx);
    return 0;
}
