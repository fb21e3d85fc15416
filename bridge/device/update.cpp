#include "bridge/device/update.h"

#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>

#include <cstdio>
#include <cstring>

#include "bridge/base/child.h"
#include "bridge/base/cli.h"
#include "bridge/base/version.h"

#ifndef QUELLMOTH_UPDATE_URL
#define QUELLMOTH_UPDATE_URL ""
#endif
#ifndef QUELLMOTH_UPDATE_PUBKEY
#define QUELLMOTH_UPDATE_PUBKEY ""
#endif

namespace {

const char *setting(const char *name, const char *built_in) {
    const char *v = std::getenv(name);
    return v != nullptr && v[0] != '\0' ? v : built_in;
}

// Runs argv[0] from PATH with standard input from /dev/null; its exit code or -1.
int run_tool(char *const argv[], char *const envp[]) {
    const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t pid = child_spawn(argv[0], argv, envp, null_fd, -1, -1, 1);
    if (null_fd >= 0) close(null_fd);
    return pid < 0 ? -1 : child_wait(pid);
}

void remove_tree(const char *dir, const char *const *files) {
    char path[1200];
    for (; *files != nullptr; files++) {
        std::snprintf(path, sizeof path, "%s/%s", dir, *files);
        unlink(path);
    }
    rmdir(dir);
}

// Download, verification and the installer run; the installer's status, or non-zero with
// its own message for a failure before it.
int fetch_verify_run(const char *folder) {
    const char *url = setting("QUELLMOTH_UPDATE_URL", QUELLMOTH_UPDATE_URL);
    const char *pubkey = setting("QUELLMOTH_UPDATE_PUBKEY", QUELLMOTH_UPDATE_PUBKEY);
    if (url[0] == '\0' || pubkey[0] == '\0') {
        std::fprintf(stderr, "update: no release location or signing key in this build\n");
        return 1;
    }
    const char *tmp = std::getenv("TMPDIR");
    char dir[1024];
    std::snprintf(dir, sizeof dir, "%s/qlm-update-XXXXXX", tmp != nullptr && tmp[0] ? tmp : "/tmp");
    if (mkdtemp(dir) == nullptr) {  // 0700: nobody else can swap the script after the check
        std::fprintf(stderr, "update: cannot create a temporary folder\n");
        return 1;
    }
    static const char *const files[] = {"install.sh", "install.sh.minisig", nullptr};
    char script[1100], sig[1100], sig_url[2048];
    std::snprintf(script, sizeof script, "%s/install.sh", dir);
    std::snprintf(sig, sizeof sig, "%s/install.sh.minisig", dir);
    std::snprintf(sig_url, sizeof sig_url, "%s.minisig", url);

    char *curl_script[] = {const_cast<char *>("curl"),       const_cast<char *>("-fsSL"),
                           const_cast<char *>("--max-time"), const_cast<char *>("300"),
                           const_cast<char *>("-o"),         script,
                           const_cast<char *>(url),          nullptr};
    char *curl_sig[] = {const_cast<char *>("curl"),
                        const_cast<char *>("-fsSL"),
                        const_cast<char *>("--max-time"),
                        const_cast<char *>("60"),
                        const_cast<char *>("-o"),
                        sig,
                        sig_url,
                        nullptr};
    int rc = run_tool(curl_script, nullptr);
    if (rc == 0) rc = run_tool(curl_sig, nullptr);
    if (rc != 0) {
        std::fprintf(stderr, "update: download of %s failed (curl exit %d)\n", url, rc);
        remove_tree(dir, files);
        return rc > 0 ? rc : 1;
    }
    char *verify[] = {const_cast<char *>("minisign"),
                      const_cast<char *>("-V"),
                      const_cast<char *>("-q"),
                      const_cast<char *>("-P"),
                      const_cast<char *>(pubkey),
                      const_cast<char *>("-m"),
                      script,
                      const_cast<char *>("-x"),
                      sig,
                      nullptr};
    rc = run_tool(verify, nullptr);
    if (rc != 0) {
        std::fprintf(stderr,
                     "update: the installer's signature does not verify — not running it\n");
        remove_tree(dir, files);
        return rc > 0 ? rc : 1;
    }
    char prefix[1100];
    std::snprintf(prefix, sizeof prefix, "QUELLMOTH_PREFIX=%s", folder);
    char **env = child_environment_with(prefix);
    char *install[] = {const_cast<char *>("sh"), script, nullptr};
    rc = env != nullptr ? run_tool(install, env) : -1;
    std::free(env);
    remove_tree(dir, files);
    return rc;
}

}  // namespace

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
    const int status = fetch_verify_run(folder);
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
