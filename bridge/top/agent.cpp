#include "bridge/top/agent.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/json.h"
#include "bridge/base/net.h"
#include "bridge/base/parse.h"
#include "bridge/base/stop.h"
#include "bridge/base/version.h"
#include "bridge/device/identity.h"
#include "bridge/device/localep.h"
#include "bridge/device/update.h"
#include "bridge/runs/pool.h"
#include "bridge/runs/probe_link.h"
#include "bridge/runs/tick.h"
#include "bridge/top/agent_send.h"
#include "bridge/top/dispatch.h"
#include "bridge/top/jobs_link.h"

void agent_set_error(bridge_ctx *ctx, const char *fmt, ...) {
    if (ctx->last_error[0] == '\0') {
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(ctx->last_error, sizeof ctx->last_error, fmt, ap);
        va_end(ap);
    }
    ctx->failed = 1;
    ctx->closing = 1;
}

void agent_reset_attempt(bridge_ctx *ctx) {
    ws_init(&ctx->ws);
    noise_wipe(&ctx->noise);
    ctx->closing = 0;
    ctx->failed = 0;
    ctx->identity_sent = 0;
    ctx->authenticated = 0;
    ctx->auth_sent_ms = 0;
    ctx->closed_by_server = 0;
    ctx->close_code = 0;
    ctx->close_reason[0] = '\0';
    ctx->last_error[0] = '\0';
    secure_wipe(ctx->device_token, sizeof ctx->device_token);
}

void agent_build_api_url(char *buf, size_t size, const char *host, uint16_t port) {
    const bool local = is_local_host(host);
    if (local && port != 80) {
        std::snprintf(buf, size, "%s://%s:%u", "http", host, static_cast<unsigned>(port));
    } else {
        std::snprintf(buf, size, "%s://%s", local ? "http" : "https", host);
    }
}

long agent_build_auth(const bridge_ctx *ctx, char *buf, size_t cap) {
    json_writer w = json_writer_at(buf, cap);
    w.raw("{\"type\":\"auth\"");
    if (ctx->session_token) {
        w.raw(",\"sessionToken\":").str(ctx->session_token);
    } else {
        w.raw(",\"deviceId\":").str(ctx->device_id).raw(",\"secret\":").str(ctx->device_secret);
    }
    if (ctx->vantrel) {
        w.raw(",\"vantrel\":true,\"todoId\":")
            .str(ctx->todo_id)
            .raw(",\"workspacePath\":")
            .str(ctx->workspace);
    }
    return w.raw("}").done();
}

size_t agent_tx_backlog(const bridge_ctx *ctx) {
    return ws_tx_queued(&ctx->ws) + ctx->outbox.unsent;
}

bool agent_may_read(const bridge_ctx *ctx, const session *s) {
    return outbox_room_for(&ctx->outbox, s->id);
}

// ---- Call points of the run engine ----------------------------------------------------------
static void dispatch_queued(void *arg, const char *text, size_t len) {
    agent_dispatch(static_cast<dispatch_ctx *>(arg), text, len);
}

void agent_deliver(bridge_ctx *ctx, const uint8_t *msg, size_t len) {
    const char *text = reinterpret_cast<const char *>(msg);
    // A pong changes nothing, so it need not wait behind the runs that arrived before it;
    // every other message keeps its place. One that cannot be queued is handled now.
    if (message_type_is(text, len, "ping") || inbox_push(&ctx->inbox, text, len) != 0)
        agent_dispatch(&ctx->dispatch, text, len);
}

static bool may_take_queued(void *arg, const char *text, size_t len) {
    return dispatch_may_take(static_cast<dispatch_ctx *>(arg), text, len, now_ms(), nullptr);
}

void agent_handle_inbox(bridge_ctx *ctx, int64_t budget_ms) {
    // What is left when the connection ends is handled at once, as without a limit.
    if (ctx->inbox.head)
        inbox_drain(&ctx->inbox, budget_ms < 0 ? INT64_MAX : budget_ms, dispatch_queued,
                    &ctx->dispatch, budget_ms < 0 ? nullptr : may_take_queued);
}

int agent_inbox_wait_ms(const bridge_ctx *ctx) {
    const inbox_entry *head = ctx->inbox.head;
    if (!head) return AGENT_POLL_MS;
    int64_t wait = 0;
    if (dispatch_may_take(&ctx->dispatch, head->text, head->len, now_ms(), &wait)) return 0;
    // A starting shell's begin marker wakes the loop earlier: its terminal is polled.
    return static_cast<int>(wait < 1 ? 1 : wait < AGENT_POLL_MS ? wait : AGENT_POLL_MS);
}

// The per-turn work of sessions, spare shells, jobs and a pending update.
static void agent_turn(bridge_ctx *ctx, int64_t now) {
    session_tick(&ctx->runs);
    pool_tick(now, session_count_running(&ctx->runs) > 0);
    // Like the shells, the workers wait (blocked on their pipes) while the backend is not
    // taking what was already queued; a frame the transmit buffer refused would be lost.
    if (agent_tx_backlog(ctx) < AGENT_JOBS_BACKLOG_MAX)
        jobs_pump(ctx->jobs, now, agent_on_job_frame, agent_on_job_done, ctx);
    if (ctx->update_pending && ctx->vantrel) ctx->update_pending = 0;
    if (ctx->update_pending) {
        for (int i = 0; i < ctx->runs.max_sessions; i++) {
            const session *s = &ctx->runs.sessions[i];
            if (s->in_use && s->step_state == 1) return;  // installs once no step runs
        }
        if (ctx->inbox.head) return;  // nor while received runs wait to start
        ctx->update_pending = 0;
        if (update_install() == 0) {
            // Whatever started the bridge brings it back on the new binary.
            std::fprintf(stderr, "update: installed \xE2\x80\x94 restarting into the new binary\n");
            std::fflush(stderr);
            _exit(0);
        }
    }
}

// Everything an attempt opened ends here; sessions and the local listener stay.
static void agent_end_attempt(bridge_ctx *ctx) {
    jobs_kill_all(ctx->jobs);
    // The last marks answered tell how far the server read; the rest goes to the next one.
    outbox_settle(&ctx->outbox, &ctx->ws);
    if (outbox_requeue(&ctx->outbox) && ws_socket(&ctx->ws) >= 0) {
        // Frames about to be sent again must not also leave from this socket's queue after
        // it is closed: the close discards what is still unsent.
        const struct linger abort_close = {1, 0};
        setsockopt(ws_socket(&ctx->ws), SOL_SOCKET, SO_LINGER, &abort_close, sizeof abort_close);
    }
    ws_close(&ctx->ws);
    noise_wipe(&ctx->noise);
}

static void send_auth(bridge_ctx *ctx) {
    char frame[2048];
    const long n = agent_build_auth(ctx, frame, sizeof frame);
    if (n < 0) {
        secure_wipe(frame, sizeof frame);
        agent_set_error(ctx, "failed to build auth frame");
        return;
    }
    const int r = agent_send_json(ctx, frame, static_cast<size_t>(n));
    secure_wipe(frame, sizeof frame);
    if (r != 0) {
        agent_set_error(ctx, "failed to send auth frame");
        return;
    }
    ctx->auth_sent_ms = now_ms();
}

void agent_on_ws_message(uint8_t opcode, const uint8_t *payload, size_t len, void *user) {
    bridge_ctx *ctx = static_cast<bridge_ctx *>(user);
    if (opcode != WS_OP_BINARY) return;
    const uint32_t was_ready = ctx->noise.transport_ready;
    const long n = noise_receive(&ctx->noise, payload, len, ctx->plain_buf, sizeof ctx->plain_buf);
    if (n < 0) {
        if (was_ready) {
            agent_set_error(ctx, "noise decrypt failed (corrupt frame, replay, or out-of-order)");
        } else {
            agent_set_error(ctx,
                            "noise handshake failed (server identity changed \xE2\x80\x94 re-run "
                            "`%s login`)",
                            BRIDGE_PROGRAM);
        }
        return;
    }
    if (n == 0) {
        send_auth(ctx);
        return;
    }
    wire_log("\xE2\x86\x90 recv", n, ctx->plain_buf);
    if (!ctx->authenticated && ctx->auth_sent_ms != 0) {
        ctx->authenticated = 1;
        if (ctx->user_label && ctx->user_label[0]) {
            std::fprintf(stderr, "\xE2\x9C\x93 Authenticated as %s\n", ctx->user_label);
        } else {
            std::fprintf(stderr, "\xE2\x9C\x93 Authenticated\n");
        }
        if (ctx->vantrel) {
            std::fprintf(stdout, "BRIDGE_READY id=vantrel-%s\n", ctx->todo_id);
            std::fflush(stdout);
        }
        // What the sessions produced while no connection was authenticated, and what the last
        // one did not get acknowledged, leaves first.
        agent_pump_outbox(ctx);
    }
    agent_deliver(ctx, ctx->plain_buf, static_cast<size_t>(n));
}

static void send_identity(bridge_ctx *ctx) {
    char frame[IDENTITY_JSON_CAP];
    const long n = identity_json(frame, sizeof frame, 0);
    if (n < 0 || agent_send_json(ctx, frame, static_cast<size_t>(n)) != 0) {
        agent_set_error(ctx, "failed to send identity frame");
        return;
    }
    ctx->identity_sent = 1;
}

// A backend message that cannot fit the receive buffer is never read: the backend is told why,
// in an error frame about the message as a whole and in the WebSocket's own CLOSE (1009,
// message too big), before the connection ends and the next attempt starts.
static void refuse_oversized(bridge_ctx *ctx) {
    char message[160];
    std::snprintf(message, sizeof message,
                  "a message from the backend exceeds %zu bytes and was not read; reconnecting",
                  AGENT_RX_CAP - 10);
    send_session_error(ctx, nullptr, 0, nullptr, 0, "MESSAGE_TOO_LARGE", message);
    ws_close_with(&ctx->ws, 1009, "message too big");
}

static void record_ws_end(bridge_ctx *ctx) {
    const char *reason = nullptr;
    if (ws_server_closed(&ctx->ws, &ctx->close_code, &reason)) {
        ctx->closed_by_server = 1;
        std::snprintf(ctx->close_reason, sizeof ctx->close_reason, "%s", reason);
    }
}

int agent_connect_and_serve(bridge_ctx *ctx, const char *device_id, const char *device_secret,
                            const char *host, uint16_t port, const char *path,
                            const uint8_t *pinned_key) {
    ctx->device_id = device_id;
    ctx->device_secret = device_secret;
    // A port another agent holds is tried again at the next attempt.
    if (ctx->local.listener < 0 && !ctx->vantrel) ctx->local.listener = local_endpoint_open();
    agent_build_api_url(ctx->api_url, sizeof ctx->api_url, host, port);
    ctx->backend_key_pinned = pinned_key ? 1 : 0;
    if (noise_init(&ctx->noise, pinned_key) != 0) {
        agent_set_error(ctx, "failed to initialize noise (bad server pubkey?)");
        return -1;
    }
    if (ws_connect(&ctx->ws, host, port, path, AGENT_RX_CAP, AGENT_CONNECT_TIMEOUT_MS) != 0) {
        agent_set_error(ctx, "%s", ws_error(&ctx->ws));
        noise_wipe(&ctx->noise);
        return -1;
    }
    if (noise_send_message1(&ctx->noise, &ctx->ws) != 0) {
        agent_set_error(ctx, "failed to start noise handshake");
        agent_end_attempt(ctx);
        return -1;
    }
    const size_t nfds =
        static_cast<size_t>(ctx->runs.max_sessions > 0 ? ctx->runs.max_sessions : 1) + 2 +
        JOBS_MAX + LOCAL_POLL_FDS_MAX + 1;
    struct pollfd *fds = static_cast<struct pollfd *>(std::calloc(nfds, sizeof *fds));
    if (!fds) {
        agent_set_error(ctx, "out of memory allocating pollfds");
        agent_end_attempt(ctx);
        return -1;
    }

    while (!ctx->closing) {
        nfds_t count = 0;
        // A full inbox leaves further messages in the socket until the loop has caught up.
        const short rx = inbox_full(&ctx->inbox) ? 0 : POLLIN;
        fds[count++] = {ws_socket(&ctx->ws),
                        static_cast<short>(rx | (ws_tx_queued(&ctx->ws) ? POLLOUT : 0)), 0};
        // Shells of running steps wake the loop as soon as they print, unless the backend has
        // yet to take what the session already sent (then the tick does not read them either).
        for (int i = 0; i < ctx->runs.max_sessions; i++) {
            const session *s = &ctx->runs.sessions[i];
            const int fd = s->in_use && s->step_state == 1 && agent_may_read(ctx, s)
                               ? pty_pollable_descriptor(&s->pty)
                               : -1;
            if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
        }
        // The prompt probe's answers are taken as soon as they come.
        if (probe_link_fd() >= 0) fds[count++] = {probe_link_fd(), POLLIN, 0};
        int stop_at = -1;
        if (stop_fd() >= 0) {
            stop_at = static_cast<int>(count);
            fds[count++] = {stop_fd(), POLLIN, 0};
        }
        const nfds_t local_at = count;
        count += static_cast<nfds_t>(local_endpoint_poll_fds(&ctx->local, fds + count));
        const nfds_t local_count = count - local_at;
        // Job workers wake the loop as soon as they write, under the same condition.
        if (agent_tx_backlog(ctx) < AGENT_JOBS_BACKLOG_MAX)
            count += static_cast<nfds_t>(jobs_poll_fds(ctx->jobs, fds + count, JOBS_MAX));
        // Messages carried over from the last turn are handled without waiting, unless the
        // first is a run held until a starting shell is up.
        const int r = poll(fds, count, agent_inbox_wait_ms(ctx));
        if (r < 0 && errno != EINTR) {
            agent_set_error(ctx, "poll failed (%s)", std::strerror(errno));
            break;
        }
        if (stop_at >= 0 && (fds[stop_at].revents & POLLIN) && stop_requested()) {
            ctx->closing = 1;
            break;
        }
        if (r > 0) {
            const short ev = fds[0].revents;
            if (ev & (POLLERR | POLLNVAL)) {
                agent_set_error(ctx, "socket error (revents=0x%x)", static_cast<unsigned>(ev));
                break;
            }
            if (ev & (POLLIN | POLLHUP)) {
                const int rr = ws_receive(&ctx->ws, agent_on_ws_message, ctx);
                record_ws_end(ctx);
                if (ctx->ws.too_big) refuse_oversized(ctx);
                if (rr != 0 || ws_is_closed(&ctx->ws)) {
                    if (ws_error(&ctx->ws)[0]) {
                        agent_set_error(ctx, "%s", ws_error(&ctx->ws));
                    } else if (ctx->identity_sent) {
                        agent_set_error(ctx,
                                        "peer closed connection (server died or network dropped)");
                    } else {
                        agent_set_error(ctx, "peer closed connection before authentication");
                    }
                    ws_flush(&ctx->ws);
                    break;
                }
            }
            if ((ev & POLLOUT) && ws_flush(&ctx->ws) != 0) {
                agent_set_error(ctx, "%s", ws_error(&ctx->ws));
                break;
            }
        }
        // Also on a turn without events: an exchange past its deadline is dropped.
        local_endpoint_serve(&ctx->local, fds + local_at, local_count,
                             ctx->vantrel ? nullptr : ctx->device_id, now_ms());
        // Pongs answered by the receive leave before the queued messages are worked on.
        agent_flush_now(ctx);
        agent_handle_inbox(ctx, AGENT_INBOX_BUDGET_MS);
        const int64_t now = now_ms();
        if (ctx->noise.transport_ready && !ctx->identity_sent && ctx->auth_sent_ms != 0 &&
            now - ctx->auth_sent_ms >= AGENT_IDENTITY_DELAY_MS) {
            send_identity(ctx);
            if (!ctx->identity_sent) break;
        }
        agent_turn(ctx, now);
        agent_pump_outbox(ctx);
        outbox_settle(&ctx->outbox, &ctx->ws);
        if (ws_check_liveness(&ctx->ws, AGENT_PING_AFTER_MS, AGENT_DEAD_AFTER_MS)) {
            agent_set_error(
                ctx, "%s",
                ws_error(&ctx->ws)[0] ? ws_error(&ctx->ws) : "connection liveness check failed");
            break;
        }
        if (ws_tx_queued(&ctx->ws) && ws_flush(&ctx->ws) != 0) {
            agent_set_error(ctx, "%s", ws_error(&ctx->ws));
            break;
        }
    }
    std::free(fds);
    // Whatever was received is handled as if the turn had had time for it; the sessions'
    // frames wait in the outbox for the next connection.
    if (!stop_requested()) agent_handle_inbox(ctx, -1);
    agent_end_attempt(ctx);
    return ctx->failed;
}
