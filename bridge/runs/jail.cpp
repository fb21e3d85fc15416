#include "bridge/runs/jail.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/landlock.h"
#include "bridge/base/paths.h"
#include "bridge/device/policy.h"
#include "bridge/runs/run_files.h"

namespace {

const size_t kPathMax = PATH_MAX;
const size_t kKeyMax = 64 * 1024;

// What a shell needs of the system: its programs, libraries and settings, read and run.
const char *const kSystemDirs[] = {"/bin", "/sbin", "/usr", "/lib", "/lib32", "/lib64", "/libx32",
                                   "/etc", "/opt",  "/var", "/run", "/sys",   "/snap",  "/nix"};
// Where commands make their temporary files.
const char *const kTempDirs[] = {"/tmp", "/var/tmp", "/dev/shm"};
// The devices a shell and its commands use; not the rest of /dev, whose disks a jailed
// process running as root could otherwise read beneath the file system.
const char *const kDevices[] = {"/dev/null",    "/dev/zero", "/dev/full", "/dev/random",
                                "/dev/urandom", "/dev/tty",  "/dev/ptmx", "/dev/pts"};

const uint64_t kDevRights = LL_READ_FILE | LL_WRITE_FILE | LL_READ_DIR | LL_TRUNCATE | LL_IOCTL_DEV;
// /proc/self and the shell's own processes: read, and written where the kernel lets them.
const uint64_t kProcRights = LL_READ_FILE | LL_WRITE_FILE | LL_READ_DIR | LL_TRUNCATE;
const uint64_t kShellFileRights = LL_READ_FILE | LL_EXECUTE;
const uint64_t kScriptsRights = LL_READ_FILE | LL_READ_DIR;

// Folders nothing inside the jail may reach.
struct fence {
    char paths[2][kPathMax];
    int count;
};

// True when `inner` is `outer` or lies below it.
bool path_within(const char *inner, const char *outer) {
    size_t n = std::strlen(outer);
    if (n == 1 && outer[0] == '/') return inner[0] == '/';
    return std::strncmp(inner, outer, n) == 0 && (inner[n] == '\0' || inner[n] == '/');
}

// `dir` followed by `rest`, in out; false when it does not fit.
bool join(char *out, size_t cap, const char *dir, const char *rest) {
    int n = std::snprintf(out, cap, "%s%s", dir, rest);
    return n >= 0 && static_cast<size_t>(n) < cap;
}

bool resolve(const char *path, char *out) {
    return path && path[0] == '/' && realpath(path, out) != nullptr;
}

struct builder {
    landlock_set set;
    int error;  // the first failure that leaves the jail incomplete
};

void allow(builder *b, const char *path, uint64_t rights) {
    if (b->error) return;
    if (landlock_set_allow(&b->set, path, rights) < 0 && errno != EACCES && errno != ELOOP)
        b->error = errno;
}

// Grants `rights` below the resolved folder `path`, except below the fenced folders: one that
// holds a fenced folder is granted entry by entry around it (links among those entries are
// passed over: what they lead to is granted, or not, under its own path).
void allow_around(builder *b, const char *path, uint64_t rights, const fence *f, int depth) {
    bool holds = false;
    for (int i = 0; i < f->count; i++) {
        if (path_within(path, f->paths[i])) return;
        if (path_within(f->paths[i], path)) holds = true;
    }
    if (!holds) {
        allow(b, path, rights);
        return;
    }
    if (depth > 64) return;
    DIR *d = opendir(path);
    if (!d) return;
    char child[kPathMax];
    while (struct dirent *de = readdir(d)) {
        if (std::strcmp(de->d_name, ".") == 0 || std::strcmp(de->d_name, "..") == 0) continue;
        int n = std::snprintf(child, sizeof child, "%s%s%s", path, path[1] ? "/" : "", de->d_name);
        if (n < 0 || static_cast<size_t>(n) >= sizeof child) continue;
        struct stat st;
        if (lstat(child, &st) != 0 || S_ISLNK(st.st_mode)) continue;
        allow_around(b, child, rights, f, depth + 1);
    }
    closedir(d);
}

void allow_resolved(builder *b, const char *path, uint64_t rights, const fence *f) {
    char real[kPathMax];
    if (resolve(path, real)) allow_around(b, real, rights, f, 0);
}

// The folders of the agent's own under the home folder that a tool folder on PATH must not
// hold: its config (credentials, policy), its shell and tools folder, the application's data.
struct own_dirs {
    char paths[3][kPathMax];
    int count;
};

void own_dirs_of(const char *home, const char *config, own_dirs *o) {
    o->count = 0;
    if (join(o->paths[o->count], kPathMax, config, "")) o->count++;
    if (join(o->paths[o->count], kPathMax, home, "/.quellmoth")) o->count++;
    const char *data = std::getenv("XDG_DATA_HOME");
    bool ok = data && data[0] == '/'
                  ? join(o->paths[o->count], kPathMax, data, "/com.quellmoth.desktop")
                  : join(o->paths[o->count], kPathMax, home, "/.local/share/com.quellmoth.desktop");
    if (ok) o->count++;
}

// Each folder on PATH, read and run. One that holds the home folder or the config folder is
// left out whole (a PATH of "/" must not open everything), and so is one inside the config
// folder; one inside the home folder is taken only when it holds none of the agent's own
// folders.
void allow_tool_path(builder *b, const char *home, const char *config, const fence *f) {
    const char *p = std::getenv("PATH");
    if (!p) return;
    own_dirs own;
    own_dirs_of(home, config, &own);
    char entry[kPathMax], real[kPathMax];
    while (*p) {
        const char *end = std::strchr(p, ':');
        size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (len > 0 && len < sizeof entry) {
            std::memcpy(entry, p, len);
            entry[len] = '\0';
            bool ok = resolve(entry, real) && !path_within(real, config);
            for (int i = 0; ok && i < f->count; i++)
                if (path_within(f->paths[i], real)) ok = false;
            for (int i = 0; ok && path_within(real, home) && i < own.count; i++)
                if (path_within(own.paths[i], real)) ok = false;
            if (ok) allow(b, real, LL_READ_EXEC);
        }
        if (!end) break;
        p = end + 1;
    }
}

void allow_file(builder *b, const char *path, uint64_t rights, const char *config) {
    char real[kPathMax];
    if (resolve(path, real) && !path_within(real, config)) allow(b, real, rights);
}

// Everything the ruleset is made from, as one text: a ruleset is kept while it stays the same.
bool jail_key(const char *shell, const char *home, const char *config, char *key, size_t cap) {
    const policy_state *p = policy_get();
    const char *tmp = std::getenv("TMPDIR");
    const char *path = std::getenv("PATH");
    int n =
        std::snprintf(key, cap, "%s\n%s\n%s\n%s\n%s\n%s\n%s\n", shell, home, config, tmp ? tmp : "",
                      path ? path : "", run_scripts_dir(), p->count ? "" : run_scratch_dir());
    if (n < 0 || static_cast<size_t>(n) >= cap) return false;
    size_t pos = static_cast<size_t>(n);
    for (int i = 0; i < p->count; i++) {
        struct stat st;
        n = std::snprintf(key + pos, cap - pos, "%c%s\n",
                          stat(p->workspaces[i], &st) == 0 ? '+' : '-', p->workspaces[i]);
        if (n < 0 || static_cast<size_t>(n) >= cap - pos) return false;
        pos += static_cast<size_t>(n);
    }
    return true;
}

int build(const char *shell, const char *home, const char *config) {
    builder b = {};
    if (landlock_set_open(&b.set) < 0) return -1;
    const policy_state *p = policy_get();
    fence around_home = {};
    join(around_home.paths[around_home.count++], kPathMax, home, "");
    join(around_home.paths[around_home.count++], kPathMax, config, "");
    fence around_config = {};
    join(around_config.paths[around_config.count++], kPathMax, config, "");

    for (int i = 0; i < p->count; i++) allow_resolved(&b, p->workspaces[i], LL_ALL, &around_config);
    if (p->count == 0) allow_resolved(&b, run_scratch_dir(), LL_ALL, &around_config);
    for (const char *d : kSystemDirs) allow_resolved(&b, d, LL_READ_EXEC, &around_home);
    for (const char *d : kTempDirs) allow_resolved(&b, d, LL_ALL, &around_home);
    // TMPDIR as the user set it: taken only when it holds neither the home folder nor the
    // config folder (a TMPDIR of "/" must not open everything around them).
    char tmpdir[kPathMax];
    if (resolve(std::getenv("TMPDIR"), tmpdir) && !path_within(home, tmpdir) &&
        !path_within(config, tmpdir))
        allow_around(&b, tmpdir, LL_ALL, &around_home, 0);
    allow_resolved(&b, "/dev", LL_READ_DIR, &around_home);
    for (const char *d : kDevices) allow_resolved(&b, d, kDevRights, &around_home);
    allow_resolved(&b, "/proc", kProcRights, &around_home);
    allow_tool_path(&b, home, config, &around_home);
    char provisioned[kPathMax];
    if (join(provisioned, sizeof provisioned, home, "/.quellmoth/shell/sh"))
        allow_file(&b, provisioned, kShellFileRights, config);
    allow_file(&b, shell, kShellFileRights, config);
    char scripts[kPathMax];
    if (resolve(run_scripts_dir(), scripts) && !path_within(scripts, config))
        allow(&b, scripts, kScriptsRights);

    if (b.error) {
        landlock_set_close(&b.set);
        errno = b.error;
        return -1;
    }
    return b.set.fd;
}

int g_fd = -1;
char *g_key = nullptr;

}  // namespace

int jail_active() {
    const policy_state *p = policy_get();
    return p->present && !p->unusable && p->jail && landlock_abi() >= LANDLOCK_ABI_MIN ? 1 : 0;
}

int jail_ruleset_for(const char *shell) {
    if (!jail_active()) return -1;
    char home[kPathMax], config[kPathMax], config_text[kPathMax];
    const char *profile = user_profile_dir();
    if (!resolve(profile, home) || config_dir(config_text, sizeof config_text) < 0) {
        errno = ENOENT;
        return -2;
    }
    // The config folder may not exist yet: fenced by its name all the same.
    if (!resolve(config_text, config)) join(config, sizeof config, config_text, "");

    char *key = static_cast<char *>(std::malloc(kKeyMax));
    if (!key) {
        errno = ENOMEM;
        return -2;
    }
    if (!jail_key(shell, home, config, key, kKeyMax)) {
        std::free(key);
        errno = ENAMETOOLONG;
        return -2;
    }
    if (g_fd >= 0 && g_key && std::strcmp(g_key, key) == 0) {
        std::free(key);
        return g_fd;
    }
    int fd = build(shell, home, config);
    if (fd < 0) {
        std::free(key);
        return -2;
    }
    if (g_fd >= 0) close(g_fd);
    std::free(g_key);
    g_fd = fd;
    g_key = key;
    return g_fd;
}
