#pragma once
// The frames of live sessions (output, run_started, step_awaiting_input, step_done, exit) on
// their way to the backend, kept apart from any one connection so that a reconnect neither
// refuses nor loses them. A frame waits here until the connection is authenticated, is then
// handed to it in order, and is forgotten only once the server's WebSocket has read it: a
// delivery mark (a ping carrying the stream position, ws_ask_mark) follows the frames handed,
// and its pong says that everything before it was read. A TCP acknowledgement does not: a
// proxy acknowledges what it then loses in a reset. A frame the connection ended with
// undelivered is handed to the next authenticated connection, whole (encrypted anew for it),
// in its place at the front, never continued from where the broken one stopped. The protocol
// has no acknowledgement of its own: a frame the backend read after the last answered mark is
// sent twice (output frames carry their "offset", so a backend keeps each byte once), and one
// a server read but never handled is lost.

#include <cstddef>
#include <cstdint>

struct noise_state;
struct ws_conn;

// The outbox never refuses or cuts a frame: what bounds it is that a session's shell is not
// read while the session holds too much here (outbox_room_for), so a flood blocks its shell
// instead of losing its output. Bytes are the frames' plaintext, handed and waiting alike.
constexpr size_t OUTBOX_SESSION_MAX = 1048576;  // one session's frames not yet acknowledged
constexpr size_t OUTBOX_MAX = 8388608;          // all sessions together
// What every session may hold even when the others together filled OUTBOX_MAX, so that one
// flooding run cannot stall the rest.
constexpr size_t OUTBOX_SESSION_RESERVE = 65536;

struct outbox_entry {
    outbox_entry *next;
    uint64_t seq;    // 1 for the first frame ever pushed, then counting up
    uint64_t end;    // stream position of the frame's last byte once handed; 0 while waiting
    char owner[40];  // the session's id, empty for a frame of no session
    size_t len;
    char text[];
};

// What one session holds in the outbox.
struct outbox_owner {
    char session_id[40];
    size_t held;
};

struct outbox_queue {
    outbox_entry *head;
    outbox_entry *tail;
    outbox_entry *waiting;  // the first entry not handed to the current connection
    size_t held;            // plaintext bytes of every entry
    size_t unsent;          // plaintext bytes of the entries not handed yet
    uint64_t pushed;        // frames pushed so far: the newest entry's seq
    outbox_owner *owners;   // the sessions holding entries
    size_t owner_count;
};

// Queues a copy of the frame of session `owner` (null or empty: none). 0, or -1 when out of
// memory.
int outbox_push(outbox_queue *ob, const char *owner, const char *frame, size_t len);
// Bytes the session's frames hold (waiting, or handed and not acknowledged).
size_t outbox_held_by(const outbox_queue *ob, const char *session_id);
// Whether the session's shell may be read: it holds less than OUTBOX_SESSION_MAX, and either
// all sessions together hold less than OUTBOX_MAX or it holds less than its reserve.
bool outbox_room_for(const outbox_queue *ob, const char *session_id);
// What the outbox leaves free of the WebSocket's transmit buffer for the frames that do not
// wait in it.
constexpr size_t OUTBOX_TX_HEADROOM = 262144;

// Hands the waiting frames, in order, to the connection until it refuses one or the transmit
// buffer would keep less than OUTBOX_TX_HEADROOM free. Logs each.
void outbox_pump(outbox_queue *ob, noise_state *ns, ws_conn *ws);
// How long a delivery mark may go unanswered, while the server is heard from, before the TCP
// acknowledgement stands in for it (a server that answers no ping).
constexpr int64_t OUTBOX_MARK_WAIT_MS = 10000;

// Forgets the handed frames the server has read, and asks a delivery mark for the rest.
void outbox_settle(outbox_queue *ob, ws_conn *ws);
// The connection is ending: what it did not get acknowledged waits for the next one. 1 when
// any handed frame was taken back.
int outbox_requeue(outbox_queue *ob);
void outbox_free(outbox_queue *ob);
