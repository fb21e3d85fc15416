#include "bridge/runs/read.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/log_text.h"
#include "bridge/base/net.h"
#include "bridge/runs/output.h"
#include "bridge/runs/session.h"

namespace {

int g_debug_pty = -1;

void debug_dump(const session *s, const uint8_t *buf, long n) {
    if (g_debug_pty < 0) {
        const char *v = std::getenv("BRIDGE_DEBUG_PTY");
        g_debug_pty = v && std::strcmp(v, "1") == 0;
        return;  // the first read only looks the setting up
    }
    if (!g_debug_pty) return;
    char line[2048];
    int k =
        std::snprintf(line, sizeof line, "pty[%.8s] drain=%d state=%d tail=%zu read %ld: ", s->id,
                      s->draining, s->step_state, s->pending_len, n);
    size_t pos = k > 0 ? static_cast<size_t>(k) : 0;
    log_escape_append(line, 2041, &pos, buf, n > 0 ? static_cast<size_t>(n) : 0);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(pos), line);
}

}  // namespace

long session_read_pty(run_ctx *ctx, session *s) {
    long n = pty_read(&s->pty, ctx->pty_read_buf, sizeof ctx->pty_read_buf);
    if (n <= 0) return 0;
    s->last_activity_ms = now_ms();
    debug_dump(s, ctx->pty_read_buf, n);
    session_feed(ctx, s, ctx->pty_read_buf, static_cast<size_t>(n));
    return n;
}
