#include "bridge/wire/outbox.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <cstdlib>
#include <cstring>

#include "bridge/wire/frames.h"
#include "bridge/wire/noise.h"
#include "bridge/wire/ws.h"

int outbox_push(outbox_queue *ob, const char *frame, size_t len, int essential) {
    if (!essential && ob->held + len > OUTBOX_MAX) return -1;
    outbox_entry *e = static_cast<outbox_entry *>(std::malloc(sizeof(outbox_entry) + len));
    if (!e) return -1;
    e->next = nullptr;
    e->seq = ++ob->pushed;
    e->end = 0;
    e->len = len;
    std::memcpy(e->text, frame, len);
    if (ob->tail) {
        ob->tail->next = e;
    } else {
        ob->head = e;
    }
    ob->tail = e;
    if (!ob->waiting) ob->waiting = e;
    ob->held += len;
    ob->unsent += len;
    return 0;
}

bool outbox_holds(const outbox_queue *ob, uint64_t seq) {
    return ob->head && seq >= ob->head->seq && seq <= ob->pushed;
}

static void drop_head(outbox_queue *ob) {
    outbox_entry *e = ob->head;
    ob->head = e->next;
    if (!ob->head) ob->tail = nullptr;
    if (ob->waiting == e) ob->waiting = e->next;
    ob->held -= e->len;
    if (e->end == 0) ob->unsent -= e->len;
    secure_wipe(e->text, e->len);
    std::free(e);
}

void outbox_pump(outbox_queue *ob, noise_state *ns, ws_conn *ws) {
    while (ob->waiting && !ws_is_closed(ws) && ns->transport_ready) {
        outbox_entry *e = ob->waiting;
        if (e->len > NOISE_MAX_PLAINTEXT) {
            // No connection can ever carry it; like any frame that does not fit, it is lost.
            e->end = 1;
            ob->unsent -= e->len;
            ob->waiting = e->next;
            continue;
        }
        if (noise_send(ns, ws, reinterpret_cast<const uint8_t *>(e->text), e->len) != 0) return;
        wire_log("\xE2\x86\x92 send", static_cast<long>(e->len),
                 reinterpret_cast<const uint8_t *>(e->text));
        e->end = ws_tx_written(ws) + ws_tx_queued(ws);
        ob->unsent -= e->len;
        ob->waiting = e->next;
    }
}

void outbox_settle(outbox_queue *ob, const ws_conn *ws) {
    const int sock = ws_socket(ws);
    if (sock < 0) return;
    int unacked = 0;
    if (ioctl(sock, SIOCOUTQ, &unacked) != 0 || unacked < 0) return;
    // Written to the socket but not yet acknowledged by the peer's TCP.
    const uint64_t pending = static_cast<uint64_t>(unacked);
    const uint64_t written = ws_tx_written(ws);
    const uint64_t acked = written > pending ? written - pending : 0;
    while (ob->head && ob->head != ob->waiting && ob->head->end <= acked) drop_head(ob);
}

int outbox_requeue(outbox_queue *ob) {
    const int any = ob->head != ob->waiting;
    for (outbox_entry *e = ob->head; e != ob->waiting; e = e->next) {
        e->end = 0;
        ob->unsent += e->len;
    }
    ob->waiting = ob->head;
    return any;
}

void outbox_cut_add(outbox_queue *ob, const char *session_id, uint64_t bytes) {
    for (size_t i = 0; i < ob->cut_count; i++) {
        if (std::strcmp(ob->cuts[i].session_id, session_id) == 0) {
            ob->cuts[i].dropped += bytes;
            return;
        }
    }
    outbox_cut *grown =
        static_cast<outbox_cut *>(std::realloc(ob->cuts, (ob->cut_count + 1) * sizeof(outbox_cut)));
    if (!grown) return;
    ob->cuts = grown;
    outbox_cut *c = &ob->cuts[ob->cut_count++];
    std::memset(c, 0, sizeof *c);
    std::strncpy(c->session_id, session_id, sizeof c->session_id - 1);
    c->dropped = bytes;
}

uint64_t outbox_cut_take(outbox_queue *ob, const char *session_id) {
    for (size_t i = 0; i < ob->cut_count; i++) {
        if (std::strcmp(ob->cuts[i].session_id, session_id) == 0) {
            const uint64_t n = ob->cuts[i].dropped;
            ob->cuts[i] = ob->cuts[--ob->cut_count];
            return n;
        }
    }
    return 0;
}

void outbox_free(outbox_queue *ob) {
    while (ob->head) drop_head(ob);
    std::free(ob->cuts);
    const uint64_t pushed = ob->pushed;
    std::memset(ob, 0, sizeof *ob);
    ob->pushed = pushed;  // a sequence number is never given twice
}
