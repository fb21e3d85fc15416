#pragma once
// The preview relay: the backend registers a port on this device's loopback interface and
// then sends each HTTP request for the preview as a "preview:http_request" message. The
// daemon checks the port and starts a worker of kind 2, which replays the request over
// HTTP/1.0 to 127.0.0.1 and emits the answer as finished "preview:http_response_chunk"
// messages (one worker frame each) that the daemon forwards unchanged.

#include <cstddef>
#include <cstdint>

#include "bridge/base/json.h"
#include "bridge/jobs/jobs.h"

constexpr int PREVIEW_PORTS_MAX = 32;
constexpr int64_t PREVIEW_REGISTRATION_MS = 86400000;
constexpr size_t PREVIEW_BODY_MAX = 3670016;

struct preview_port {
    int32_t port;        // 0: free entry
    int64_t expires_ms;  // registration time + 24 hours
};

// The process-wide registration table (it survives reconnections).
extern preview_port preview_ports[PREVIEW_PORTS_MAX];

// 0 when 127.0.0.1:port accepts a connection within 3 s (closed at once); -1 with the
// connect error text otherwise.
int preview_probe_listener(int port, char *err, size_t err_size);
// Registers or refreshes the port for 24 hours from now.
void preview_ports_add(int port);
void preview_ports_add_at(int port, int64_t now);
// 0 when the request payload's port is registered and not expired; -1 with the error text.
int preview_ports_check(const char *payload, size_t len, char *err, size_t err_size);
int preview_ports_check_at(const char *payload, size_t len, char *err, size_t err_size,
                           int64_t now);

// The kind 2 worker function: runs preview_fetch and always succeeds (the fetch reports its
// own failures as chunks).
int job_preview_fetch(const char *payload, size_t len, job_emit_fn emit, void *emit_ctx);
// One relay: validates the request, fetches, emits the head and body chunks or an error.
void preview_fetch(const char *payload, size_t len, job_emit_fn emit, void *emit_ctx);

// Builds the HTTP/1.0 request into *out (allocated; the caller frees it). The request's
// length, -1 out of memory, -2 malformed request headers. headers may be null.
long preview_build_request(const char *method, size_t method_len, const char *path, size_t path_len,
                           int port, const char *headers, size_t headers_len, const uint8_t *body,
                           size_t body_len, char **out);

// What a complete response looks like once parsed (spans into the received bytes).
struct preview_response {
    int status;
    const char *header;  // the status line up to and including CR LF CR LF
    size_t header_len;
    const uint8_t *body;
    size_t body_len;
};
// Splits and checks a received response. 0, or -1 with the error text to send.
int preview_parse_response(const uint8_t *data, size_t len, preview_response *out,
                           const char **error);
// Emits the head chunk and the body chunks of a parsed response; -1 when a chunk could not
// be built (its error chunk already emitted) or an emit failed.
int preview_emit_response(const char *request_id, size_t id_len, const preview_response *r,
                          job_emit_fn emit, void *emit_ctx);

// The beginning every chunk shares, up to the seq value.
json_writer &preview_chunk_begin(json_writer &w, const char *request_id, size_t id_len, long seq);
// Emits an error chunk (seq 0, done) and logs it.
void preview_emit_error(job_emit_fn emit, void *emit_ctx, const char *request_id, size_t id_len,
                        const char *text);
// Connection, Keep-Alive, Set-Cookie, Transfer-Encoding, Content-Length, any case.
bool preview_is_dropped_response_header(const char *name, size_t len);
// The Content-Length value of a header block (end of header included), saturated at
// SIZE_MAX; 0 when there is none.
int preview_content_length(const char *header, size_t header_len, size_t *value);
