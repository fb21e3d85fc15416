#include "bridge/wire/run_status.h"

#include <cstdlib>
#include <cstring>

#include "bridge/wire/outbox.h"

namespace {

char *copy_of(const char *text, size_t len) {
    char *c = static_cast<char *>(std::malloc(len ? len : 1));
    if (c && len) std::memcpy(c, text, len);
    return c;
}

void forget(run_status_table *t, size_t i) {
    std::free(t->runs[i].started);
    std::free(t->runs[i].latest);
    // Kept in the order the runs started, so that they are sent again in that order.
    std::memmove(&t->runs[i], &t->runs[i + 1], (t->count - i - 1) * sizeof(run_status));
    t->count--;
}

// Room for one more run: grows, or forgets the run that ended first (else the oldest).
bool make_room(run_status_table *t) {
    if (t->count < t->cap) return true;
    if (t->cap < RUN_STATUS_MAX) {
        const size_t cap = t->cap ? 2 * t->cap : 16;
        auto *grown = static_cast<run_status *>(std::realloc(t->runs, cap * sizeof(run_status)));
        if (!grown) return false;
        t->runs = grown;
        t->cap = cap;
        return true;
    }
    size_t victim = 0;
    for (size_t i = 0; i < t->count; i++) {
        if (t->runs[i].ended_ms != 0 &&
            (t->runs[victim].ended_ms == 0 || t->runs[i].ended_ms < t->runs[victim].ended_ms))
            victim = i;
    }
    forget(t, victim);
    return true;
}

run_status *find(run_status_table *t, const char *session_id, const char *block_id,
                 size_t block_id_len) {
    for (size_t i = 0; i < t->count; i++) {
        run_status *r = &t->runs[i];
        if (std::strcmp(r->session_id, session_id) == 0 &&
            std::strlen(r->block_id) == block_id_len &&
            std::memcmp(r->block_id, block_id, block_id_len) == 0)
            return r;
    }
    return nullptr;
}

}  // namespace

void run_status_note(run_status_table *t, const char *session_id, const char *block_id,
                     size_t block_id_len, run_status_kind kind, const char *frame, size_t len,
                     uint64_t seq, int64_t now_ms) {
    if (std::strlen(session_id) >= sizeof t->runs[0].session_id ||
        block_id_len >= sizeof t->runs[0].block_id)
        return;
    run_status *r = find(t, session_id, block_id, block_id_len);
    if (r && kind == RUN_STATUS_STARTED) {
        // The block runs again in its session: a new run under the same key.
        forget(t, static_cast<size_t>(r - t->runs));
        r = nullptr;
    }
    if (!r) {
        if (!make_room(t)) return;
        r = &t->runs[t->count++];
        std::memset(r, 0, sizeof *r);
        std::memcpy(r->session_id, session_id, std::strlen(session_id) + 1);
        std::memcpy(r->block_id, block_id, block_id_len);
        r->block_id[block_id_len] = '\0';
    }
    char *text = copy_of(frame, len);
    if (!text) return;
    if (kind == RUN_STATUS_STARTED) {
        r->started = text;
        r->started_len = len;
    } else {
        std::free(r->latest);
        r->latest = text;
        r->latest_len = len;
    }
    r->queued_seq = seq;
    if (kind == RUN_STATUS_ENDED) r->ended_ms = now_ms;
}

int run_status_resend(run_status_table *t, outbox_queue *ob, int64_t now_ms) {
    for (size_t i = t->count; i-- > 0;) {
        if (t->runs[i].ended_ms != 0 && now_ms - t->runs[i].ended_ms > RUN_STATUS_KEEP_MS)
            forget(t, i);
    }
    int sent = 0;
    for (size_t i = 0; i < t->count; i++) {
        run_status *r = &t->runs[i];
        if (outbox_holds(ob, r->queued_seq)) continue;
        bool any = false;
        if (r->started && outbox_push(ob, r->started, r->started_len, 1) == 0) any = true;
        if (r->latest && outbox_push(ob, r->latest, r->latest_len, 1) == 0) any = true;
        if (!any) continue;
        r->queued_seq = ob->pushed;
        sent++;
    }
    return sent;
}

void run_status_free(run_status_table *t) {
    for (size_t i = 0; i < t->count; i++) {
        std::free(t->runs[i].started);
        std::free(t->runs[i].latest);
    }
    std::free(t->runs);
    std::memset(t, 0, sizeof *t);
}
