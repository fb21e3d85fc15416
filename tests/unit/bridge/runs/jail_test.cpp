// The shells' jail, through the run engine with real shells in real terminals: a home folder
// with the agent's credentials, a workspace and a folder beside it, and a device policy.
#include "bridge/runs/jail.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bridge/base/landlock.h"
#include "bridge/device/policy.h"
#include "bridge/runs/pty.h"
#include "tests/unit/bridge/run_fixture.h"
#include "tests/unit/bridge/temp_home.h"

namespace fs = std::filesystem;

namespace {

void write_file(const std::string &path, const std::string &text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The layout a backend would probe from inside the workspace.
struct jail_home {
    TempHome home;
    std::string ws = home / "ws";
    std::string outside_file;  // in the temporary folder, outside the home folder

    explicit jail_home(bool jail) {
        fs::create_directories(ws);
        write_file(home.config_dir() + "/credentials.json", "{\"deviceSecret\":\"s3cr3t-device\"}");
        write_file(home / "other/notes.txt", "sibling-text");
        write_file(
            home.config_dir() + "/policy.json",
            std::string("{\"jail\":") + (jail ? "true" : "false") + ",\"workspaces\":[\"~/ws\"]}");
        char tmpl[] = "/tmp/qlm-jail-outside-XXXXXX";
        int fd = mkstemp(tmpl);
        outside_file = tmpl;
        if (fd >= 0) {
            (void)!write(fd, "tmp-text", 8);
            close(fd);
        }
    }
    ~jail_home() {
        unlink(outside_file.c_str());
        // No policy stays loaded for the tests after these: their shells would be jailed.
        setenv("XDG_CONFIG_HOME", "/nonexistent/qlm-no-config", 1);
        policy_load();
        unsetenv("XDG_CONFIG_HOME");
    }
};

struct run_result {
    int exit_code = -1000;
    std::string output;
};

run_result run_in(run_fixture &fx, const std::string &cmd, const std::string &cwd) {
    fx.frames.clear();
    fx.dispatch(run_msg(cmd, ",\"cwd\":\"" + cwd + "\""));
    run_result r;
    if (!fx.tick_until("step_done")) return r;
    r.exit_code = fx.find("step_done")->exit_code;
    r.output = fx.output();
    return r;
}

bool landlock_usable() {
    return landlock_abi() >= LANDLOCK_ABI_MIN;
}

TEST(Jail, ShellReachesItsWorkspaceAndTheSystemButNothingElseOfTheHome) {
    if (!landlock_usable()) GTEST_SKIP() << "this kernel has no Landlock";
    run_fixture fx;
    jail_home h(true);
    policy_load();
    ASSERT_EQ(jail_active(), 1);

    struct jail_case {
        const char *what;
        std::string cmd;
        bool ok;             // the command succeeds
        std::string shows;   // text the output holds
        std::string hidden;  // text it must not hold
    };
    const std::vector<jail_case> cases = {
        {"workspace read and write", "pwd; echo made > f.txt && cat f.txt && rm f.txt", true,
         h.ws + "\r\nmade\r\n", ""},
        {"folders and renames inside", "mkdir -p a/b && echo m > a/b/x && mv a/b/x y && cat y",
         true, "m\r\n", ""},
        {"system programs", "uname -s && ls /usr/bin > /dev/null && echo sys-ok", true, "sys-ok",
         ""},
        {"the terminal and the null device", "tty && : > /dev/null && echo dev-ok", true, "dev-ok",
         ""},
        {"temporary folder outside the home", "cat " + h.outside_file, true, "tmp-text", ""},
        {"credentials through ..", "cat ../.config/quellmoth/credentials.json", false,
         "Permission denied", "s3cr3t"},
        {"credentials by full path", "cat " + h.home.config_dir() + "/credentials.json", false,
         "Permission denied", "s3cr3t"},
        {"credentials through a link made inside",
         "ln -s ../.config/quellmoth/credentials.json l && cat l", false, "", "s3cr3t"},
        {"credentials from a program started by the shell",
         "sh -c 'cat ~/.config/quellmoth/credentials.json'", false, "", "s3cr3t"},
        {"sibling folder read", "cat ../other/notes.txt", false, "", "sibling-text"},
        {"sibling folder listed", "ls ../other", false, "", "notes.txt"},
        {"sibling folder written", "echo x > ../other/planted", false, "", ""},
        {"the home folder itself", "ls -a ~", false, "", ".config"},
        // The agent's memory holds the device secret; same-user processes may open it.
        {"the agent's memory", "exec 3< /proc/$PPID/mem && echo opened", false, "Permission denied",
         "opened"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        run_result r = run_in(fx, c.cmd, h.ws);
        ASSERT_NE(r.exit_code, -1000) << "no step_done";
        EXPECT_EQ(r.exit_code == 0, c.ok) << r.exit_code << " " << r.output;
        if (!c.shows.empty()) {
            EXPECT_NE(r.output.find(c.shows), std::string::npos) << r.output;
        }
        if (!c.hidden.empty()) {
            EXPECT_EQ(r.output.find(c.hidden), std::string::npos) << r.output;
        }
    }
    EXPECT_FALSE(fs::exists(h.home / "other/planted"));
    EXPECT_FALSE(fs::exists(h.ws + "/f.txt"));
}

TEST(Jail, ProvisionedShellRunsButNothingElseOfTheAgentsFolder) {
    if (!landlock_usable()) GTEST_SKIP() << "this kernel has no Landlock";
    if (access("/bin/busybox", X_OK) != 0) GTEST_SKIP() << "no busybox to provision";
    run_fixture fx;
    jail_home h(true);
    const std::string sh = h.home / ".quellmoth/shell/sh";
    fs::create_directories(fs::path(sh).parent_path());
    fs::copy_file("/bin/busybox", sh);
    fs::permissions(sh, fs::perms::owner_all);
    write_file(h.home / ".quellmoth/notes.txt", "agent-notes");
    setenv("BRIDGE_SHELL", sh.c_str(), 1);
    policy_load();
    // Its applets run the shell's own file again.
    run_result r = run_in(fx,
                          "echo made > f && cat f && ls /usr > /dev/null && echo ok; "
                          "cat ~/.quellmoth/notes.txt; cat ../.config/quellmoth/credentials.json",
                          h.ws);
    unsetenv("BRIDGE_SHELL");
    EXPECT_NE(r.output.find("made\r\nok\r\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("agent-notes"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("s3cr3t"), std::string::npos) << r.output;
    EXPECT_NE(r.exit_code, 0);
}

TEST(Jail, FlagOffLeavesShellsUnconfined) {
    run_fixture fx;
    jail_home h(false);
    policy_load();
    EXPECT_EQ(jail_active(), 0);
    run_result r = run_in(fx, "cat ../.config/quellmoth/credentials.json", h.ws);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.output.find("s3cr3t-device"), std::string::npos) << r.output;
    r = run_in(fx, "exec 3< /proc/$PPID/mem && echo opened", h.ws);
    EXPECT_NE(r.output.find("opened"), std::string::npos) << r.output;
}

TEST(Jail, PoliciesWithoutAJailStartNoRuleset) {
    run_fixture fx;  // loads no policy
    EXPECT_EQ(jail_ruleset_for("/bin/sh"), -1);
    jail_home h(true);
    write_file(h.home.config_dir() + "/policy.json", "{");  // unusable: runs are refused anyway
    policy_load();
    EXPECT_EQ(jail_ruleset_for("/bin/sh"), -1);
}

TEST(Jail, RulesetIsKeptUntilAMissingWorkspaceAppears) {
    if (!landlock_usable()) GTEST_SKIP() << "this kernel has no Landlock";
    run_fixture fx;
    jail_home h(true);
    write_file(h.home.config_dir() + "/policy.json", "{\"workspaces\":[\"~/ws\",\"~/later\"]}");
    policy_load();
    const int first = jail_ruleset_for("/bin/sh");
    ASSERT_GE(first, 0);
    EXPECT_EQ(jail_ruleset_for("/bin/sh"), first);
    // Made after the ruleset: a shell started now must reach it.
    fs::create_directories(h.home / "later");
    run_result r = run_in(fx, "echo in-later > x && cat x", h.home / "later");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("in-later"), std::string::npos) << r.output;
}

// A child process where the kernel answers Landlock's calls as one without it does.
void without_landlock() {
    struct sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_landlock_create_ruleset, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog prog = {static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0)
        _exit(99);
}

// Runs fn in a child without Landlock, its standard output and error into one text.
template <typename F>
std::string in_child_without_landlock(F fn) {
    int p[2];
    EXPECT_EQ(pipe(p), 0);
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(p[0]);
        dup2(p[1], 1);
        dup2(p[1], 2);
        without_landlock();
        fn();
        fflush(nullptr);
        _exit(0);
    }
    close(p[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(p[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(p[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return out;
}

TEST(Jail, KernelWithoutLandlockSaysSoAndShellsStillStart) {
    jail_home h(true);
    const std::string file = h.home.config_dir() + "/policy.json";
    std::string out = in_child_without_landlock([] {
        policy_load();
        policy_print_status();
        char policy[] = "policy", list[] = "list";
        char *argv[] = {policy, list, nullptr};
        cmd_policy(2, argv);
        std::printf("active %d\n", jail_active());
        pty_handle pty;
        std::printf("spawn %d\n", pty_spawn(&pty, "/bin/sh", nullptr));
        pty_close(&pty);
    });
    EXPECT_NE(
        out.find("policy: 1 workspace(s) from " + file + " (jail unavailable on this kernel)\n"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find(file + " (jail unavailable on this kernel)\n  " + h.ws + "\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("active 0\nspawn 0\n"), std::string::npos) << out;

    // The same kernel with Landlock says "on".
    if (!landlock_usable()) return;
    testing::internal::CaptureStderr();
    policy_load();
    policy_print_status();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "policy: 1 workspace(s) from " + file + " (jail on)\n");
}

}  // namespace
