#include "bridge/runs/pool.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/net.h"

// The probe's output holds "SPARE_READY" while the echo of the typed line does not, so a
// shell whose terminal still echoes cannot look ready early.
static const char READY_PROBE[] = "printf '\\nSP''ARE_READY\\n'\n";
static const char READY_TEXT[] = "SPARE_READY";

static spare_shell g_spares[POOL_MAX_SPARES];
static int g_wanted = 0;
static char g_shell[1024];
static char g_init[POOL_INIT_LINE_MAX + sizeof READY_PROBE];
static size_t g_init_len = 0;

int pool_wanted() {
    return g_wanted;
}

const spare_shell *pool_slot(int slot) {
    return &g_spares[slot];
}

static void clear_slot(spare_shell *s) {
    std::memset(s, 0, sizeof *s);
    pty_init(&s->pty);
}

static void discard_slot(spare_shell *s) {
    pty_discard(&s->pty);
    clear_slot(s);
}

int pool_spawn_spare(int slot, int64_t now) {
    spare_shell *s = &g_spares[slot];
    clear_slot(s);
    if (pty_spawn(&s->pty, g_shell[0] ? g_shell : nullptr, nullptr) != 0) return -1;
    if (pty_write_all(&s->pty, g_init, g_init_len) != 0) {
        discard_slot(s);
        return -1;
    }
    s->alive = 1;
    s->spawned_ms = now;
    return 0;
}

void pool_scan_ready(int slot) {
    spare_shell *s = &g_spares[slot];
    const size_t text_len = sizeof READY_TEXT - 1;
    for (;;) {
        // Keep a tail long enough to hold a readiness text split across reads.
        if (s->scan_len > 64) {
            std::memmove(s->scan, s->scan + s->scan_len - 12, 12);
            s->scan_len = 12;
        }
        long n = pty_read(&s->pty, s->scan + s->scan_len, sizeof s->scan - s->scan_len);
        if (n <= 0) return;
        s->scan_len += static_cast<size_t>(n);
        if (memmem(s->scan, s->scan_len, READY_TEXT, text_len)) {
            s->ready = 1;
            s->scan_len = 0;
            unsigned char drain[64];
            while (pty_read(&s->pty, drain, sizeof drain) > 0) {
            }
            return;
        }
    }
}

void pool_init(const char *shell, const char *init_line, size_t init_len) {
    for (spare_shell &s : g_spares) clear_slot(&s);
    g_wanted = 0;
    std::snprintf(g_shell, sizeof g_shell, "%s", shell ? shell : "");
    g_init_len = 0;
    if (init_line && init_len <= POOL_INIT_LINE_MAX) {
        std::memcpy(g_init, init_line, init_len);
        g_init_len = init_len;
    }
    std::memcpy(g_init + g_init_len, READY_PROBE, sizeof READY_PROBE - 1);
    g_init_len += sizeof READY_PROBE - 1;

    const char *env = std::getenv("BRIDGE_SPARES");
    if (env && *env) {
        long n = std::strtol(env, nullptr, 10);
        g_wanted = n < 0 ? 0 : n > POOL_MAX_SPARES ? POOL_MAX_SPARES : static_cast<int>(n);
        std::fprintf(stderr, "pty pool: BRIDGE_SPARES=%d\n", g_wanted);
        return;
    }

    const int64_t start = now_ms();
    if (pool_spawn_spare(0, start) != 0) return;  // no shell starts: the pool stays off
    while (!g_spares[0].ready && now_ms() - start < POOL_COLD_WAIT_MS) {
        pool_scan_ready(0);
        if (g_spares[0].ready) break;
        struct timespec ms = {0, 1000000};
        nanosleep(&ms, nullptr);
    }
    const long long elapsed = static_cast<long long>(now_ms() - start);
    const bool on = g_spares[0].ready && elapsed > POOL_SLOW_START_MS;
    std::fprintf(stderr, "pty pool: cold spawn %lld ms -> %s\n", elapsed, on ? "enabled" : "off");
    if (on) {
        g_wanted = POOL_MAX_SPARES;  // the measured shell stays as the first spare
    } else {
        discard_slot(&g_spares[0]);
    }
}

void pool_tick(int64_t now, int steps_running) {
    if (g_wanted <= 0) return;
    if (now == 0) now = now_ms();
    int live = 0;
    int ready = 0;
    for (int i = 0; i < POOL_MAX_SPARES; i++) {
        spare_shell *s = &g_spares[i];
        if (!s->alive) continue;
        int code = 0;
        if (pty_poll_exit(&s->pty, &code) || now - s->spawned_ms > POOL_MAX_AGE_MS) {
            discard_slot(s);
            continue;
        }
        if (!s->ready) pool_scan_ready(i);
        live++;
        ready += s->ready;
    }
    if (live >= g_wanted || (steps_running && ready > 0)) return;
    for (int i = 0; i < POOL_MAX_SPARES; i++) {
        if (g_spares[i].alive) continue;
        if (pool_spawn_spare(i, now) != 0) std::fprintf(stderr, "pty pool: spare spawn failed\n");
        return;
    }
}

int pool_take_spare(pty_handle *out) {
    if (g_wanted <= 0) return 0;
    for (spare_shell &s : g_spares) {
        if (!s.alive || !s.ready) continue;
        int code = 0;
        if (pty_poll_exit(&s.pty, &code)) {
            discard_slot(&s);
            continue;
        }
        *out = s.pty;
        clear_slot(&s);
        return 1;
    }
    return 0;
}

bool pool_has_ready() {
    if (g_wanted <= 0) return false;
    for (const spare_shell &s : g_spares) {
        if (s.alive && s.ready) return true;
    }
    return false;
}

void pool_kill_all() {
    for (spare_shell &s : g_spares) {
        if (s.alive) {
            discard_slot(&s);
        } else {
            clear_slot(&s);
        }
    }
    pty_reap_all();
}
