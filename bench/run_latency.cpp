// Run latency with and without spare shells: how long from "a run arrives" until its command
// (`true`) has finished in a shell, as the median of 200 runs each way. With spares the run
// adopts a ready shell from the pool (refilled between runs, as the agent's loop does between
// messages); without, it starts a shell in a PTY and gives it its first line first.
//
// Usage: bench_run_latency [runs] [shell]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/base/net.h"
#include "bridge/runs/pool.h"
#include "bridge/runs/pty.h"
#include "bridge/runs/session.h"

namespace {

double mono_ms_f() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Types the command followed by an end marker and waits for the marker. False on time-out.
bool run_true(pty_handle *h, int n) {
    char line[128];
    char marker[32];
    std::snprintf(marker, sizeof marker, "END%d_", n);
    // The marker is printed split so that an echo of the typed line cannot match.
    int len = std::snprintf(line, sizeof line, "true; printf '%%s%%s\\n' END%d _\n", n);
    if (pty_write_all(h, line, static_cast<size_t>(len)) != 0) return false;
    std::string out;
    char buf[4096];
    double end = mono_ms_f() + 5000;
    while (mono_ms_f() < end) {
        long got = pty_read(h, buf, sizeof buf);
        if (got > 0) {
            out.append(buf, static_cast<size_t>(got));
            if (out.find(marker) != std::string::npos) return true;
        } else {
            timespec pause = {0, 100000};
            nanosleep(&pause, nullptr);
        }
    }
    return false;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
    const char *shell = argc > 2 ? argv[2] : nullptr;
    std::vector<double> cold, spare;

    for (int i = 0; i < runs; i++) {
        double t0 = mono_ms_f();
        pty_handle h;
        if (pty_spawn(&h, shell, nullptr) != 0 ||
            pty_write_all(&h, SESSION_POSIX_INIT_LINE, strlen(SESSION_POSIX_INIT_LINE)) != 0 ||
            !run_true(&h, i)) {
            std::fprintf(stderr, "run %d without a spare failed\n", i);
            return 1;
        }
        cold.push_back(mono_ms_f() - t0);
        pty_signal(&h, 9);
        pty_close(&h);
    }

    setenv("BRIDGE_SPARES", "1", 1);
    pool_init(shell, SESSION_POSIX_INIT_LINE, strlen(SESSION_POSIX_INIT_LINE));
    for (int i = 0; i < runs; i++) {
        pty_handle h;
        // Refill outside the timed part: the agent tops the pool up between messages.
        double give_up = mono_ms_f() + 5000;
        while (!(pool_slot(0)->alive && pool_slot(0)->ready) && mono_ms_f() < give_up) {
            pool_tick(0);
            timespec pause = {0, 1000000};
            nanosleep(&pause, nullptr);
        }
        double t0 = mono_ms_f();
        if (!pool_take_spare(&h) || !run_true(&h, i)) {
            std::fprintf(stderr, "run %d with a spare failed\n", i);
            return 1;
        }
        spare.push_back(mono_ms_f() - t0);
        pty_signal(&h, 9);
        pty_close(&h);
    }
    pool_kill_all();

    std::printf("run latency, median of %d `true` runs\n", runs);
    std::printf("  without spares: %.2f ms\n", median(cold));
    std::printf("  with a spare:   %.2f ms (target: under 5 ms)\n", median(spare));
    return 0;
}
