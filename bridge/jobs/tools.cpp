#include "bridge/jobs/tools.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/base64.h"
#include "bridge/base/child.h"
#include "bridge/base/json.h"
#include "bridge/base/net.h"
#include "bridge/base/private_file.h"
#include "bridge/base/shell_quote.h"
#include "bridge/base/shells.h"
#include "bridge/base/toolpath.h"

namespace {

constexpr int MAX_THREADS = 16;
constexpr size_t LOCATE_SCRIPT_CAP = 8192;
constexpr size_t LOCATE_OUTPUT_CAP = 32768;
constexpr size_t CUSTOM_FILE_MAX = 65535;
constexpr size_t CACHE_FILE_MAX = 131071;
constexpr size_t CACHE_OUT_CAP = 131072;

char tools_shell[260];

const char *const INTERPRETERS[] = {"node", "bun",  "deno", "python", "python3",
                                    "py",   "ruby", "perl", "sh",     "bash"};

void cut_copy(char *dst, size_t cap, const char *src, size_t len) {
    if (len >= cap) len = cap - 1;
    std::memcpy(dst, src, len);
    dst[len] = '\0';
}

// A whole file of 1..max bytes into a NUL-terminated allocation; nullptr otherwise.
char *read_small_file(const char *path, size_t max, size_t *len) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    char *buf = static_cast<char *>(std::malloc(max + 2));
    size_t n = 0;
    while (buf != nullptr && n < max + 1) {
        const ssize_t r = read(fd, buf + n, max + 1 - n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        n += static_cast<size_t>(r);
    }
    close(fd);
    if (buf == nullptr || n < 1 || n > max) {
        std::free(buf);
        return nullptr;
    }
    buf[n] = '\0';
    *len = n;
    return buf;
}

// Reads a string member, cut to the buffer (unescaped). 1 when present as a string.
int get_cut_string(const char *obj, size_t len, const char *key, char *buf, size_t cap) {
    json_span s;
    if (!json_get_string_span(obj, len, key, &s)) return 0;
    char *tmp = static_cast<char *>(std::malloc(s.len + 1));
    if (tmp == nullptr) return 0;
    const long n = json_unescape(s.ptr, s.len, tmp, s.len + 1);
    if (n >= 0) cut_copy(buf, cap, tmp, static_cast<size_t>(n));
    std::free(tmp);
    return n >= 0 ? 1 : 0;
}

struct tool_queue {
    tool_entry *entries;
    int count;
    int next;
    pthread_mutex_t lock;
};

void tools_worker_loop(tool_queue *q) {
    for (;;) {
        pthread_mutex_lock(&q->lock);
        const int i = q->next < q->count ? q->next++ : -1;
        pthread_mutex_unlock(&q->lock);
        if (i < 0) return;
        tools_probe_one(&q->entries[i]);
    }
}

void *tools_thread_main(void *arg) {
    tools_worker_loop(static_cast<tool_queue *>(arg));
    return nullptr;
}

void probe_all(tool_entry *entries, int count) {
    const int planned = count < MAX_THREADS ? count : MAX_THREADS;
    tool_queue q = {entries, count, 0, PTHREAD_MUTEX_INITIALIZER};
    if (planned <= 1) {
        tools_worker_loop(&q);
        return;
    }
    pthread_t threads[MAX_THREADS];
    int started = 0;
    for (int i = 0; i < planned; i++) {
        if (pthread_create(&threads[started], nullptr, tools_thread_main, &q) == 0) started++;
    }
    if (started < planned) tools_worker_loop(&q);
    for (int i = 0; i < started; i++) pthread_join(threads[i], nullptr);
}

// A decoded command field: 1-1,023 base64 characters decoding to 1-511 bytes.
bool decode_command(const char *field, size_t len, char *out) {
    if (len < 1 || len > 1023) return false;
    uint8_t buf[768];
    const size_t n = b64_decode(field, len, buf, sizeof buf);
    if (n < 1 || n > 511) return false;
    std::memcpy(out, buf, n);
    out[n] = '\0';
    return std::strlen(out) == n;  // a command with a zero byte cannot be run as text
}

void trim_output(char *out) {
    size_t n = std::strlen(out);
    while (n > 0 &&
           (out[n - 1] == ' ' || out[n - 1] == '\t' || out[n - 1] == '\r' || out[n - 1] == '\n'))
        n--;
    out[n] = '\0';
    for (size_t i = 0; i < n; i++) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') out[i] = ' ';
    }
}

// Reads what the pipe holds; output beyond the buffer is read and dropped. True at the end
// of the stream.
bool drain(int fd, char *out, size_t cap, size_t *len) {
    char scratch[256];
    for (;;) {
        ssize_t n;
        if (*len + 1 < cap) {
            n = read(fd, out + *len, cap - 1 - *len);
            if (n > 0) *len += static_cast<size_t>(n);
        } else {
            n = read(fd, scratch, sizeof scratch);
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) return true;
        if (n < 0) return false;
    }
}

}  // namespace

int tools_name_valid(const char *t) {
    const size_t n = std::strlen(t);
    if (n < 1 || n > 63) return 0;
    auto alnum = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    if (!alnum(t[0])) return 0;
    for (size_t i = 1; i < n; i++) {
        if (!alnum(t[i]) && t[i] != '_' && t[i] != '-' && t[i] != '.') return 0;
    }
    return 1;
}

int tools_is_interpreter(const char *t) {
    for (const char *name : INTERPRETERS) {
        if (std::strcmp(name, t) == 0) return 1;
    }
    return 0;
}

int tools_file_path(const char *file, char *out, size_t cap) {
    const char *home = user_profile_dir();
    if (home == nullptr) return -1;
    const int n = std::snprintf(out, cap, "%s/.quellmoth/%s", home, file);
    return n > 0 && static_cast<size_t>(n) < cap && n < 1024 ? 0 : -1;
}

void tools_set_shell(const char *path) {
    std::snprintf(tools_shell, sizeof tools_shell, "%s", path != nullptr ? path : "");
}

// ---- Files --------------------------------------------------------------------------------

int tools_custom_parse(const char *text, size_t len, custom_tool *out) {
    size_t cursor = 0;
    json_span key, value;
    json_type type;
    int count = 0;
    const char *p = text;
    while (p < text + len && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) p++;
    const size_t obj_len = static_cast<size_t>(text + len - p);
    while (count < TOOLS_CUSTOM_MAX &&
           json_next_member(p, obj_len, &cursor, &key, &value, &type) == 1) {
        if (type != JSON_OBJECT) continue;
        char name[64];
        if (json_unescape(key.ptr, key.len, name, sizeof name) < 0 || !tools_name_valid(name))
            continue;
        custom_tool *t = nullptr;
        for (int i = 0; i < count && t == nullptr; i++) {
            if (std::strcmp(out[i].name, name) == 0) t = &out[i];
        }
        if (t == nullptr) {
            t = &out[count++];
            std::memset(t, 0, sizeof *t);
            std::snprintf(t->name, sizeof t->name, "%s", name);
        }
        t->enabled = 1;
        t->description[0] = t->label[0] = '\0';
        int32_t enabled = 1;
        if (json_get_bool(value.ptr, value.len, "enabled", &enabled)) t->enabled = enabled;
        get_cut_string(value.ptr, value.len, "description", t->description, sizeof t->description);
        get_cut_string(value.ptr, value.len, "label", t->label, sizeof t->label);
    }
    if (count >= 1 && count < TOOLS_CUSTOM_MAX) {
        // Fewer than the maximum: the object must have ended cleanly after the last member.
        const char *q = p + cursor;
        const char *end = text + len;
        while (q < end && (*q == ' ' || *q == '\t' || *q == '\n' || *q == '\r')) q++;
        if (q >= end || *q != '}') return 0;
        q++;
        while (q < end && (*q == ' ' || *q == '\t' || *q == '\n' || *q == '\r')) q++;
        if (q != end) return 0;
    }
    return count;
}

int tools_cache_parse(const char *text, size_t len, tool_cache_entry *out) {
    size_t cursor = 0;
    json_span key, value;
    json_type type;
    int count = 0;
    while (count < TOOLS_CACHE_MAX &&
           json_next_member(text, len, &cursor, &key, &value, &type) == 1) {
        if (type != JSON_OBJECT) continue;
        tool_cache_entry *e = &out[count];
        size_t n;
        if (json_unescape(key.ptr, key.len, e->name, sizeof e->name) < 0 ||
            !json_get_string(value.ptr, value.len, "fp", e->fp, sizeof e->fp, &n) ||
            !json_get_string(value.ptr, value.len, "vcmd", e->vcmd, sizeof e->vcmd, &n) ||
            !json_get_string(value.ptr, value.len, "version", e->version, sizeof e->version, &n) ||
            n == 0)
            continue;
        count++;
    }
    return count;
}

// Reads one of the two files under ~/.quellmoth and hands its text to `parse`.
template <typename T>
int load_file(const char *file, size_t max, int (*parse)(const char *, size_t, T *), T *out) {
    char path[1024];
    size_t len = 0;
    if (tools_file_path(file, path, sizeof path) != 0) return 0;
    char *text = read_small_file(path, max, &len);
    if (text == nullptr) return 0;
    const int n = parse(text, len, out);
    std::free(text);
    return n;
}

int tools_custom_load(custom_tool *out) {
    return load_file("custom_tools.json", CUSTOM_FILE_MAX, tools_custom_parse, out);
}

int tools_cache_load(tool_cache_entry *out) {
    return load_file("tools_cache.json", CACHE_FILE_MAX, tools_cache_parse, out);
}

void tools_cache_save(const tool_entry *entries, int count) {
    char path[1024];
    if (tools_file_path("tools_cache.json", path, sizeof path) != 0) return;
    char *buf = static_cast<char *>(std::malloc(CACHE_OUT_CAP));
    if (buf == nullptr) return;
    json_writer w = json_writer_at(buf, CACHE_OUT_CAP);
    w.raw("{");
    bool first = true;
    for (int i = 0; w.ok && i < count; i++) {
        const tool_entry &e = entries[i];
        if (e.located != 1 || !e.cacheable || e.version_rc != 0 || e.version[0] == '\0') continue;
        if (!first) w.raw(",");
        w.str(e.name)
            .raw(":{\"fp\":")
            .str(e.fingerprint)
            .raw(",\"vcmd\":")
            .str(e.version_cmd)
            .raw(",\"version\":")
            .str(e.version)
            .raw("}");
        first = false;
    }
    if (w.raw("}\n").done() >= 0) {
        // The folder may not exist yet on a machine that never ran the bridge's set-up.
        private_parents_make(path);
        private_file_write(path, buf, w.pos);  // a cache: the next run looks the tools up again
    }
    std::free(buf);
}

// ---- Entries ------------------------------------------------------------------------------

tool_entry *tools_parse_entries(const char *text, size_t len, custom_tool *custom, int custom_count,
                                int *count) {
    *count = 0;
    // Room for every line that can make an entry (two TABs at least), then the custom tools.
    size_t lines = 0;
    for (const char *p = text; p < text + len;) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', text + len - p));
        const char *end = nl != nullptr ? nl : text + len;
        const char *t1 = static_cast<const char *>(std::memchr(p, '\t', end - p));
        if (t1 != nullptr && std::memchr(t1 + 1, '\t', end - t1 - 1) != nullptr) lines++;
        p = nl != nullptr ? nl + 1 : end;
    }
    auto *entries = static_cast<tool_entry *>(
        std::calloc(lines + static_cast<size_t>(custom_count) + 1, sizeof(tool_entry)));
    if (entries == nullptr) return nullptr;
    int n = 0;
    for (const char *p = text; p < text + len;) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', text + len - p));
        const char *end = nl != nullptr ? nl : text + len;
        const char *line = p;
        p = nl != nullptr ? nl + 1 : end;
        const char *t1 = static_cast<const char *>(std::memchr(line, '\t', end - line));
        if (t1 == nullptr) continue;
        const char *t2 = static_cast<const char *>(std::memchr(t1 + 1, '\t', end - t1 - 1));
        if (t2 == nullptr) continue;
        const char *t3 = static_cast<const char *>(std::memchr(t2 + 1, '\t', end - t2 - 1));
        const char *auth_end = t3 != nullptr ? t3 : end;
        const size_t name_len = static_cast<size_t>(t1 - line);
        if (name_len < 1 || name_len > 63) continue;
        tool_entry *e = &entries[n];
        std::memset(e, 0, sizeof *e);
        std::memcpy(e->name, line, name_len);
        e->name[name_len] = '\0';
        if (std::strlen(e->name) != name_len) continue;
        e->has_version_cmd =
            decode_command(t1 + 1, static_cast<size_t>(t2 - t1 - 1), e->version_cmd);
        if (!e->has_version_cmd) e->version_cmd[0] = '\0';
        e->has_auth_cmd =
            decode_command(t2 + 1, static_cast<size_t>(auth_end - t2 - 1), e->auth_cmd);
        if (!e->has_auth_cmd) e->auth_cmd[0] = '\0';
        custom_tool *match = nullptr;
        for (int i = 0; i < custom_count && match == nullptr; i++) {
            if (std::strcmp(custom[i].name, e->name) == 0) match = &custom[i];
        }
        if (match != nullptr) {
            match->seen = 1;
            if (!match->enabled) continue;
            e->custom_tool_ref = match;
        }
        n++;
    }
    for (int i = 0; i < custom_count; i++) {
        if (custom[i].seen || !custom[i].enabled) continue;
        tool_entry *e = &entries[n++];
        std::memset(e, 0, sizeof *e);
        std::snprintf(e->name, sizeof e->name, "%s", custom[i].name);
        std::snprintf(e->version_cmd, sizeof e->version_cmd, "command -v %s", custom[i].name);
        e->has_version_cmd = 1;
        e->custom = 1;
        e->custom_tool_ref = &custom[i];
    }
    *count = n;
    return entries;
}

// ---- Commands -----------------------------------------------------------------------------

int tools_run_shell(const char *command, int timeout_ms, char *out, size_t cap) {
    out[0] = '\0';
    if (tools_shell[0] == '\0' || cap == 0) return -1;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null_fd < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    char *argv[] = {tools_shell, const_cast<char *>("-c"), const_cast<char *>(command), nullptr};
    const pid_t pid = child_spawn(tools_shell, argv, nullptr, null_fd, fds[1], fds[1], 0);
    close(null_fd);
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    const int64_t start = now_ms();
    size_t len = 0;
    bool timed_out = false;
    bool pipe_open = true;
    int status = 0;
    bool reaped = false;
    for (;;) {
        if (pipe_open) {
            struct pollfd pfd = {fds[0], POLLIN, 0};
            if (poll(&pfd, 1, 50) > 0) {
                const size_t before = len;
                pipe_open = !drain(fds[0], out, cap, &len);
                // New data: look again at once (the time-out still applies).
                if (pipe_open && len != before && now_ms() - start < timeout_ms) continue;
            }
        } else {
            struct timespec ts = {0, 10000000};
            nanosleep(&ts, nullptr);
        }
        if (waitpid(pid, &status, WNOHANG) == pid) {
            reaped = true;
            break;
        }
        if (now_ms() - start >= timeout_ms) {
            // The whole group: a tool's own children must not outlive the probe.
            kill(-pid, SIGKILL);
            timed_out = true;
            break;
        }
    }
    drain(fds[0], out, cap, &len);
    close(fds[0]);
    const int code = reaped ? (WIFEXITED(status)     ? WEXITSTATUS(status)
                               : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                                     : -1)
                            : child_wait(pid);
    out[len] = '\0';
    trim_output(out);
    return timed_out ? -1 : code;
}

void tools_locate_all(tool_entry *entries, int count) {
    char *script = static_cast<char *>(std::malloc(LOCATE_SCRIPT_CAP));
    char *output = static_cast<char *>(std::malloc(LOCATE_OUTPUT_CAP));
    if (script == nullptr || output == nullptr) {
        for (int i = 0; i < count; i++) {
            if (entries[i].located == 0) entries[i].located = -1;
        }
        std::free(script);
        std::free(output);
        return;
    }
    size_t pos = 0;
    bool fits = json_append_text(script, LOCATE_SCRIPT_CAP, &pos, "set -f; IFS=; for n in") == 0;
    for (int i = 0; fits && i < count; i++) {
        if (entries[i].located != 0) continue;
        fits = json_append_text(script, LOCATE_SCRIPT_CAP, &pos, " ") == 0 &&
               json_append_text(script, LOCATE_SCRIPT_CAP, &pos, entries[i].binary) == 0;
    }
    fits =
        fits && json_append_text(script, LOCATE_SCRIPT_CAP, &pos,
                                 "; do printf '%s\\t' $n; command -v $n 2>/dev/null || echo; done; "
                                 "echo END") == 0;
    script[fits ? pos : 0] = '\0';
    bool ok =
        fits && tools_run_shell(script, TOOLS_COMMAND_TIMEOUT_MS, output, LOCATE_OUTPUT_CAP) == 0;
    if (ok) {
        const size_t n = std::strlen(output);
        ok = n >= 3 && std::strcmp(output + n - 3, "END") == 0 && (n == 3 || output[n - 4] == '\n');
    }
    if (!ok) {
        for (int i = 0; i < count; i++) {
            if (entries[i].located == 0) entries[i].located = -1;
        }
        std::free(script);
        std::free(output);
        return;
    }
    int found = 0;
    for (char *line = output; *line != '\0';) {
        char *nl = std::strchr(line, '\n');
        if (nl != nullptr) *nl = '\0';
        char *tab = std::strchr(line, '\t');
        if (tab != nullptr) {
            *tab = '\0';
            const char *path = tab + 1;
            for (int i = 0; i < count; i++) {
                tool_entry &e = entries[i];
                if (e.located != 0 || e.fingerprint[0] != '\0' || std::strcmp(e.binary, line) != 0)
                    continue;
                if (path[0] != '\0') {
                    e.located = 1;
                    found++;
                    std::snprintf(e.fingerprint, sizeof e.fingerprint, "%s", path);
                    if (std::strlen(path) >= 256) e.cacheable = 0;
                }
                // An empty path stays "not found"; mark it matched so the next line with the
                // same binary goes to the next entry.
                if (path[0] == '\0') e.located = 2;
                break;
            }
        }
        if (nl == nullptr) break;
        line = nl + 1;
    }
    for (int i = 0; i < count; i++) {
        if (entries[i].located == 2) entries[i].located = 0;
    }

    if (found > 0) {
        pos = 0;
        fits = json_append_text(script, LOCATE_SCRIPT_CAP, &pos, "ls -ldL --") == 0;
        int listed = 0;
        for (int i = 0; fits && i < count; i++) {
            const tool_entry &e = entries[i];
            if (e.located != 1 || !e.cacheable || e.fingerprint[0] == '\0') continue;
            fits = json_append_text(script, LOCATE_SCRIPT_CAP, &pos, " ") == 0 &&
                   shell_quote_append(script, LOCATE_SCRIPT_CAP, &pos, e.fingerprint,
                                      std::strlen(e.fingerprint)) == 0;
            listed++;
        }
        if (fits && listed > 0) {
            script[pos] = '\0';
            tools_run_shell(script, TOOLS_COMMAND_TIMEOUT_MS, output, LOCATE_OUTPUT_CAP);
            for (char *line = output; *line != '\0';) {
                char *nl = std::strchr(line, '\n');
                if (nl != nullptr) *nl = '\0';
                const size_t line_len = std::strlen(line);
                for (int i = 0; i < count; i++) {
                    tool_entry &e = entries[i];
                    if (e.located != 1 || !e.cacheable || std::strchr(e.fingerprint, '\t'))
                        continue;
                    const size_t plen = std::strlen(e.fingerprint);
                    if (plen == 0 || line_len < plen + 1 ||
                        std::strcmp(line + line_len - plen, e.fingerprint) != 0 ||
                        line[line_len - plen - 1] != ' ')
                        continue;
                    if (plen + 1 + line_len < sizeof e.fingerprint) {
                        e.fingerprint[plen] = '\t';
                        std::memcpy(e.fingerprint + plen + 1, line, line_len + 1);
                    }
                    break;
                }
                if (nl == nullptr) break;
                line = nl + 1;
            }
        }
    }
    for (int i = 0; i < count; i++) {
        if (entries[i].located == 1 && std::strchr(entries[i].fingerprint, '\t') == nullptr)
            entries[i].cacheable = 0;
    }
    std::free(script);
    std::free(output);
}

void tools_probe_one(tool_entry *e) {
    e->auth_rc = -1;
    if (e->located == 0) {
        e->version_rc = 1;
    } else if (e->custom && e->located == 1) {
        const char *tab = std::strchr(e->fingerprint, '\t');
        const size_t n = tab != nullptr ? static_cast<size_t>(tab - e->fingerprint)
                                        : std::strlen(e->fingerprint);
        cut_copy(e->version, sizeof e->version, e->fingerprint, n);
        e->version_rc = 0;
    } else if (!e->cache_hit) {
        e->version_rc = e->has_version_cmd
                            ? tools_run_shell(e->version_cmd, TOOLS_COMMAND_TIMEOUT_MS, e->version,
                                              sizeof e->version)
                            : -1;
    }
    e->installed = (e->has_version_cmd && e->version_rc == 0 && e->version[0] != '\0') ||
                   (e->located == 1 && e->version_rc == -1 && !tools_is_interpreter(e->binary));
    if (e->has_auth_cmd && (e->installed || !e->has_version_cmd)) {
        e->auth_rc = tools_run_shell(e->auth_cmd, TOOLS_COMMAND_TIMEOUT_MS, e->status_output,
                                     sizeof e->status_output);
        if (!e->has_version_cmd && e->auth_rc == 0) e->installed = 1;
    }
    e->authenticated = e->has_auth_cmd ? e->auth_rc == 0 : e->installed;
}

void tools_result_json(const tool_entry *e, int *first, json_writer &w) {
    if (e->custom && !e->installed) return;
    if (!*first) w.raw(",");
    *first = 0;
    w.str(e->name).raw(e->installed ? ":{\"installed\":true" : ":{\"installed\":false");
    if (e->installed) {
        if (e->version_rc == 0 && e->version[0] != '\0') w.raw(",\"version\":").str(e->version);
        if (e->has_auth_cmd && e->auth_rc >= 0) {
            w.raw(e->auth_rc == 0 ? ",\"authenticated\":true" : ",\"authenticated\":false");
            if (e->status_output[0] != '\0') w.raw(",\"statusOutput\":").str(e->status_output);
        }
        const custom_tool *c = e->custom_tool_ref;
        if (c != nullptr && c->description[0] != '\0')
            w.raw(",\"description\":").str(c->description);
        if (c != nullptr && c->label[0] != '\0') w.raw(",\"label\":").str(c->label);
    }
    w.raw("}");
}

// ---- The probe ----------------------------------------------------------------------------

long tools_probe(const char *text, size_t len, char *out, size_t cap, tool_counts *counts) {
    static custom_tool custom[TOOLS_CUSTOM_MAX];
    const int custom_count = tools_custom_load(custom);
    int count = 0;
    tool_entry *entries = tools_parse_entries(text, len, custom, custom_count, &count);
    if (entries == nullptr) return -1;

    path_prepend_tool_dirs();
    const char *shell = shell_find(nullptr);
    tools_set_shell(shell != nullptr && !shell_is_cmd(shell) ? shell : "");

    for (int i = 0; i < count; i++) {
        tool_entry &e = entries[i];
        e.located = -1;
        if (!e.has_version_cmd) continue;
        char candidate[64] = "";
        if (e.custom) {
            std::snprintf(candidate, sizeof candidate, "%s", e.name);
        } else if (std::strstr(e.version_cmd, "||") == nullptr) {
            const size_t n = std::strcspn(e.version_cmd, " \t|;&<>");
            if (n >= 1 && n <= 63) cut_copy(candidate, sizeof candidate, e.version_cmd, n);
        }
        if (candidate[0] != '\0' && tools_name_valid(candidate)) {
            std::snprintf(e.binary, sizeof e.binary, "%s", candidate);
            e.located = 0;
            e.cacheable = !e.custom && !tools_is_interpreter(e.binary);
        }
    }
    tools_locate_all(entries, count);

    auto *cache =
        static_cast<tool_cache_entry *>(std::calloc(TOOLS_CACHE_MAX, sizeof(tool_cache_entry)));
    const int cached = cache != nullptr ? tools_cache_load(cache) : 0;
    for (int i = 0; i < count; i++) {
        tool_entry &e = entries[i];
        if (e.located != 1 || !e.cacheable) continue;
        for (int k = 0; k < cached; k++) {
            if (std::strcmp(cache[k].name, e.name) == 0 &&
                std::strcmp(cache[k].fp, e.fingerprint) == 0 &&
                std::strcmp(cache[k].vcmd, e.version_cmd) == 0) {
                std::snprintf(e.version, sizeof e.version, "%s", cache[k].version);
                e.version_rc = 0;
                e.cache_hit = 1;
                break;
            }
        }
    }
    std::free(cache);

    probe_all(entries, count);
    tools_cache_save(entries, count);

    int first = 1;
    tool_counts c = {0, 0, 0};
    const size_t limit = cap < TOOLS_RESULT_CAP ? cap : TOOLS_RESULT_CAP;
    json_writer w = json_writer_at(out, limit);
    w.raw("{");
    for (int i = 0; w.ok && i < count; i++) {
        const tool_entry &e = entries[i];
        tools_result_json(&e, &first, w);
        if (!e.installed) continue;
        c.installed++;
        if (e.has_auth_cmd && e.auth_rc >= 0) {
            c.with_auth++;
            if (e.auth_rc == 0) c.authenticated++;
        }
    }
    const long n = w.raw("}").done();
    std::free(entries);
    if (n < 0) return -1;
    if (counts != nullptr) *counts = c;
    return n;
}

int job_tool_probe(const char *payload, size_t len, job_emit_fn emit, void *emit_ctx) {
    char *out = static_cast<char *>(std::malloc(TOOLS_RESULT_CAP));
    if (out == nullptr) return -1;
    tool_counts c;
    const long n = tools_probe(payload, len, out, TOOLS_RESULT_CAP, &c);
    int rc = -1;
    if (n > 0) {
        std::fprintf(stderr,
                     "✓ Probed CLI tools: %d installed, %d/%d authenticated (of tools with auth)\n",
                     c.installed, c.authenticated, c.with_auth);
        rc = emit(emit_ctx, out, static_cast<size_t>(n));
    }
    std::free(out);
    return rc;
}
