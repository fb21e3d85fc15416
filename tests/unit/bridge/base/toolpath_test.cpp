#include "bridge/base/toolpath.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "bridge/base/shells.h"

namespace fs = std::filesystem;

namespace {

struct TempHome {
    fs::path dir;
    TempHome() {
        char tmpl[] = "/tmp/qlm-toolpath-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~TempHome() { fs::remove_all(dir); }
};

std::string compose(const std::string &profile, const char *old_path) {
    char buf[8192];
    long n = path_compose_tool_dirs(buf, sizeof buf, profile.c_str(), old_path);
    EXPECT_GE(n, 0);
    return n >= 0 ? std::string(buf, (size_t)n) : std::string();
}

std::string managed(const std::string &p) {
    return p + "/.quellmoth/tools/node_modules/.bin:" + p + "/.quellmoth/tools/node:" + p +
           "/.quellmoth/tools/venv/bin:" + p + "/.quellmoth/tools/bin:" + p + "/.local:" + p +
           "/.local/bin";
}

TEST(ToolPath, ManagedFoldersThenExistingUserFoldersThenOldPath) {
    TempHome home;
    const std::string p = home.dir.string();
    fs::create_directories(home.dir / ".cargo/bin");
    fs::create_directories(home.dir / "go");  // go/bin itself is missing: not added
    EXPECT_EQ(compose(p, "/usr/bin:/bin"), managed(p) + ":" + p + "/.cargo/bin:/usr/bin:/bin");
}

TEST(ToolPath, NeverLeavesAnEmptyEntry) {
    TempHome home;
    const std::string p = home.dir.string();
    // Unset or empty PATH: no trailing separator (an empty entry would mean the current folder).
    EXPECT_EQ(compose(p, nullptr), managed(p));
    EXPECT_EQ(compose(p, ""), managed(p));
    // Empty entries of the old PATH are not carried over either.
    EXPECT_EQ(compose(p, ":/usr/bin::/bin:"), managed(p) + ":/usr/bin:/bin");
}

TEST(ToolPath, TooSmallBufferFails) {
    char buf[32];
    EXPECT_EQ(path_compose_tool_dirs(buf, sizeof buf, "/home/u", "/bin"), -1);
}

// The set-up is once per process, so this runs in a child of its own.
#define CHECK_EQ_STR(a, b)                                                                \
    do {                                                                                  \
        std::string x_ = (a), y_ = (b);                                                   \
        if (x_ != y_) {                                                                   \
            fprintf(stderr, "line %d: '%s' != '%s'\n", __LINE__, x_.c_str(), y_.c_str()); \
            failures++;                                                                   \
        }                                                                                 \
    } while (0)

int prepend_once_and_find_shells() {
    int failures = 0;
    TempHome home;
    fs::path bin = home.dir / "bin";
    fs::create_directories(bin);
    setenv("USERPROFILE", home.dir.c_str(), 1);
    setenv("PATH", bin.c_str(), 1);
    unsetenv("BRIDGE_SHELL");
    path_prepend_tool_dirs();
    const std::string first = getenv("PATH");
    CHECK_EQ_STR(first, managed(home.dir.string()) + ":" + bin.string());
    fs::create_directories(home.dir / ".bun/bin");
    path_prepend_tool_dirs();  // a second call changes nothing
    CHECK_EQ_STR(getenv("PATH"), first);

    // Nothing on PATH and no provisioned shell: /bin/sh.
    CHECK_EQ_STR(shell_find(nullptr), "/bin/sh");
    fs::create_directories(home.dir / ".quellmoth/shell");
    fs::path prov = home.dir / ".quellmoth/shell/sh";
    fs::copy_file("/bin/sh", prov);
    CHECK_EQ_STR(shell_find(nullptr), prov.string());
    // sh on PATH wins over it, bash over sh; a non-executable file does not count.
    fs::path sh = bin / "sh", bash = bin / "bash";
    fs::copy_file("/bin/sh", sh);
    CHECK_EQ_STR(shell_find(nullptr), sh.string());
    fs::copy_file("/bin/sh", bash);
    chmod(bash.c_str(), 0644);
    CHECK_EQ_STR(shell_find(nullptr), sh.string());
    chmod(bash.c_str(), 0755);
    CHECK_EQ_STR(shell_find(nullptr), bash.string());
    // BRIDGE_SHELL, then an explicit argument.
    setenv("BRIDGE_SHELL", "/bin/dash", 1);
    CHECK_EQ_STR(shell_find(nullptr), "/bin/dash");
    CHECK_EQ_STR(shell_find("/usr/bin/zsh"), "/usr/bin/zsh");
    return failures;
}

TEST(ToolPath, PrependOnceAndShellFindOrder) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the flag is still clear
    EXPECT_EXIT(exit(prepend_once_and_find_shells() ? 1 : 0), testing::ExitedWithCode(0), "");
}

TEST(Shells, FileNameRules) {
    EXPECT_TRUE(shell_wants_norc("/usr/bin/bash"));
    EXPECT_TRUE(shell_wants_norc("C:\\Git\\bin\\BASH.EXE"));
    EXPECT_FALSE(shell_wants_norc("/bin/sh"));
    EXPECT_FALSE(shell_wants_norc("/opt/bashful"));
    EXPECT_TRUE(shell_is_cmd("cmd.exe"));
    EXPECT_TRUE(shell_is_cmd("C:\\Windows\\System32\\CMD"));
    EXPECT_FALSE(shell_is_cmd("/bin/cmdx"));
}

// Which files a fake Git installation holds, relative to its root.
const char *g_git_files[4];
int fake_exists(const char *root, const char *rel) {
    (void)root;
    for (const char *f : g_git_files)
        if (f && strcmp(f, rel) == 0) return 1;
    return 0;
}

TEST(Shells, GitLauncherRule) {
    g_git_files[0] = "git-bash.exe";
    g_git_files[1] = "usr\\bin\\bash.exe";
    EXPECT_EQ(shell_is_git_bin_shim("C:\\Program Files\\Git\\bin\\bash.exe", fake_exists), 0);
    g_git_files[1] = nullptr;
    EXPECT_EQ(shell_is_git_bin_shim("C:\\Program Files\\Git\\bin\\bash.exe", fake_exists), 1);
    EXPECT_EQ(shell_is_git_bin_shim("C:\\Program Files\\Git\\usr\\bin\\bash.exe", fake_exists), 0);
    EXPECT_EQ(shell_is_git_bin_shim("C:\\tools\\bash.exe", fake_exists), 0);
    EXPECT_EQ(shell_is_git_bin_shim("\\bin\\bash.exe", fake_exists), 1);
}

}  // namespace
