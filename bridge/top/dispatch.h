#pragma once

#include <cstddef>
#include <cstdint>

// Inbound messages: every decrypted message from the backend is validated here and routed to
// the run engine, or answered directly (ping), or stored (subagent_token). Every outcome the
// backend sees is a frame; malformed messages get error frames, unknown ones nothing.

struct run_ctx;

enum { INPUT_MAX = 4096 };

// The dispatcher's own answers (the agent fills this in). A NULL entry sends nothing.
// Optional ids have length 0 when absent.
struct dispatch_frames {
    void *arg;
    void (*session_error)(void *arg, const char *session_id, size_t session_id_len,
                          const char *block_id, size_t block_id_len, const char *code,
                          const char *message);
    void (*request_error)(void *arg, const char *session_id, size_t session_id_len,
                          const char *request_id, size_t request_id_len, const char *code,
                          const char *message);
    void (*ack)(void *arg, const char *request_id, size_t len);
    void (*pong)(void *arg, const char *request_id, size_t len);  // len 0: none
    void (*fc_result)(void *arg, const char *request_id, size_t request_id_len,
                      const char *agent_id, size_t agent_id_len, const char *edge_id,
                      size_t edge_id_len, const char *result, size_t result_len);
    void (*fc_error)(void *arg, const char *request_id, size_t request_id_len, const char *agent_id,
                     size_t agent_id_len, const char *edge_id, size_t edge_id_len,
                     const char *error);
    void (*preview_error)(void *arg, const char *request_id, size_t len, const char *error);
};

// A device function served by another component: the call's args object and the ids its
// answer carries.
typedef void (*device_function_fn)(void *arg, const char *args, size_t args_len,
                                   const char *request_id, size_t request_id_len,
                                   const char *agent_id, size_t agent_id_len, const char *edge_id,
                                   size_t edge_id_len);

// The other components messages are handed to. A NULL entry means the component is absent.
struct dispatch_hooks {
    void *arg;
    // Stores a received device session token in the current profile (not in vantrel mode).
    void (*save_device_token)(void *arg, const char *token, size_t len);
    // The job-backed components (a NULL entry answers as if the component were absent):
    // a "preview:http_request" payload object, admitted and relayed;
    void (*preview_request)(void *arg, const char *payload, size_t len);
    // the device functions "scan_tools" and "preview_register_port": each answers the call
    // with a result or an error (args null when absent);
    device_function_fn scan_tools;
    device_function_fn register_port;
    // "cloud_ssh_offer" (offer 1) and "cloud_ssh_config" (offer 0), the whole message.
    void (*cloud_ssh)(void *arg, int offer, const char *text, size_t len);
};

struct dispatch_ctx {
    run_ctx *runs;  // runs, input and detach go to the run engine
    dispatch_frames frames;
    dispatch_hooks hooks;
};

void agent_dispatch(dispatch_ctx *ctx, const char *text, size_t len);

// Whether the message may be handled now: a run that needs a new shell waits while as many
// shells as may be starting at once are starting (start_gate.h), *wait_ms (if given) at most.
bool dispatch_may_take(const dispatch_ctx *ctx, const char *text, size_t len, int64_t now,
                       int64_t *wait_ms);

// 36 characters, "-" at 8, 13, 18 and 23, hexadecimal digits of either case elsewhere.
int uuid_text_valid(const char *s, size_t len);

// Whether a received message's "type" is the string `name`.
bool message_type_is(const char *text, size_t len, const char *name);
