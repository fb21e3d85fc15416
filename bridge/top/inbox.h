#pragma once
// Received messages waiting for their turn. Starting a run costs a shell start; a burst of
// runs read at once would hold the loop long enough to leave pings unanswered and shells
// unread. The loop hands messages over from here in arrival order, a bounded time's worth
// per turn, and carries the rest to the next turn.

#include <cstddef>
#include <cstdint>

struct inbox_entry {
    inbox_entry *next;
    size_t len;
    char text[];
};

// The loop stops reading the socket while this much waits, so a backend sending faster than
// runs can start is slowed by TCP instead of growing the agent's memory.
constexpr size_t INBOX_MAX_BYTES = 8u << 20;

struct inbox_queue {
    inbox_entry *head;
    inbox_entry *tail;
    size_t count;
    size_t bytes;  // message bytes queued
};

// Queues a copy of the message at the end. 0, or -1 when out of memory.
int inbox_push(inbox_queue *q, const char *text, size_t len);
// Hands the queued messages to fn in order, each removed before fn sees it, until none is
// left or budget_ms have passed since the first; at least one is handed over, unless
// may_take (when given) says the first must wait: then it and all behind it stay, in order.
// The number handed over.
size_t inbox_drain(inbox_queue *q, int64_t budget_ms,
                   void (*fn)(void *arg, const char *text, size_t len), void *arg,
                   bool (*may_take)(void *arg, const char *text, size_t len) = nullptr);
void inbox_free(inbox_queue *q);
// Whether the queue holds INBOX_MAX_BYTES or more, so no more should be read for now.
bool inbox_full(const inbox_queue *q);
