#pragma once
// The local discovery endpoint: a minimal HTTP/1.0 server on 127.0.0.1 that answers
// GET /identity with this device's id, so that a browser extension or a page of an allowed
// origin can tell which device runs here. It lives inside the agent's loop: one request per
// turn, each bounded to LOCAL_ENDPOINT_BUDGET_MS.

#include <cstddef>
#include <cstdint>

constexpr uint16_t LOCAL_ENDPOINT_PORT = 43127;  // BRIDGE_LOCAL_PORT overrides it (0: any)
constexpr int LOCAL_ENDPOINT_BUDGET_MS = 300;
constexpr size_t LOCAL_REQUEST_MAX = 2048;  // NUL included
constexpr size_t LOCAL_ANSWER_MAX = 1024;

// A listening, non-blocking, close-on-exec socket on 127.0.0.1, or -1 (no message).
int local_endpoint_open();

// Accepts and answers at most one request on the listener; returns when it is answered,
// dropped or nothing was waiting. `device_id` nullptr or empty: /identity is not found.
void local_endpoint_serve(int listener, const char *device_id);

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
