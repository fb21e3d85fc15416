#pragma once
// The status frames of runs, kept so that every new authenticated connection gets them again:
// a run's run_started and its latest status (step_awaiting_input, step_done or exit). The
// protocol has no acknowledgement, so a connection that broke may have taken them with it
// unread, and the backend would wait for a step that ended long ago. The backend keys them by
// session and block, so a repeat changes nothing there. A run is remembered while it goes on
// and for RUN_STATUS_KEEP_MS after it ended; its output is not kept (a repeat of output would
// show twice).

#include <cstddef>
#include <cstdint>

struct outbox_queue;

constexpr int64_t RUN_STATUS_KEEP_MS = 60000;
constexpr size_t RUN_STATUS_MAX = 512;  // runs remembered at most: the oldest ended go first

enum run_status_kind {
    RUN_STATUS_STARTED,  // run_started
    RUN_STATUS_PARKED,   // step_awaiting_input
    RUN_STATUS_ENDED,    // step_done, or exit
};

struct run_status {
    char session_id[40];
    char block_id[72];
    char *started;  // the run_started frame, or null
    size_t started_len;
    char *latest;  // the newest later status frame, or null
    size_t latest_len;
    uint64_t queued_seq;  // the outbox's number for the newest frame of this run
    int64_t ended_ms;     // 0 while the run goes on
};

struct run_status_table {
    run_status *runs;
    size_t count;
    size_t cap;
};

// Remembers a status frame of the run (session id, block id) that was pushed to the outbox as
// `seq`. Best effort: without memory the run is not remembered.
void run_status_note(run_status_table *t, const char *session_id, const char *block_id,
                     size_t block_id_len, run_status_kind kind, const char *frame, size_t len,
                     uint64_t seq, int64_t now_ms);
// After an authentication: forgets the runs that ended more than RUN_STATUS_KEEP_MS ago, then
// pushes to the outbox again, run_started first, the frames of every run whose newest frame
// the outbox no longer holds (one it holds goes out anyway). The number of runs pushed.
int run_status_resend(run_status_table *t, outbox_queue *ob, int64_t now_ms);
void run_status_free(run_status_table *t);
