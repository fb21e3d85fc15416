#pragma once
// The local discovery endpoint: a minimal HTTP/1.0 server on 127.0.0.1 that answers
// GET /identity with this device's id, so that a browser extension or a page of an allowed
// origin can tell which device runs here. It lives inside the agent's loop without ever
// waiting in it: the listener and every open exchange are descriptors of the loop's poll set,
// each exchange non-blocking with a deadline of its own, LOCAL_ENDPOINT_BUDGET_MS after its
// accept. A client that sends nothing costs the loop nothing but a slot.

#include <poll.h>

#include <cstddef>
#include <cstdint>

constexpr uint16_t LOCAL_ENDPOINT_PORT = 43127;  // BRIDGE_LOCAL_PORT overrides it (0: any)
constexpr int LOCAL_ENDPOINT_BUDGET_MS = 300;
constexpr size_t LOCAL_REQUEST_MAX = 2048;  // NUL included
constexpr size_t LOCAL_ANSWER_MAX = 1024;
// Exchanges open at once; while all are taken, further clients wait in the listen backlog
// until a deadline frees a slot.
constexpr int LOCAL_CLIENTS_MAX = 32;
// Poll entries the endpoint may add to the loop's set: the listener and every exchange.
constexpr size_t LOCAL_POLL_FDS_MAX = LOCAL_CLIENTS_MAX + 1;

// One exchange: the request read so far, then the answer being sent from the same buffer.
struct local_client {
    int fd;  // -1: the slot is free
    int64_t deadline_ms;
    bool answering;  // the request is complete and `buf` holds the answer
    size_t got;      // request bytes read, or answer bytes sent
    size_t answer_len;
    char buf[LOCAL_REQUEST_MAX];
};

struct local_endpoint {
    int listener;  // -1 while none is open
    local_client clients[LOCAL_CLIENTS_MAX];
};

// No listener and no exchange.
void local_endpoint_init(local_endpoint *ep);

// A listening, non-blocking, close-on-exec socket on 127.0.0.1, or -1 (no message).
int local_endpoint_open();

// The entries the loop polls for the endpoint, written to `out` (room for LOCAL_POLL_FDS_MAX);
// their number. The listener is left out while every slot is taken.
size_t local_endpoint_poll_fds(const local_endpoint *ep, pollfd *out);

// One turn of the endpoint after the loop's poll, `fds` being the entries poll_fds gave (with
// their revents): accepts at most one new client, moves every ready exchange on as far as it
// goes without waiting, and drops each exchange whose deadline has passed, unanswered.
// `device_id` nullptr or empty: /identity is not found.
void local_endpoint_serve(local_endpoint *ep, const pollfd *fds, size_t n, const char *device_id,
                          int64_t now_ms);

// Closes every exchange and the listener.
void local_endpoint_close(local_endpoint *ep);

// The pieces of one exchange, without sockets.
// True for an origin that may read the answer (https, browser extensions, local dev servers).
bool local_origin_allowed(const char *origin);
// The value of the first "Origin:" header line, or "" when there is none or it is 256 bytes
// or longer.
void local_request_origin(const char *request, size_t size, char *out, size_t cap);
// The full answer to a complete request head; its length, or -1 when it does not fit (the
// request is then dropped without an answer).
long local_build_answer(const char *request, size_t size, const char *device_id, char *out,
                        size_t cap);
