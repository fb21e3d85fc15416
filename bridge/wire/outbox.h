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
// sent twice, and one a server read but never handled is lost.

#include <cstddef>
#include <cstdint>

struct noise_state;
struct ws_conn;

// What the outbox holds at most (plaintext of every frame not yet acknowledged): the same
// bound as the WebSocket's transmit buffer.
constexpr size_t OUTBOX_MAX = 8388608;

struct outbox_entry {
    outbox_entry *next;
    uint64_t seq;  // 1 for the first frame ever pushed, then counting up
    uint64_t end;  // stream position of the frame's last byte once handed; 0 while waiting
    size_t len;
    char text[];
};

// Output bytes left out for one session because the bound was passed.
struct outbox_cut {
    char session_id[40];
    uint64_t dropped;
};

struct outbox_queue {
    outbox_entry *head;
    outbox_entry *tail;
    outbox_entry *waiting;  // the first entry not handed to the current connection
    size_t held;            // plaintext bytes of every entry
    size_t unsent;          // plaintext bytes of the entries not handed yet
    uint64_t pushed;        // frames pushed so far: the newest entry's seq
    outbox_cut *cuts;
    size_t cut_count;
};

// Queues a copy of the frame. A frame that is not `essential` (output) is refused when it would
// take the outbox past OUTBOX_MAX; essential frames are always taken. 0, or -1 when refused or
// out of memory.
int outbox_push(outbox_queue *ob, const char *frame, size_t len, int essential);
// Whether the frame pushed as `seq` is still held (waiting, or handed and not acknowledged).
bool outbox_holds(const outbox_queue *ob, uint64_t seq);
// Hands the waiting frames, in order, to the connection until it refuses one. Logs each.
void outbox_pump(outbox_queue *ob, noise_state *ns, ws_conn *ws);
// How long a delivery mark may go unanswered before the TCP acknowledgement stands in for it
// (a server that answers no ping).
constexpr int64_t OUTBOX_MARK_WAIT_MS = 10000;

// Forgets the handed frames the server has read, and asks a delivery mark for the rest.
void outbox_settle(outbox_queue *ob, ws_conn *ws);
// The connection is ending: what it did not get acknowledged waits for the next one. 1 when
// any handed frame was taken back.
int outbox_requeue(outbox_queue *ob);
// Counts output bytes left out for a session; outbox_cut_take answers and clears the count.
void outbox_cut_add(outbox_queue *ob, const char *session_id, uint64_t bytes);
uint64_t outbox_cut_take(outbox_queue *ob, const char *session_id);
void outbox_free(outbox_queue *ob);
