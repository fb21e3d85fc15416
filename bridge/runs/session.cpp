#include "bridge/runs/session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/net.h"
#include "bridge/base/random.h"
#include "bridge/base/shell_quote.h"
#include "bridge/base/shells.h"
#include "bridge/runs/pool.h"
#include "bridge/runs/start_gate.h"

#define POSIX_ECHO_OFF "stty -echo 2>/dev/null; "

const char SESSION_POSIX_INIT_LINE[] = POSIX_ECHO_OFF
    "PS1=; PS2=; export PAGER=cat GH_PAGER=cat GIT_PAGER=cat "
    "MANPAGER=cat SYSTEMD_PAGER=cat AWS_PAGER=\n";

const char *session_posix_init_line(const char *shell) {
    if (shell_reads_startup_files(shell)) return SESSION_POSIX_INIT_LINE;
    return SESSION_POSIX_INIT_LINE + sizeof POSIX_ECHO_OFF - 1;
}

namespace {

const char kHex[] = "0123456789abcdef";
const size_t kIdListMax = 624;

const char kCmdInitLine[] = "echo off\r\n";

// The sudo helper and the subshell around the command; identical in both POSIX forms. The
// command reaches the subshell as one quoted word that it evaluates: its text is never parsed
// together with the wrapper, so an empty command or one with a syntax error still gets both
// markers and ends with the shell's own status and error text.
const char kSudoAndTrap[] =
    "; [ -n \"$SUDO_ASKPASS\" ] && sudo() ( for a; do case $a in --) break;; "
    "--stdin|-S|-[!-]*S*) exec sudo \"$@\";; esac; done; exec sudo -A \"$@\" ); trap : INT; "
    "( eval ";

int put(char *buf, size_t cap, size_t *pos, const void *bytes, size_t n) {
    if (n >= cap - *pos) return -1;
    std::memcpy(buf + *pos, bytes, n);
    *pos += n;
    buf[*pos] = '\0';
    return 0;
}

int puts_(char *buf, size_t cap, size_t *pos, const char *text) {
    return put(buf, cap, pos, text, std::strlen(text));
}

void copy_text(char *dst, size_t cap, size_t *dst_len, const char *src, size_t len) {
    if (len >= cap) len = cap - 1;
    std::memcpy(dst, src, len);
    dst[len] = '\0';
    if (dst_len) *dst_len = len;
}

}  // namespace

int session_table_size(const char *v) {
    if (!v || !*v) return SESSIONS_DEFAULT;
    char *end;
    errno = 0;
    long n = std::strtol(v, &end, 10);
    if (end == v || n < 1) return 1;
    if (errno == ERANGE || n > SESSIONS_MAX) return SESSIONS_MAX;
    return static_cast<int>(n);
}

int run_ctx_init(run_ctx *ctx, char *device_token, const char *api_url) {
    ctx->device_token = device_token;
    ctx->api_url = api_url;
    int n = session_table_size(std::getenv("BRIDGE_MAX_SESSIONS"));
    ctx->sessions = static_cast<session *>(std::calloc(static_cast<size_t>(n), sizeof(session)));
    if (!ctx->sessions) return -1;
    ctx->max_sessions = n;
    for (int i = 0; i < n; i++) pty_init(&ctx->sessions[i].pty);
    ctx->discard_shell = pty_discard;
    ctx->start_limit = session_start_limit();
    ctx->start_hold_ms = session_start_hold_ms();
    // Without the lock, wrappers are typed: a script of ours that no lock protects would be
    // swept away by the next agent that starts.
    run_scripts_claim();
    run_scripts_sweep();
    return 0;
}

void run_ctx_free(run_ctx *ctx) {
    for (int i = 0; ctx->sessions && i < ctx->max_sessions; i++) {
        if (ctx->sessions[i].in_use) session_release(&ctx->sessions[i]);
    }
    pty_reap_all();
    std::free(ctx->sessions);
    run_scripts_release();
    ctx->sessions = nullptr;
    ctx->max_sessions = 0;
}

session *session_find(run_ctx *ctx, const char *id, size_t len) {
    if (len != SESSION_ID_LEN) return nullptr;
    for (int i = 0; i < ctx->max_sessions; i++) {
        session *s = &ctx->sessions[i];
        if (s->in_use && std::memcmp(s->id, id, len) == 0) return s;
    }
    return nullptr;
}

int session_count_in_use(const run_ctx *ctx) {
    int n = 0;
    for (int i = 0; i < ctx->max_sessions; i++) n += ctx->sessions[i].in_use ? 1 : 0;
    return n;
}

size_t marker_make(char *buf, size_t cap, const char *prefix) {
    size_t plen = std::strlen(prefix);
    size_t len = plen + 32 + 2;
    uint8_t rnd[16];
    if (len + 1 > cap || random_bytes(rnd, sizeof rnd) != 0) return 0;
    std::memcpy(buf, prefix, plen);
    for (int i = 0; i < 16; i++) {
        buf[plen + 2 * i] = kHex[rnd[i] >> 4];
        buf[plen + 2 * i + 1] = kHex[rnd[i] & 15];
    }
    std::memcpy(buf + plen + 32, "__", 3);
    return len;
}

int uuid_v4_make(char out[SESSION_ID_LEN + 1]) {
    uint8_t b[16];
    if (random_bytes(b, sizeof b) != 0) return -1;
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
    size_t o = 0;
    for (int i = 0; i < 16; i++) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out[o++] = '-';
        out[o++] = kHex[b[i] >> 4];
        out[o++] = kHex[b[i] & 15];
    }
    out[o] = '\0';
    return 0;
}

size_t shell_cd_prefix(const char *dir, char *buf, size_t cap) {
    if (cap <= 7) return 0;
    size_t pos = 0;
    buf[0] = '\0';
    if (puts_(buf, cap, &pos, "cd -- ") < 0 ||
        shell_quote_append(buf, cap, &pos, dir, std::strlen(dir)) < 0 ||
        puts_(buf, cap, &pos, " || exit 1; ") < 0)
        return 0;
    return pos;
}

long run_script_write(session *s, const char *wrapper, size_t len, char *line, size_t line_cap) {
    session_delete_script(s);
    char path[SESSION_SCRIPT_PATH_MAX];
    int fd = run_script_create(path, sizeof path);
    if (fd < 0) return -1;
    int ln = std::snprintf(line, line_cap, ". '%s'\n", path);
    if (ln < 0 || static_cast<size_t>(ln) >= line_cap) {
        close(fd);
        unlink(path);
        return -1;
    }
    size_t done = 0;
    while (done < len) {
        ssize_t w = write(fd, wrapper + done, len - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            close(fd);
            unlink(path);
            return -1;
        }
        done += static_cast<size_t>(w);
    }
    if (close(fd) != 0) {
        unlink(path);
        return -1;
    }
    std::snprintf(s->script_path, sizeof s->script_path, "%s", path);
    return ln;
}

void session_release(session *s) {
    if (s->pty.pid > 0 || s->pty.master >= 0) pty_discard(&s->pty);
    session_delete_script(s);
    s->in_use = 0;
    s->one_shot = 0;
    s->step_state = 0;
}

void session_discard(session *s) {
    pty_signal(&s->pty, 9);
    session_release(s);
}

void session_set_id(session *s, session_id_kind kind, const char *value, size_t len) {
    struct field {
        char *text;
        size_t cap;
        size_t *len;
    };
    const field fields[] = {
        {s->todo_id, sizeof s->todo_id, &s->todo_id_len},
        {s->agent_settings_id, sizeof s->agent_settings_id, &s->agent_settings_id_len},
        {s->model_id, sizeof s->model_id, &s->model_id_len},
        {s->frontend_id, sizeof s->frontend_id, &s->frontend_id_len},
        {s->frontend_kind, sizeof s->frontend_kind, &s->frontend_kind_len},
        {s->group_tag, sizeof s->group_tag, &s->group_tag_len},
        {s->project_id, sizeof s->project_id, &s->project_id_len},
    };
    const field &f = fields[kind];
    const size_t n = len < f.cap ? len : f.cap - 1;
    std::memcpy(f.text, value, n);
    f.text[n] = '\0';
    *f.len = n;
}

session *session_choose_slot(run_ctx *ctx) {
    for (int i = 0; i < ctx->max_sessions; i++) {
        if (!ctx->sessions[i].in_use) return &ctx->sessions[i];
    }
    session *victim = nullptr;
    for (int i = 0; i < ctx->max_sessions; i++) {
        session *s = &ctx->sessions[i];
        if (s->step_state == 1) continue;
        if (!victim || s->last_activity_ms < victim->last_activity_ms) victim = s;
    }
    if (!victim) return nullptr;
    std::fprintf(stderr, "LRU evict: killing %s (idle %lld ms)\n", victim->id,
                 (long long)(now_ms() - victim->last_activity_ms));
    pty_signal(&victim->pty, 9);
    session_send_exit(ctx, victim, -9);
    session_release(victim);
    return victim;
}

int session_give_shell(run_ctx *ctx, session *s, const char *cwd, int *err) {
    static_cast<void>(ctx);
    const char *shell = shell_find(nullptr);
    int cmd_mode = shell_is_cmd(shell);
    bool adopted = false;
    pty_init(&s->pty);
    if (!cmd_mode && pool_take_spare(&s->pty) == 1) adopted = true;
    if (!adopted) {
        if (pty_spawn(&s->pty, shell, cwd) != 0) {
            *err = errno;
            pty_init(&s->pty);
            return -1;
        }
        const char *init = cmd_mode ? kCmdInitLine : session_posix_init_line(shell);
        if (pty_write_all(&s->pty, init, std::strlen(init)) != 0) {
            std::fprintf(stderr, "init-line PTY write failed (%s) — aborting spawn\n",
                         std::strerror(errno));
            pty_discard(&s->pty);
            return -2;
        }
    }
    pty_handle pty = s->pty;
    // The slot is wiped whole: nothing of an earlier session may leak into this one.
    std::memset(s, 0, sizeof *s);
    s->pty = pty;
    s->cmd_mode = cmd_mode;
    if (uuid_v4_make(s->id) != 0) {
        pty_discard(&s->pty);
        *err = EIO;
        return -3;
    }
    copy_text(s->cwd, sizeof s->cwd, nullptr, cwd, std::strlen(cwd));
    s->last_activity_ms = now_ms();
    s->launched_ms = adopted ? 0 : s->last_activity_ms;
    s->one_shot = 1;
    s->in_use = 1;
    std::fprintf(stderr, "PTY %s %s (run, one-shot)\n", adopted ? "adopted" : "spawned", s->id);
    return adopted ? 1 : 0;
}

int session_arm_step(session *s, const char *block_id, size_t block_id_len, int64_t timeout_ms,
                     const char *output_mode, size_t output_mode_len) {
    copy_text(s->block_id, sizeof s->block_id, &s->block_id_len, block_id, block_id_len);
    s->step_marker_len = marker_make(s->step_marker, sizeof s->step_marker, "__BRIDGE_STEP_");
    s->begin_marker_len = marker_make(s->begin_marker, sizeof s->begin_marker, "__BRIDGE_BEGIN_");
    // Without both markers the step could never end by its marker: refuse it.
    if (s->step_marker_len == 0 || s->begin_marker_len == 0) return -1;
    s->drained_bytes = 0;
    s->draining = 1;
    s->strip_state = 0;
    s->deadline_ms = timeout_ms > 0 ? now_ms() + timeout_ms : 0;
    limiter_arm(&s->limiter, output_mode, output_mode_len);
    s->output_lost = 0;
    return 0;
}

long wrapper_exports(char *buf, size_t cap, const session *s, const wrapper_ids *ids,
                     int export_keyword) {
    char list[kIdListMax + 1];
    size_t lpos = 0;
    list[0] = '\0';
    struct {
        const char *name, *value;
        size_t len;
    } vars[] = {
        {"QUELLMOTH_GROUP_ID", s->group_tag, s->group_tag_len},
        {"QUELLMOTH_PROJECT_ID", s->project_id, s->project_id_len},
        {"QUELLMOTH_TODO_ID", s->todo_id, s->todo_id_len},
        {"QUELLMOTH_MODEL_ID", s->model_id, s->model_id_len},
        {"AGENT_BROWSER_SESSION", s->todo_id, s->todo_id_len},
    };
    for (const auto &v : vars) {
        if (v.len == 0) continue;
        if (puts_(list, sizeof list, &lpos, " ") < 0 ||
            puts_(list, sizeof list, &lpos, v.name) < 0 ||
            puts_(list, sizeof list, &lpos, "=") < 0 ||
            put(list, sizeof list, &lpos, v.value, v.len) < 0)
            return -1;
    }
    if (lpos >= kIdListMax) return -1;
    size_t pos = 0;
    buf[0] = '\0';
    int r = 0;
    if (export_keyword && lpos > 0) r |= puts_(buf, cap, &pos, "; export");
    r |= put(buf, cap, &pos, list, lpos);
    if (s->frontend_id_len == 0) {
        r |= puts_(buf, cap, &pos, "; unset QUELLMOTH_FRONTEND_ID QUELLMOTH_FRONTEND_KIND");
    } else if (s->frontend_kind_len > 0) {
        r |= puts_(buf, cap, &pos, "; export QUELLMOTH_FRONTEND_ID=");
        r |= put(buf, cap, &pos, s->frontend_id, s->frontend_id_len);
        r |= puts_(buf, cap, &pos, " QUELLMOTH_FRONTEND_KIND=");
        r |= put(buf, cap, &pos, s->frontend_kind, s->frontend_kind_len);
    } else {
        r |= puts_(buf, cap, &pos, "; export QUELLMOTH_FRONTEND_ID=");
        r |= put(buf, cap, &pos, s->frontend_id, s->frontend_id_len);
        r |= puts_(buf, cap, &pos, "; unset QUELLMOTH_FRONTEND_KIND");
    }
    if (ids && ids->chat_message_id_len > 0 && ids->chat_block_id_len > 0) {
        r |= puts_(buf, cap, &pos, "; export QUELLMOTH_MESSAGE_ID=");
        r |= put(buf, cap, &pos, ids->chat_message_id, ids->chat_message_id_len);
        r |= puts_(buf, cap, &pos, " QUELLMOTH_BLOCK_ID=");
        r |= put(buf, cap, &pos, ids->chat_block_id, ids->chat_block_id_len);
    } else {
        r |= puts_(buf, cap, &pos, "; unset QUELLMOTH_MESSAGE_ID QUELLMOTH_BLOCK_ID");
    }
    return r ? -2 : static_cast<long>(pos);
}

long wrapper_format_posix(char *buf, size_t cap, const char *cd_prefix, const char *begin_marker,
                          const char *step_marker, const char *device_token, const char *api_url,
                          const char *agent_settings_id, const char *exports, const uint8_t *cmd,
                          size_t cmd_len) {
    size_t pos = 0;
    int r = 0;
    buf[0] = '\0';
    r |= puts_(buf, cap, &pos, cd_prefix);
    // The begin marker is typed as two quoted pieces, so the echoed line never holds it whole.
    r |= puts_(buf, cap, &pos, "printf '\\n__BRIDGE_''");
    r |= puts_(buf, cap, &pos, begin_marker + 9);
    r |= puts_(buf, cap, &pos, "\\n'");
    if (device_token && *device_token) {
        // Quoted: neither value can change what the shell runs.
        r |= puts_(buf, cap, &pos, "; export QUELLMOTH_API_TOKEN=");
        r |= shell_quote_append(buf, cap, &pos, device_token, std::strlen(device_token));
        r |= puts_(buf, cap, &pos, " QUELLMOTH_API_URL=");
        r |= shell_quote_append(buf, cap, &pos, api_url, std::strlen(api_url));
        if (agent_settings_id && *agent_settings_id) {
            r |= puts_(buf, cap, &pos, " QUELLMOTH_AGENT_SETTINGS_ID=");
            r |= puts_(buf, cap, &pos, agent_settings_id);
        }
    }
    r |= puts_(buf, cap, &pos, exports);
    r |= puts_(buf, cap, &pos, kSudoAndTrap);
    r |= shell_quote_append(buf, cap, &pos, reinterpret_cast<const char *>(cmd), cmd_len);
    r |= puts_(buf, cap, &pos, "\n); __RC=$?; printf '\\n");
    r |= puts_(buf, cap, &pos, step_marker);
    r |= puts_(buf, cap, &pos, ":%d\\n' \"$__RC\"\n");
    return r ? -1 : static_cast<long>(pos);
}

long wrapper_format_cmd(char *buf, size_t cap, const char *begin_marker, const char *step_marker,
                        const uint8_t *cmd, size_t cmd_len) {
    size_t pos = 0;
    int r = 0;
    buf[0] = '\0';
    r |= puts_(buf, cap, &pos, "echo __BRIDGE_^");
    r |= puts_(buf, cap, &pos, begin_marker + 9);
    r |= puts_(buf, cap, &pos, "\r\n");
    r |= put(buf, cap, &pos, cmd, cmd_len);
    r |= puts_(buf, cap, &pos, "\r\necho __BRIDGE_^");
    r |= puts_(buf, cap, &pos, step_marker + 9);
    r |= puts_(buf, cap, &pos, ":%ERRORLEVEL%\r\n");
    return r ? -1 : static_cast<long>(pos);
}

int session_build_wrapper(const run_ctx *ctx, const session *s, int adopted, const wrapper_ids *ids,
                          const uint8_t *cmd, size_t cmd_len, char **out, size_t *out_len,
                          const char **err_code, const char **err_message) {
    *out = nullptr;
    *out_len = 0;
    char cd[4128];
    size_t cd_len = 0;
    cd[0] = '\0';
    if (adopted && !s->cmd_mode) {
        cd_len = shell_cd_prefix(s->cwd, cd, sizeof cd);
        if (cd_len == 0) {
            *err_code = "INTERNAL";
            *err_message = "cwd too long";
            return -1;
        }
    }
    char exports[2048];
    long ex = 0;
    if (!s->cmd_mode) {
        int with_token = ctx->device_token[0] != '\0';
        ex = wrapper_exports(exports, sizeof exports, s, ids, !with_token);
        if (ex < 0) {
            *err_code = "INTERNAL";
            *err_message = "id env too large";
            return -1;
        }
    }
    // Quoting can make the command, the token and the URL up to four times longer.
    size_t cap = cd_len + s->step_marker_len + s->begin_marker_len + 4 * cmd_len + 1925 +
                 4 * (std::strlen(ctx->device_token) + std::strlen(ctx->api_url)) +
                 static_cast<size_t>(ex);
    char *buf = static_cast<char *>(std::malloc(cap));
    if (!buf) {
        *err_code = "OOM";
        *err_message = "out of memory";
        return -1;
    }
    char agent_id[SESSION_ID_TEXT_MAX + 1];
    copy_text(agent_id, sizeof agent_id, nullptr, s->agent_settings_id, s->agent_settings_id_len);
    long n =
        s->cmd_mode
            ? wrapper_format_cmd(buf, cap, s->begin_marker, s->step_marker, cmd, cmd_len)
            : wrapper_format_posix(buf, cap, cd, s->begin_marker, s->step_marker, ctx->device_token,
                                   ctx->api_url, agent_id, exports, cmd, cmd_len);
    if (n < 0) {
        std::free(buf);
        *err_code = "INTERNAL";
        *err_message = "wrapper too large";
        return -1;
    }
    *out = buf;
    *out_len = static_cast<size_t>(n);
    return 0;
}

void session_start_step(run_ctx *ctx, session *s, int no_input, int created, const char *wrapper,
                        size_t wrapper_len) {
    int64_t now = now_ms();
    s->no_input = no_input ? 1 : 0;
    s->step_state = 1;
    s->pending_len = 0;
    s->tail_len = 0;
    s->last_activity_ms = now;
    s->last_probe_ms = now;
    s->probe_hits = 0;
    s->probe_seq = 0;
    s->parked = 0;
    if (ctx->frames.run_started) ctx->frames.run_started(ctx->frames.arg, s, created);

    char line[RUN_SCRIPT_LINE_MAX];
    const char *typed = wrapper;
    size_t typed_len = wrapper_len;
    if (!s->cmd_mode) {
        long ln = run_script_write(s, wrapper, wrapper_len, line, sizeof line);
        if (ln > 0) {
            typed = line;
            typed_len = static_cast<size_t>(ln);
        }
    }
    if (pty_write_all(&s->pty, typed, typed_len) == 0) {
        s->last_input_ms = now_ms();
        return;
    }
    const char *why = std::strerror(errno);
    std::fprintf(stderr, "PTY_WRITE_FAILED for session %s (%s)\n", s->id, why);
    session_note(ctx, s,
                 "bridge: failed to deliver command to shell (%s) — shell not reading its PTY "
                 "(dead/starved/OOM-killed?); session closed, retry may spawn a fresh shell\n",
                 why);
    session_send_step_done(ctx, s, 1, 126, 0);
    s->one_shot = 1;
    session_end_step(ctx, s);
}

int session_type_input(run_ctx *ctx, session *s, const uint8_t *data, size_t len,
                       int64_t timeout_ms) {
    static_cast<void>(ctx);
    if (len > 0 && pty_write_input(&s->pty, data, len) != 0) return -1;
    int64_t now = now_ms();
    s->last_activity_ms = now;
    s->last_input_ms = now;
    s->probe_hits = 0;
    s->probe_seq = 0;
    s->parked = 0;
    if (s->step_state == 1 && timeout_ms > 0) s->deadline_ms = now + timeout_ms;
    return 0;
}
