#include "bridge/device/update.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/child.h"
#include "bridge/base/cli.h"
#include "bridge/base/private_file.h"
#include "bridge/base/test_hooks.h"
#include "bridge/base/version.h"

#ifndef QUELLMOTH_UPDATE_URL
#define QUELLMOTH_UPDATE_URL ""
#endif
#ifndef QUELLMOTH_UPDATE_PUBKEY
#define QUELLMOTH_UPDATE_PUBKEY ""
#endif
#ifndef QUELLMOTH_VERSION
#define QUELLMOTH_VERSION "0"
#endif

namespace {

const char *setting(const char *hook, const char *built_in) {
    return hook != nullptr && hook[0] != '\0' ? hook : built_in;
}

// Runs argv[0] from PATH; its exit code or -1. A descriptor of -1 is /dev/null for standard
// input and the agent's own for the output.
int run_tool(char *const argv[], char *const envp[], int in_fd = -1, int out_fd = -1) {
    const int null_fd = in_fd < 0 ? open("/dev/null", O_RDONLY | O_CLOEXEC) : -1;
    const pid_t pid = child_spawn(argv[0], argv, envp, in_fd >= 0 ? in_fd : null_fd, out_fd, -1, 1);
    if (null_fd >= 0) close(null_fd);
    return pid < 0 ? -1 : child_wait(pid);
}

// A memory file that can be sealed; -1 when the kernel has none.
int memory_file(const char *name) {
    return memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
}

// From here on the file can be neither written, cut nor grown, through any descriptor.
bool seal(int fd) {
    return fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0 &&
           lseek(fd, 0, SEEK_SET) == 0;
}

void remove_tree(const char *dir) {
    nftw(
        dir,
        [](const char *p, const struct stat *, int type, FTW *) {
            if (type == FTW_DP) {
                rmdir(p);
            } else {
                unlink(p);
            }
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

// A new folder of this user's, mode 0700, under a parent nobody else can change. False when
// none could be made.
bool make_private_dir(char *dir, size_t cap) {
    char parent[1024];
    bool in_home = false;
    if (!private_parent_dir(parent, sizeof parent, &in_home)) return false;
    const int n = std::snprintf(dir, cap, "%s/qlm-update-XXXXXX", parent);
    if (n < 0 || static_cast<size_t>(n) >= cap || mkdtemp(dir) == nullptr) return false;
    chmod(dir, 0700);
    return private_dir_is_private(dir);
}

// Checks the sealed installer against its signature; the trusted comment into `comment`.
int verify(int script_fd, const char *sig, const char *pubkey, char *comment, size_t cap) {
    const int out = memory_file("trusted-comment");
    if (out < 0) return 1;
    // minisign opens the file it checks by name: /dev/stdin is the sealed file itself.
    char *argv[] = {const_cast<char *>("minisign"),   const_cast<char *>("-V"),
                    const_cast<char *>("-Q"),         const_cast<char *>("-P"),
                    const_cast<char *>(pubkey),       const_cast<char *>("-m"),
                    const_cast<char *>("/dev/stdin"), const_cast<char *>("-x"),
                    const_cast<char *>(sig),          nullptr};
    const int rc = run_tool(argv, nullptr, script_fd, out);
    const ssize_t n = pread(out, comment, cap - 1, 0);
    close(out);
    comment[n > 0 ? n : 0] = '\0';
    comment[std::strcspn(comment, "\r\n")] = '\0';
    if (lseek(script_fd, 0, SEEK_SET) != 0) return 1;
    return rc;
}

// Runs the sealed installer with `sh`, its temporary files in `dir`; its exit status.
int run_installer(int script_fd, const char *folder, const char *dir) {
    // The child reads the script through a descriptor it inherits: nothing of it has a name.
    const int inherited = fcntl(script_fd, F_DUPFD, 3);
    if (inherited < 0) return 1;
    char script[32], prefix[1100], tmpdir[1200];
    std::snprintf(script, sizeof script, "/dev/fd/%d", inherited);
    std::snprintf(prefix, sizeof prefix, "QUELLMOTH_PREFIX=%s", folder);
    std::snprintf(tmpdir, sizeof tmpdir, "TMPDIR=%s", dir);
    char **env = child_environment_with(prefix);
    char *argv[] = {const_cast<char *>("env"), tmpdir, const_cast<char *>("sh"), script, nullptr};
    const int rc = env != nullptr ? run_tool(argv, env) : -1;
    std::free(env);
    close(inherited);
    return rc;
}

// Download, verification and the installer run in `dir`; the installer's status, or non-zero
// with its own message for a failure before it.
int fetch_verify_run(const char *folder, const char *dir) {
    const char *url = setting(test_hook_update_url(), QUELLMOTH_UPDATE_URL);
    const char *pubkey = setting(test_hook_update_pubkey(), QUELLMOTH_UPDATE_PUBKEY);
    if (url[0] == '\0' || pubkey[0] == '\0') {
        std::fprintf(stderr, "update: no release location or signing key in this build\n");
        return 1;
    }
    const int script_fd = memory_file("install.sh");
    if (script_fd < 0) {
        std::fprintf(stderr, "update: cannot hold the installer in memory\n");
        return 1;
    }
    char sig[1200], sig_url[2048];
    std::snprintf(sig, sizeof sig, "%s/install.sh.minisig", dir);
    std::snprintf(sig_url, sizeof sig_url, "%s.minisig", url);
    char *curl_script[] = {const_cast<char *>("curl"),       const_cast<char *>("-fsSL"),
                           const_cast<char *>("--max-time"), const_cast<char *>("300"),
                           const_cast<char *>(url),          nullptr};
    char *curl_sig[] = {const_cast<char *>("curl"),
                        const_cast<char *>("-fsSL"),
                        const_cast<char *>("--max-time"),
                        const_cast<char *>("60"),
                        const_cast<char *>("-o"),
                        sig,
                        sig_url,
                        nullptr};
    int rc = run_tool(curl_script, nullptr, -1, script_fd);
    if (rc == 0) rc = run_tool(curl_sig, nullptr);
    if (rc != 0) {
        std::fprintf(stderr, "update: download of %s failed (curl exit %d)\n", url, rc);
        close(script_fd);
        return rc > 0 ? rc : 1;
    }
    if (!seal(script_fd)) {
        std::fprintf(stderr, "update: cannot seal the installer — not running it\n");
        close(script_fd);
        return 1;
    }
    char comment[1024];
    rc = verify(script_fd, sig, pubkey, comment, sizeof comment);
    if (rc != 0) {
        std::fprintf(stderr,
                     "update: the installer's signature does not verify — not running it\n");
        close(script_fd);
        return rc > 0 ? rc : 1;
    }
    char version[64];
    if (update_release_version(comment, version, sizeof version) != 0) {
        std::fprintf(stderr,
                     "update: the installer's signature names no release version — not running "
                     "it\n");
        close(script_fd);
        return 1;
    }
    if (update_version_compare(version, QUELLMOTH_VERSION) < 0) {
        std::fprintf(stderr,
                     "update: the release is version %s, older than the running %s — not "
                     "running it\n",
                     version, QUELLMOTH_VERSION);
        close(script_fd);
        return 1;
    }
    rc = run_installer(script_fd, folder, dir);
    close(script_fd);
    return rc;
}

}  // namespace

int update_release_version(const char *trusted_comment, char *out, size_t cap) {
    const char *p = trusted_comment;
    while ((p = std::strstr(p, "version:")) != nullptr) {
        if (p == trusted_comment || p[-1] == ' ' || p[-1] == '\t') break;
        p++;
    }
    if (p == nullptr) return -1;
    p += 8;
    const size_t n = std::strspn(p, "0123456789.");
    if (n == 0 || n >= cap || !std::isdigit(static_cast<unsigned char>(p[0])) ||
        (p[n] != '\0' && p[n] != ' ' && p[n] != '\t'))
        return -1;
    std::memcpy(out, p, n);
    out[n] = '\0';
    return 0;
}

// The next number of a dotted version and the text after its dot.
static unsigned long long next_number(const char **p) {
    unsigned long long v = 0;
    while (std::isdigit(static_cast<unsigned char>(**p)))
        v = v * 10 + static_cast<unsigned>(*(*p)++ - '0');
    while (**p != '\0' && *(*p)++ != '.') {
    }
    return v;
}

int update_version_compare(const char *a, const char *b) {
    while (*a != '\0' || *b != '\0') {
        const unsigned long long x = next_number(&a);
        const unsigned long long y = next_number(&b);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

int update_install_folder(const char *exe_path, char *out, unsigned long cap) {
    if (exe_path == nullptr) return -1;
    const char *slash = std::strrchr(exe_path, '/');
    if (slash == nullptr || slash == exe_path) return -1;
    const size_t n = static_cast<size_t>(slash - exe_path);
    if (n >= cap || n >= 1024) return -1;
    std::memcpy(out, exe_path, n);
    out[n] = '\0';
    return std::strpbrk(out, "'\"`$\r\n") != nullptr ? -2 : 0;
}

int update_install() {
    char exe[1024];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    char folder[1024];
    int where = -1;
    if (n > 0) {
        exe[n] = '\0';
        where = update_install_folder(exe, folder, sizeof folder);
    }
    if (where == -1) {
        std::fprintf(stderr, "update: could not locate the running binary\n");
        return 1;
    }
    if (where == -2) {
        std::fprintf(stderr, "update: install path contains shell metacharacters (%s)\n", folder);
        return 1;
    }
    std::fprintf(stderr, "update: installing the latest release into %s ...\n", folder);
    char dir[1100];
    int status = 1;
    if (!make_private_dir(dir, sizeof dir)) {
        std::fprintf(stderr, "update: cannot make a private folder for the download\n");
    } else {
        status = fetch_verify_run(folder, dir);
        remove_tree(dir);
    }
    if (status != 0) {
        std::fprintf(stderr, "update: installer failed (exit %d) — keeping %s\n", status,
                     BRIDGE_VERSION);
        return 1;
    }
    return 0;
}

int cmd_update(int argc, char **argv) {
    static const long_option longopts[] = {{"help", 0, 'h'}, {nullptr, 0, 0}};
    getopt_state st = GETOPT_INIT;
    int c;
    while ((c = getopt_long_permute(&st, argc, argv, 1, "h", longopts)) != -1) {
        if (c == 'h') {
            print_usage_line(stdout, BRIDGE_PROGRAM, "update");
            return 0;
        }
        option_error_exit(BRIDGE_PROGRAM, "update", argc, argv, &st, c);
    }
    std::printf("installed: %s\n", BRIDGE_VERSION);
    std::fflush(stdout);
    if (update_install() != 0) return 1;
    std::printf("done — restart the bridge to run the new build\n");
    return 0;
}
