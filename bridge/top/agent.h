#pragma once
// The agent's run-mode record and one connection attempt: TCP, WebSocket to the backend,
// the Noise handshake, the auth frame, then the single 50 ms poll loop until the
// connection ends. The record lives for the whole process; each attempt starts from
// cleared connection fields, while sessions and the local listener survive.
//
// Components hook into the loop through the call points in agent.cpp: every decrypted
// inbound message goes to `agent_dispatch`, every turn runs the session tick. They end an
// attempt only through `agent_set_error`.

#include <cstddef>
#include <cstdint>

#include "bridge/device/localep.h"
#include "bridge/jobs/jobs.h"
#include "bridge/runs/session.h"
#include "bridge/top/dispatch.h"
#include "bridge/top/inbox.h"
#include "bridge/wire/noise.h"
#include "bridge/wire/outbox.h"
#include "bridge/wire/ws.h"

constexpr const char *AGENT_WS_PATH = "/ws/v2/bridge";
constexpr size_t AGENT_RX_CAP = 65568;
constexpr int AGENT_CONNECT_TIMEOUT_MS = 10000;
constexpr int AGENT_POLL_MS = 50;
constexpr int64_t AGENT_PING_AFTER_MS = 30000;
constexpr int64_t AGENT_DEAD_AFTER_MS = 45000;
constexpr int64_t AGENT_IDENTITY_DELAY_MS = 100;
constexpr size_t AGENT_PLAIN_CAP = 65536;
// How long one loop turn spends on received messages (run starts above all) before the rest
// waits for the next turn.
constexpr int64_t AGENT_INBOX_BUDGET_MS = 8;
// The job workers are not read while this much waits to leave (agent_tx_backlog): a frame the
// transmit buffer refused would be lost.
constexpr size_t AGENT_JOBS_BACKLOG_MAX = 1048576;

struct bridge_ctx {
    ws_conn ws;
    noise_state noise;          // transport_ready says whether frames may be sent
    const char *device_id;      // borrowed from the credentials in use
    const char *device_secret;  // borrowed
    const char *session_token;  // the vantrel session token, or null
    const char *user_label;     // the profile's userEmail
    local_endpoint local;       // the discovery listener and its open exchanges
    int32_t vantrel;
    char todo_id[40];
    char workspace[1024];
    int32_t closing;  // the loop stops at the end of the current turn
    int32_t failed;
    int32_t identity_sent;
    int32_t authenticated;
    int64_t auth_sent_ms;
    char device_token[80];  // the device session token the backend hands over
    char api_url[320];
    int32_t update_pending;
    uint16_t close_code;
    int32_t closed_by_server;
    char close_reason[128];
    char last_error[160];
    job_slot jobs[JOBS_MAX];  // the job workers of this attempt
    int32_t cloud_ssh_enabled;
    int32_t backend_key_pinned;
    run_ctx runs;           // the session table and the run engine's links; survives attempts
    dispatch_ctx dispatch;  // the inbound messages' links
    outbox_queue outbox;    // the sessions' frames not yet acknowledged; survives attempts
    inbox_queue inbox;      // received messages not handled yet, in arrival order
    uint8_t plain_buf[AGENT_PLAIN_CAP];
};

// Runs one attempt to its end. -1 when it ended before the loop started, else `failed`
// (1): every end is a failure, with its text in last_error and the server's CLOSE in the
// close fields.
int agent_connect_and_serve(bridge_ctx *ctx, const char *device_id, const char *device_secret,
                            const char *host, uint16_t port, const char *path,
                            const uint8_t *pinned_key);
// The WebSocket frame callback for every data frame; `user` is the bridge_ctx.
void agent_on_ws_message(uint8_t opcode, const uint8_t *payload, size_t len, void *user);
// Keeps the first error text of the attempt and makes the loop stop after this turn.
void agent_set_error(bridge_ctx *ctx, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// Clears what an attempt leaves behind so that the next one starts fresh.
void agent_reset_attempt(bridge_ctx *ctx);
// The backend's API base URL for a host and port.
void agent_build_api_url(char *buf, size_t size, const char *host, uint16_t port);
// Hands the outbox's waiting frames to the connection once it is authenticated.
void agent_pump_outbox(bridge_ctx *ctx);
// What waits to leave: the transmit buffer and the outbox's frames not handed over yet.
size_t agent_tx_backlog(const bridge_ctx *ctx);
// Whether a session's shell may be read now: not while the backend has yet to acknowledge too
// much of its frames (outbox_room_for).
bool agent_may_read(const bridge_ctx *ctx, const session *s);
// A decrypted message from the backend: a ping is answered at once, any other message is
// queued behind those not handled yet (agent_handle_inbox).
void agent_deliver(bridge_ctx *ctx, const uint8_t *msg, size_t len);
// Handles queued messages in order for at most AGENT_INBOX_BUDGET_MS (budget_ms < 0: all,
// without holding a run for the shells that are starting).
void agent_handle_inbox(bridge_ctx *ctx, int64_t budget_ms);
// How long the loop may wait for events: 0 while queued messages can be handled now, until
// the first may be when it is a held run, AGENT_POLL_MS when none is queued.
int agent_inbox_wait_ms(const bridge_ctx *ctx);
// Builds the auth frame into buf; its length, or -1 when it does not fit.
long agent_build_auth(const bridge_ctx *ctx, char *buf, size_t cap);
