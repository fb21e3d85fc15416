#include "bridge/wire/outbox.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <cstdlib>
#include <cstring>

#include "bridge/base/net.h"
#include "bridge/wire/frames.h"
#include "bridge/wire/noise.h"
#include "bridge/wire/ws.h"

namespace {

outbox_owner *owner_of(const outbox_queue *ob, const char *session_id) {
    for (size_t i = 0; i < ob->owner_count; i++) {
        if (std::strcmp(ob->owners[i].session_id, session_id) == 0) return &ob->owners[i];
    }
    return nullptr;
}

// Counts the bytes an entry adds (or, negative, takes away) for its session.
int owner_add(outbox_queue *ob, const char *session_id, size_t len) {
    if (!session_id[0]) return 0;
    outbox_owner *o = owner_of(ob, session_id);
    if (o) {
        o->held += len;
        return 0;
    }
    auto *grown = static_cast<outbox_owner *>(
        std::realloc(ob->owners, (ob->owner_count + 1) * sizeof(outbox_owner)));
    if (!grown) return -1;
    ob->owners = grown;
    o = &ob->owners[ob->owner_count++];
    std::memset(o, 0, sizeof *o);
    std::memcpy(o->session_id, session_id, std::strlen(session_id) + 1);
    o->held = len;
    return 0;
}

void owner_take(outbox_queue *ob, const char *session_id, size_t len) {
    outbox_owner *o = session_id[0] ? owner_of(ob, session_id) : nullptr;
    if (!o) return;
    o->held -= len;
    if (o->held == 0) *o = ob->owners[--ob->owner_count];
}

}  // namespace

int outbox_push(outbox_queue *ob, const char *owner, const char *frame, size_t len) {
    if (!owner) owner = "";
    const size_t owner_len = std::strlen(owner);
    if (owner_len >= sizeof(outbox_entry::owner)) return -1;
    outbox_entry *e = static_cast<outbox_entry *>(std::malloc(sizeof(outbox_entry) + len));
    if (!e) return -1;
    if (owner_add(ob, owner, len) != 0) {
        std::free(e);
        return -1;
    }
    e->next = nullptr;
    e->seq = ++ob->pushed;
    e->end = 0;
    std::memcpy(e->owner, owner, owner_len + 1);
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

size_t outbox_held_by(const outbox_queue *ob, const char *session_id) {
    const outbox_owner *o = owner_of(ob, session_id);
    return o ? o->held : 0;
}

bool outbox_room_for(const outbox_queue *ob, const char *session_id) {
    // No session can be over a bound then: spares the look-up in the common case.
    if (ob->held < OUTBOX_SESSION_RESERVE) return true;
    const size_t mine = outbox_held_by(ob, session_id);
    return mine < OUTBOX_SESSION_MAX && (ob->held < OUTBOX_MAX || mine < OUTBOX_SESSION_RESERVE);
}

static void drop_head(outbox_queue *ob) {
    outbox_entry *e = ob->head;
    ob->head = e->next;
    if (!ob->head) ob->tail = nullptr;
    if (ob->waiting == e) ob->waiting = e->next;
    ob->held -= e->len;
    owner_take(ob, e->owner, e->len);
    if (e->end == 0) ob->unsent -= e->len;
    secure_wipe(e->text, e->len);
    std::free(e);
}

void outbox_pump(outbox_queue *ob, noise_state *ns, ws_conn *ws) {
    bool handed = false;
    while (ob->waiting && !ws_is_closed(ws) && ns->transport_ready) {
        outbox_entry *e = ob->waiting;
        if (e->len > NOISE_MAX_PLAINTEXT) {
            // No connection can ever carry it; like any frame that does not fit, it is lost.
            e->end = 1;
            ob->unsent -= e->len;
            ob->waiting = e->next;
            continue;
        }
        // The rest of the turn's frames (pongs, acks, results) and the delivery mark must still
        // find room: the transmit buffer refuses what does not fit, and that would be lost.
        if (ws_tx_queued(ws) + e->len > WS_TX_MAX - OUTBOX_TX_HEADROOM) break;
        if (noise_send(ns, ws, reinterpret_cast<const uint8_t *>(e->text), e->len) != 0) break;
        wire_log("\xE2\x86\x92 send", static_cast<long>(e->len),
                 reinterpret_cast<const uint8_t *>(e->text));
        e->end = ws_tx_written(ws) + ws_tx_queued(ws);
        ob->unsent -= e->len;
        ob->waiting = e->next;
        handed = true;
    }
    // The mark leaves right behind them, in the same flush: a connection cut just after would
    // otherwise leave them read but not known to be.
    if (handed) ws_ask_mark(ws);
}

// How far the peer's TCP has acknowledged the stream: what a middlebox took counts too, so
// this is only the fallback for a server that answers no delivery mark.
static uint64_t tcp_acknowledged(const ws_conn *ws) {
    int unacked = 0;
    if (ioctl(ws_socket(ws), SIOCOUTQ, &unacked) != 0 || unacked < 0) return 0;
    const uint64_t pending = static_cast<uint64_t>(unacked);
    const uint64_t written = ws_tx_written(ws);
    return written > pending ? written - pending : 0;
}

void outbox_settle(outbox_queue *ob, ws_conn *ws) {
    if (ws_socket(ws) < 0) return;
    uint64_t delivered = ws->mark_answered;
    // Only a server heard from long after the first mark was asked is one that ignores pings:
    // a half-open link that swallows everything and says nothing keeps its frames here.
    if (delivered == 0 && ws->mark_first_ms != 0 &&
        now_ms() - ws->mark_first_ms >= OUTBOX_MARK_WAIT_MS &&
        ws->last_rx_ms - ws->mark_first_ms >= OUTBOX_MARK_WAIT_MS)
        delivered = tcp_acknowledged(ws);
    while (ob->head && ob->head != ob->waiting && ob->head->end <= delivered) drop_head(ob);
    // Frames handed and not known delivered: a mark after them tells when they are.
    if (ob->head && ob->head != ob->waiting && !ws_is_closed(ws)) ws_ask_mark(ws);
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

void outbox_free(outbox_queue *ob) {
    while (ob->head) drop_head(ob);
    std::free(ob->owners);
    const uint64_t pushed = ob->pushed;
    std::memset(ob, 0, sizeof *ob);
    ob->pushed = pushed;  // a sequence number is never given twice
}
