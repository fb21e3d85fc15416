#include "bridge/device/policy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/json.h"
#include "bridge/base/landlock.h"
#include "bridge/base/paths.h"
#include "bridge/base/private_file.h"

static policy_state g_policy;
static char g_home[POLICY_PATH_MAX];
static char g_config_dir[POLICY_PATH_MAX];

static const char *const USAGE = "policy init [PATH...] | add PATH... | list";
static const char *const REASON_UNREADABLE = "cannot read policy file (or > 64 KiB)";
// Said in place of "on" where the jail flag is on but the kernel cannot jail the shells.
static const char *const JAIL_UNAVAILABLE = "unavailable on this kernel";

const policy_state *policy_get() {
    return &g_policy;
}

const char *home_dir() {
    return g_home[0] ? g_home : nullptr;
}

// ---- Path resolution ------------------------------------------------------------------------

// Appends "/" and the components of `tail` to the resolved prefix in buf, collapsing "." and
// "..". The tail names nothing that exists, so no symlink can hide in it. 0 or -1.
static int append_collapsed(char *buf, size_t size, const char *tail) {
    size_t len = std::strlen(buf);
    const char *p = tail;
    while (*p) {
        while (*p == '/') p++;
        const char *start = p;
        while (*p && *p != '/') p++;
        size_t n = static_cast<size_t>(p - start);
        if (n == 0 || (n == 1 && start[0] == '.')) continue;
        if (n == 2 && start[0] == '.' && start[1] == '.') {
            while (len > 1 && buf[len - 1] != '/') len--;
            if (len > 1) len--;  // drop the separator too, but never the root
            buf[len] = '\0';
            continue;
        }
        bool need_sep = len == 0 || buf[len - 1] != '/';
        if (len + (need_sep ? 1 : 0) + n >= size) return -1;
        if (need_sep) buf[len++] = '/';
        std::memcpy(buf + len, start, n);
        len += n;
        buf[len] = '\0';
    }
    return 0;
}

int policy_resolve_path(const char *path, char *buf, size_t size) {
    char expanded[POLICY_PATH_MAX];
    const char *home = g_home[0] ? g_home : user_profile_dir();
    if (path_has_home_tilde(path) && !home) return -1;
    if (path_expand_tilde(path, home, expanded, sizeof expanded) < 0) return -1;

    char abs[PATH_MAX];
    if (expanded[0] == '/') {
        std::snprintf(abs, sizeof abs, "%s", expanded);
    } else {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return -1;
        int n = std::snprintf(abs, sizeof abs, "%s/%s", cwd, expanded);
        if (n < 0 || static_cast<size_t>(n) >= sizeof abs) return -1;
    }

    // The longest prefix that exists is resolved by the kernel's rules (symlinks and ".."
    // as the kernel sees them); the missing rest is collapsed by text.
    size_t cut = std::strlen(abs);
    char real[PATH_MAX];
    for (;;) {
        char saved = abs[cut];
        abs[cut] = '\0';
        const char *head = cut == 0 ? "/" : abs;
        char *ok = realpath(head, real);
        int err = errno;
        abs[cut] = saved;
        if (ok) break;
        if (err != ENOENT && err != ENOTDIR) return -1;
        if (cut == 0) return -1;
        while (cut > 0 && abs[cut - 1] == '/') cut--;
        while (cut > 0 && abs[cut - 1] != '/') cut--;
        while (cut > 0 && abs[cut - 1] == '/') cut--;
    }
    if (std::strlen(real) >= size) return -1;
    std::strcpy(buf, real);
    return abs[cut] ? append_collapsed(buf, size, abs + cut) : 0;
}

// True when `outer` is `inner` or one of its ancestor folders.
static bool path_within(const char *inner, const char *outer) {
    size_t n = std::strlen(outer);
    if (std::strncmp(inner, outer, n) != 0) return false;
    return (n > 0 && outer[n - 1] == '/') || inner[n] == '\0' || inner[n] == '/';
}

bool policy_overlaps_config_dir(const char *abs_path) {
    const char *config = g_config_dir;
    char resolved[POLICY_PATH_MAX];
    if (!config[0]) {
        if (config_dir(resolved, sizeof resolved) < 0) return false;
        config = resolved;
    }
    return path_within(config, abs_path) || path_within(abs_path, config);
}

// ---- Checks -------------------------------------------------------------------------------

bool policy_allows_path(const char *path) {
    if (!g_policy.present) return true;
    if (g_policy.unusable || !path) return false;
    // Only absolute or home-relative paths are checked; anything else depends on whichever
    // folder the agent happens to be in.
    if (path[0] != '/' && !path_has_home_tilde(path)) return false;
    char resolved[POLICY_PATH_MAX];
    if (policy_resolve_path(path, resolved, sizeof resolved) < 0) return false;
    for (int i = 0; i < g_policy.count; i++) {
        if (path_within(resolved, g_policy.workspaces[i])) return true;
    }
    return false;
}

int policy_open(const char *path, int flags, mode_t mode) {
    char target[POLICY_PATH_MAX];
    if (g_policy.present) {
        if (!policy_allows_path(path) || policy_resolve_path(path, target, sizeof target) < 0) {
            errno = EACCES;
            return -1;
        }
    } else if (policy_resolve_path(path, target, sizeof target) < 0) {
        std::snprintf(target, sizeof target, "%s", path);
    }
    // The resolved path ends in a link only when the link dangles or was swapped in since;
    // either way it must not be followed (O_CREAT would create its target).
    return open(target, flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

const char *policy_default_cwd() {
    if (!g_policy.present || g_policy.unusable || g_policy.count == 0) return nullptr;
    return g_policy.workspaces[0];
}

char *policy_denial_text(const char *path, char *buf, size_t size) {
    if (g_policy.unusable) {
        std::snprintf(buf, size,
                      "device policy is unusable (%s) \xE2\x80\x94 fix %s on that machine",
                      g_policy.reason, g_policy.file_path);
    } else {
        std::snprintf(buf, size,
                      "device policy denies access to %s \xE2\x80\x94 allow it on that machine "
                      "with: quellmoth-bridge policy add \"%s\"",
                      path, path);
    }
    return buf;
}

// ---- Loading ------------------------------------------------------------------------------

static void mark_unusable(const char *reason) {
    g_policy.unusable = 1;
    if (!g_policy.reason[0]) std::snprintf(g_policy.reason, sizeof g_policy.reason, "%s", reason);
}

static void parse_workspaces(const char *array, size_t array_size) {
    size_t cursor = 0;
    json_span value;
    json_type type;
    int r;
    while ((r = json_next_element(array, array_size, &cursor, &value, &type)) == 1) {
        if (type != JSON_STRING) return mark_unusable("\"workspaces\" entries must be strings");
        if (g_policy.count >= POLICY_MAX_WORKSPACES) return mark_unusable("too many workspaces");
        char raw[POLICY_PATH_MAX];
        long n = json_unescape_into(value.ptr, value.len, raw, sizeof raw);
        if (n <= 0 || std::memchr(raw, '\0', static_cast<size_t>(n))) {
            return mark_unusable("bad workspace string");
        }
        if (path_has_home_tilde(raw) && !g_home[0]) {
            return mark_unusable("workspace path cannot be resolved");
        }
        char *dest = g_policy.workspaces[g_policy.count];
        if (policy_resolve_path(raw, dest, POLICY_PATH_MAX) < 0) {
            dest[0] = '\0';
            return mark_unusable("workspace path cannot be resolved");
        }
        if (policy_overlaps_config_dir(dest)) {
            dest[0] = '\0';
            return mark_unusable("a workspace overlaps the quellmoth config dir");
        }
        g_policy.count++;  // duplicates written by hand stay
    }
    if (r < 0) mark_unusable("malformed \"workspaces\" array");
}

void policy_parse(const char *text, size_t text_size) {
    g_policy.jail = 1;
    if (!json_is_single_document(text, text_size)) {
        return mark_unusable("not a single well-formed JSON document");
    }
    bool seen_jail = false;
    json_span workspaces{nullptr, 0};
    size_t cursor = 0;
    json_span key, value;
    json_type type;
    while (json_next_member(text, text_size, &cursor, &key, &value, &type) == 1) {
        if (key.len == 4 && std::memcmp(key.ptr, "jail", 4) == 0) {
            if (seen_jail || (type != JSON_TRUE && type != JSON_FALSE)) {
                return mark_unusable("\"jail\" must appear once, true/false");
            }
            seen_jail = true;
            g_policy.jail = type == JSON_TRUE ? 1 : 0;
        } else if (key.len == 10 && std::memcmp(key.ptr, "workspaces", 10) == 0) {
            if (workspaces.ptr || type != JSON_ARRAY) {
                return mark_unusable("\"workspaces\" must appear once, an array");
            }
            workspaces = value;
        } else {
            return mark_unusable("unknown key in policy");
        }
    }
    if (!workspaces.ptr) return mark_unusable("\"workspaces\" array missing");
    parse_workspaces(workspaces.ptr, workspaces.len);
}

void policy_load() {
    std::memset(&g_policy, 0, sizeof g_policy);
    g_home[0] = '\0';
    g_config_dir[0] = '\0';
    const char *home = user_profile_dir();
    if (!home || std::strlen(home) >= sizeof g_home) return;
    std::strcpy(g_home, home);

    char dir[POLICY_PATH_MAX];
    if (config_dir(dir, sizeof dir) < 0) return;
    if (policy_resolve_path(dir, g_config_dir, sizeof g_config_dir) < 0) {
        std::strcpy(g_config_dir, dir);
    }
    char file[POLICY_PATH_MAX];
    int n = std::snprintf(file, sizeof file, "%s/policy.json", g_config_dir);
    if (n < 0 || static_cast<size_t>(n) >= sizeof file) return;

    // Non-blocking, and only a regular file is read: a FIFO put there must not hang start-up.
    int fd = open(file, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) return;
    g_policy.present = 1;
    std::strcpy(g_policy.file_path, file);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) close(fd);
        return mark_unusable(REASON_UNREADABLE);
    }
    char *text = static_cast<char *>(std::malloc(POLICY_FILE_MAX + 1));
    size_t got = 0;
    bool failed = text == nullptr;
    while (!failed && got < POLICY_FILE_MAX + 1) {
        ssize_t r = read(fd, text + got, POLICY_FILE_MAX + 1 - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) failed = true;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    close(fd);
    if (failed || got > POLICY_FILE_MAX) {
        mark_unusable(REASON_UNREADABLE);
    } else {
        policy_parse(text, got);
    }
    std::free(text);
}

// The jail's state as the start line and the listing give it.
static const char *jail_word() {
    if (!g_policy.jail) return "off";
    return landlock_abi() >= LANDLOCK_ABI_MIN ? "on" : JAIL_UNAVAILABLE;
}

void policy_print_status() {
    if (!g_policy.present) return;
    if (g_policy.unusable) {
        std::fprintf(stderr,
                     "policy: %s is UNUSABLE (%s) \xE2\x80\x94 denying all paths and shells until "
                     "fixed\n",
                     g_policy.file_path, g_policy.reason);
    } else {
        const char *jail = jail_word();
        std::fprintf(stderr, "policy: %d workspace(s) from %s (jail %s)\n", g_policy.count,
                     g_policy.file_path, jail);
    }
}

// ---- Changing -----------------------------------------------------------------------------

int policy_add_workspace(const char *path) {
    char resolved[POLICY_PATH_MAX];
    if (policy_resolve_path(path, resolved, sizeof resolved) < 0) {
        std::fprintf(stderr, "error: cannot resolve %s\n", path);
        return -1;
    }
    if (policy_overlaps_config_dir(resolved)) {
        std::fprintf(stderr,
                     "error: %s overlaps the quellmoth config dir (credentials, this policy)\n",
                     resolved);
        return -1;
    }
    for (int i = 0; i < g_policy.count; i++) {
        if (std::strcmp(g_policy.workspaces[i], resolved) == 0) return 0;
    }
    if (g_policy.count >= POLICY_MAX_WORKSPACES) {
        std::fprintf(stderr, "error: policy holds at most %d workspaces\n", POLICY_MAX_WORKSPACES);
        return -1;
    }
    std::strcpy(g_policy.workspaces[g_policy.count++], resolved);
    return 0;
}

// The file's text as the bridge writes it; nullptr when out of memory.
static char *policy_text(size_t *out_size) {
    size_t cap = static_cast<size_t>(g_policy.count) * (POLICY_PATH_MAX * 6 + 16) + 64;
    char *buf = static_cast<char *>(std::malloc(cap));
    if (!buf) return nullptr;
    json_writer w = json_writer_at(buf, cap);
    w.raw(g_policy.jail ? "{\n  \"jail\": true,\n  \"workspaces\": ["
                        : "{\n  \"jail\": false,\n  \"workspaces\": [");
    for (int i = 0; w.ok && i < g_policy.count; i++)
        w.raw(i ? ",\n    " : "\n    ").str(g_policy.workspaces[i]);
    const long n = w.raw(g_policy.count ? "\n  ]\n}\n" : "]\n}\n").done();
    if (n < 0) {
        std::free(buf);
        errno = ENOMEM;
        return nullptr;
    }
    *out_size = static_cast<size_t>(n);
    return buf;
}

int policy_save() {
    char dir[POLICY_PATH_MAX], file[POLICY_PATH_MAX];
    if (g_config_dir[0]) {
        std::strcpy(dir, g_config_dir);
    } else if (config_dir(dir, sizeof dir) < 0) {
        errno = ENAMETOOLONG;
        return -1;
    }
    int n = std::snprintf(file, sizeof file, "%s/policy.json", dir);
    if (n < 0 || static_cast<size_t>(n) >= sizeof file) {
        errno = ENAMETOOLONG;
        return -1;
    }
    // The folder also holds the credentials: private to the user.
    if (private_dirs_make(dir) < 0) return -1;

    size_t size = 0;
    char *text = policy_text(&size);
    if (!text) return -1;
    const int r = private_file_write(file, text, size);
    const int saved = errno;
    std::free(text);
    if (r != 0) {
        errno = saved;
        return -1;
    }
    std::strcpy(g_policy.file_path, file);
    return 0;
}

// ---- The subcommand -------------------------------------------------------------------------

static void print_policy_help() {
    std::printf("Usage: quellmoth-bridge %s\n", USAGE);
    std::printf(
        "\n"
        "A device policy confines the backend to the listed workspaces on this\n"
        "machine: the bridge refuses other paths and (Linux 6.2+/macOS) jails every\n"
        "shell it spawns so nothing under $HOME outside them is reachable.\n"
        "Without a policy file the backend has the full access of this user.\n"
        "Windows: path checks only; the shell itself is not confined.\n"
        "\n"
        "  init [PATH...]   create the policy (default: current directory)\n"
        "  add PATH...      allow more workspaces\n"
        "  list             show the active policy\n");
}

static void print_workspaces(FILE *out) {
    for (int i = 0; i < g_policy.count; i++) std::fprintf(out, "  %s\n", g_policy.workspaces[i]);
}

int cmd_policy(int argc, char **argv) {
    if (argc < 2 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0) {
        print_policy_help();
        return 0;
    }
    const char *action = argv[1];
    bool list = std::strcmp(action, "list") == 0;
    policy_load();
    if (g_policy.present && g_policy.unusable) {
        std::fprintf(stderr, "error: %s is unusable: %s\n", g_policy.file_path, g_policy.reason);
        if (!list) return 1;
    }
    if (list) {
        if (!g_policy.present) {
            std::printf("no device policy \xE2\x80\x94 backend has full user access\n");
            return 0;
        }
        if (g_policy.unusable) return 1;
        const char *jail = jail_word();
        // "jail unavailable on this kernel" reads as one phrase, as in the start line.
        std::printf(jail == JAIL_UNAVAILABLE ? "%s (jail %s)\n" : "%s (jail: %s)\n",
                    g_policy.file_path, jail);
        print_workspaces(stdout);
        return 0;
    }

    int npaths = argc - 2;
    char **paths = argv + 2;
    static char current_dir[] = ".";
    static char *default_paths[] = {current_dir};
    if (std::strcmp(action, "init") == 0) {
        if (!g_policy.present) {
            g_policy.present = 1;
            g_policy.jail = 1;
            if (npaths == 0) {
                npaths = 1;
                paths = default_paths;
            }
        } else if (npaths == 0) {
            std::fprintf(stderr, "policy already exists at %s (use `policy add`)\n",
                         g_policy.file_path);
            return 1;
        }
    } else if (std::strcmp(action, "add") == 0) {
        if (npaths == 0) {
            std::fprintf(stderr, "Usage: quellmoth-bridge %s\n", USAGE);
            return 2;
        }
        if (!g_policy.present) {
            std::fprintf(stderr,
                         "no policy yet \xE2\x80\x94 run `quellmoth-bridge policy init` first\n");
            return 1;
        }
    } else {
        std::fprintf(stderr, "Usage: quellmoth-bridge %s\n", USAGE);
        return 2;
    }

    for (int i = 0; i < npaths; i++) {
        if (policy_add_workspace(paths[i]) < 0) return 1;
    }
    if (policy_save() < 0) {
        std::fprintf(stderr, "error: cannot write policy: %s\n", std::strerror(errno));
        return 1;
    }
    std::printf("policy: %s\n", g_policy.file_path);
    print_workspaces(stdout);
    std::printf("restart the bridge to apply\n");
    return 0;
}
