#pragma once
// The prompt probe's reads of /proc, done by a child of the agent: reading another process's
// files there waits while that process is in an exec, and under a burst of runs such a wait
// held the loop for seconds. The loop sends a question and takes the answer when it comes;
// only the child waits. A child that has not answered for PROBE_LINK_STUCK_MS is replaced.

#include <sys/types.h>

#include <cstdint>

enum { PROBE_LINK_STUCK_MS = 2000 };

struct probe_question {
    uint64_t seq;
    int32_t slot;
    pid_t shell;
    pid_t fg;  // the terminal's foreground process group
    dev_t tty_dev;
};

struct probe_answer {
    uint64_t seq;
    int32_t slot;
    pid_t shell;
    int32_t value;        // as pty_query_stdin_waiter's
    int32_t via_dev_tty;  // the waiter reads the terminal through /dev/tty
    pid_t waiter;
};

// Starts the child now, before the agent holds anything secret; otherwise the first question
// starts it. False when it could not be started.
bool probe_link_start();

// Queues a question without waiting; its sequence number (never 0), or 0 when the child is
// not there or cannot take it now.
uint64_t probe_link_ask(int32_t slot, pid_t shell, pid_t fg, dev_t tty_dev);

// The next answer that arrived, without waiting; false when none. Replaces a child that has
// left a question unanswered too long.
bool probe_link_take(probe_answer *out);

// Whether the question will never be answered: the child it went to is gone.
bool probe_link_lost(uint64_t seq);

// The descriptor the loop may poll for answers, or -1.
int probe_link_fd();

// Ends the child (the agent's end, and tests).
void probe_link_stop();
