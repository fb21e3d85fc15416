#include "bridge/runs/pty.h"

#include <dirent.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/unit/bridge/temp_home.h"

namespace {

long long mono_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// Reads the shell's output until `needle` shows up or the time is up.
std::string read_until(pty_handle *h, const std::string &needle, int timeout_ms = 5000) {
    std::string out;
    long long until = mono_ms() + timeout_ms;
    char buf[4096];
    while (out.find(needle) == std::string::npos && mono_ms() < until) {
        long n = pty_read(h, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, (size_t)n);
            continue;
        }
        struct pollfd pfd = {pty_pollable_descriptor(h), POLLIN, 0};
        poll(&pfd, 1, 20);
    }
    return out;
}

// Every process whose session is sid (zombies included), from /proc.
std::vector<long> session_processes(long sid) {
    std::vector<long> out;
    DIR *d = opendir("/proc");
    while (struct dirent *de = readdir(d)) {
        char *end;
        long pid = strtol(de->d_name, &end, 10);
        if (*end || pid <= 0) continue;
        std::string path = "/proc/" + std::to_string(pid) + "/stat";
        FILE *f = fopen(path.c_str(), "r");
        if (!f) continue;
        char buf[512] = {};
        size_t r = fread(buf, 1, sizeof buf - 1, f);
        fclose(f);
        buf[r] = '\0';
        char *p = strrchr(buf, ')');
        char state;
        long ppid, pgrp, session;
        if (p && sscanf(p + 1, " %c %ld %ld %ld", &state, &ppid, &pgrp, &session) == 4 &&
            session == sid)
            out.push_back(pid);
    }
    closedir(d);
    return out;
}

int wait_exit(pty_handle *h, int timeout_ms = 5000) {
    long long until = mono_ms() + timeout_ms;
    int code = 0;
    while (!pty_poll_exit(h, &code)) {
        if (mono_ms() > until) return 1000;
        usleep(5000);
    }
    return code;
}

TEST(Pty, RunsACommandAndReportsItsExitCode) {
    pty_handle h;
    ASSERT_EQ(pty_spawn(&h, "/bin/sh", "/tmp"), 0);
    EXPECT_GT(h.pid, 0);
    EXPECT_EQ(h.running, 1u);
    const char *cmd = "stty size; pwd; printf 'x%sy\\n' done; exit 7\n";
    ASSERT_EQ(pty_write_all(&h, cmd, strlen(cmd)), 0);
    std::string out = read_until(&h, "xdoney");
    EXPECT_NE(out.find("24 80"), std::string::npos) << out;
    EXPECT_NE(out.find("/tmp"), std::string::npos) << out;
    EXPECT_EQ(wait_exit(&h), 7);
    int code = 0;
    EXPECT_EQ(pty_poll_exit(&h, &code), 0) << "an exit is reported once";
    EXPECT_EQ(pty_close(&h), 0);
    EXPECT_EQ(h.master, -1);
}

TEST(Pty, SignalDeathIsNegativeAndCloseReturnsTheCode) {
    pty_handle h;
    ASSERT_EQ(pty_spawn(&h, "/bin/sh", nullptr), 0);
    // An interactive shell ignores SIGTERM once it is up, but not SIGUSR1.
    ASSERT_EQ(kill(h.pid, SIGUSR1), 0);
    EXPECT_EQ(wait_exit(&h), -SIGUSR1);
    pty_close(&h);

    ASSERT_EQ(pty_spawn(&h, "/bin/sh", nullptr), 0);
    EXPECT_EQ(pty_signal(&h, 9), 1);
    EXPECT_EQ(pty_close(&h), -9) << "still marked running: close reports the code";
}

TEST(Pty, MissingShellOrDirectoryFailsAtOnce) {
    pty_handle h;
    long long t0 = mono_ms();
    errno = 0;
    EXPECT_EQ(pty_spawn(&h, "/nonexistent/shell", nullptr), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(pty_spawn(&h, "/bin/sh", "/nonexistent/dir"), -1);
    EXPECT_EQ(errno, ENOENT);
    char plain[] = "/tmp/qlm-pty-noexec-XXXXXX";
    close(mkstemp(plain));
    EXPECT_EQ(pty_spawn(&h, plain, nullptr), -1);
    EXPECT_EQ(errno, EACCES);
    unlink(plain);
    EXPECT_LT(mono_ms() - t0, 2000);
    EXPECT_EQ(h.master, -1);
    EXPECT_EQ(h.pid, 0);
}

TEST(Pty, ChildStartsWithDefaultSignalsAndEmptyMask) {
    // The agent ignores SIGPIPE and blocks SIGUSR1; the shell must see neither.
    signal(SIGPIPE, SIG_IGN);
    sigset_t set, old;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    sigprocmask(SIG_BLOCK, &set, &old);
    pty_handle h;
    ASSERT_EQ(pty_spawn(&h, "/bin/sh", nullptr), 0);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    signal(SIGPIPE, SIG_DFL);
    // Read by the shell itself: a child reading it could catch the shell inside a fork, when
    // dash blocks every signal for a moment.
    const char *cmd =
        "while read -r l; do case $l in SigBlk*|SigIgn*) echo \"$l\";; esac; done "
        "</proc/$$/status; echo E''ND\n";
    pty_write_all(&h, cmd, strlen(cmd));
    std::string out = read_until(&h, "END\r\n");
    EXPECT_NE(out.find("SigBlk:\t0000000000000000"), std::string::npos) << out;
    // An interactive sh ignores a few signals itself (e.g. SIGQUIT), but never SIGPIPE (bit 13).
    size_t ign = out.find("SigIgn:\t");
    ASSERT_NE(ign, std::string::npos);
    unsigned long long mask = strtoull(out.c_str() + ign + 8, nullptr, 16);
    EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << out;
    pty_signal(&h, 9);
    pty_close(&h);
}

TEST(Pty, CloseLeavesNoProcessOfTheSessionBehind) {
    pty_handle h;
    ASSERT_EQ(pty_spawn(&h, "/bin/bash", nullptr), 0);
    pid_t sid = h.pid;
    const char *cmd = "sleep 1000 & sleep 1000 & echo STA''RTED\n";
    ASSERT_EQ(pty_write_all(&h, cmd, strlen(cmd)), 0);
    read_until(&h, "STARTED\r\n");
    EXPECT_GE(session_processes(sid).size(), 3u);
    pty_close(&h);
    EXPECT_TRUE(session_processes(sid).empty()) << "processes or zombies of the shell remain";
}

// A discarded bash with a background job in a group of its own and an orphan; its session id.
pid_t discard_shell_with_jobs() {
    pty_handle h;
    EXPECT_EQ(pty_spawn(&h, "/bin/bash", nullptr), 0);
    pid_t sid = h.pid;
    const char *cmd = "set -m; sleep 1000 & (sleep 1000 &); echo STA''RTED\n";
    EXPECT_EQ(pty_write_all(&h, cmd, strlen(cmd)), 0);
    read_until(&h, "STARTED\r\n");
    EXPECT_GE(session_processes(sid).size(), 3u);
    pty_discard(&h);
    EXPECT_EQ(h.pid, 0);
    EXPECT_EQ(h.master, -1);
    return sid;
}

// The loop's way to end a shell: nothing waits, and the ticks that follow kill and reap the
// rest of its session, a background job in a group of its own and an orphan included.
TEST(Pty, DiscardTearsTheSessionDownWithoutWaiting) {
    pid_t sid = discard_shell_with_jobs();
    long long until = mono_ms() + 10000;
    while (pty_reap_pending() > 0 && mono_ms() < until) usleep(5000);
    EXPECT_TRUE(session_processes(sid).empty()) << "processes or zombies of the shell remain";
}

// The teardown's pass over /proc costs milliseconds: while steps run it waits, up to 100 ms
// after the discard, and then still ends what the shell left behind.
TEST(Pty, TeardownSweepWaitsWhileStepsRun) {
    long long discarded = mono_ms();
    pid_t sid = discard_shell_with_jobs();
    while (mono_ms() - discarded < 50) {
        EXPECT_EQ(pty_reap_pending(1), 1u);
        usleep(2000);
    }
    EXPECT_FALSE(session_processes(sid).empty()) << "swept while a step was running";
    long long until = mono_ms() + 10000;
    while (pty_reap_pending(1) > 0 && mono_ms() < until) usleep(5000);
    EXPECT_TRUE(session_processes(sid).empty()) << "processes or zombies of the shell remain";
}

// A new shell's terminal does not echo from its first byte on, before its first line runs.
TEST(Pty, TerminalStartsWithoutEcho) {
    for (const char *shell : {"/bin/sh", "/bin/bash"}) {
        pty_handle h;
        ASSERT_EQ(pty_spawn(&h, shell, nullptr), 0);
        struct termios tio;
        ASSERT_EQ(tcgetattr(pty_pollable_descriptor(&h), &tio), 0);
        EXPECT_EQ(tio.c_lflag & ECHO, 0u) << shell;
        const char *cmd = "PS1=; echo typed-$((6*7))\n";
        ASSERT_EQ(pty_write_all(&h, cmd, strlen(cmd)), 0);
        std::string out = read_until(&h, "typed-42\r\n");
        EXPECT_NE(out.find("typed-42"), std::string::npos) << shell << ": " << out;
        EXPECT_EQ(out.find("echo typed"), std::string::npos) << shell << " echoed: " << out;
        pty_signal(&h, 9);
        pty_close(&h);
    }
}

// A terminal that hangs up (the agent died) makes bash save its history: the shells the agent
// starts keep none, so a typed wrapper's token never lands in a history file.
TEST(Pty, ShellsKeepNoHistory) {
    TempHome home;
    pty_handle h;
    ASSERT_EQ(pty_spawn(&h, "/bin/bash", nullptr), 0);
    const char *cmd = "echo tok-SE''CRET-1234\n";
    ASSERT_EQ(pty_write_all(&h, cmd, strlen(cmd)), 0);
    read_until(&h, "tok-SECRET-1234\r\n");
    pty_close(&h);  // a hang-up, not a kill: bash gets SIGHUP and would save
    EXPECT_FALSE(std::filesystem::exists(home / ".bash_history"));
}

TEST(Pty, BashGetsNoRcAndTypedInputIsConverted) {
    pty_handle h;
    ASSERT_EQ(pty_spawn(&h, "/bin/bash", nullptr), 0);
    const char *cmd = "cat /proc/$$/cmdline | tr '\\0' ' '; echo; echo E''ND\n";
    pty_write_all(&h, cmd, strlen(cmd));
    std::string out = read_until(&h, "END\r\n");
    EXPECT_NE(out.find("/bin/bash --norc --noprofile"), std::string::npos) << out;
    // a CR LF b LF reaches the shell as a CR b CR: two lines, never an empty one between.
    const char *setup = "stty -echo; echo RE''ADY; read x; read y; echo \"[$x][$y]\"\n";
    pty_write_all(&h, setup, strlen(setup));
    read_until(&h, "READY\r\n");
    ASSERT_EQ(pty_write_input(&h, "a\r\nb\n", 5), 0);
    out = read_until(&h, "]\r\n");
    EXPECT_NE(out.find("[a][b]"), std::string::npos) << out;
    pty_signal(&h, 9);
    pty_close(&h);
}

TEST(Pty, InputConversionTable) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a\r\nb\n", "a\rb\r"}, {"\n\n", "\r\r"},   {"\r\r\n", "\r\r"},
        {"\r", "\r"},           {"plain", "plain"}, {"", ""},
    };
    for (const Case &c : cases) {
        uint8_t out[16];
        size_t n = pty_input_convert(out, (const uint8_t *)c.in.data(), c.in.size());
        EXPECT_EQ(std::string((char *)out, n), c.out);
    }
}

TEST(Pty, WaitStatusMapping) {
    // Statuses from real children: exit codes pass, signal deaths become negative.
    struct Case {
        int how, expect;
    } cases[] = {{0, 0}, {3, 3}, {255, 255}, {-SIGKILL, -9}, {-SIGSEGV, -11}};
    for (const Case &c : cases) {
        pid_t pid = fork();
        if (pid == 0) {
            if (c.how < 0) {
                signal(-c.how, SIG_DFL);
                raise(-c.how);
            }
            _exit(c.how);
        }
        int status;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_EQ(pty_map_wait_status(status), c.expect);
    }
}

TEST(Pty, WriteToADeadShellIsEpipe) {
    pty_handle h;
    ASSERT_EQ(pty_spawn(&h, "/bin/sh", nullptr), 0);
    pty_signal(&h, 9);
    wait_exit(&h);
    errno = 0;
    EXPECT_EQ(pty_write_all(&h, "x\n", 2), -1);
    EXPECT_EQ(errno, EPIPE);
    pty_close(&h);
}

TEST(Pty, ABurstOfStartsEachGetsItsOwnFolderAndShell) {
    // The start does not wait for the child: each child must have read its own shell and folder
    // although the caller's texts change right after the call.
    const int n = 16;
    std::vector<std::string> dirs;
    std::vector<pty_handle> shells(n);
    char cwd[256], shell[64];
    for (int i = 0; i < n; i++) {
        char tmpl[] = "/tmp/qlm-pty-burst-XXXXXX";
        dirs.push_back(mkdtemp(tmpl));
        snprintf(cwd, sizeof cwd, "%s", dirs.back().c_str());
        snprintf(shell, sizeof shell, "%s", i % 2 ? "/bin/sh" : "/bin/bash");
        ASSERT_EQ(pty_spawn(&shells[i], shell, cwd), 0);
        memset(cwd, 'x', sizeof cwd - 1);
        memset(shell, 'x', sizeof shell - 1);
    }
    for (int i = 0; i < n; i++) {
        const char *cmd = "printf '<%s>\\n' \"$PWD\"; exit 0\n";
        ASSERT_EQ(pty_write_all(&shells[i], cmd, strlen(cmd)), 0);
        std::string want = "<" + dirs[i] + ">";
        EXPECT_NE(read_until(&shells[i], want).find(want), std::string::npos) << i;
        EXPECT_EQ(wait_exit(&shells[i]), 0);
        pty_close(&shells[i]);
        rmdir(dirs[i].c_str());
    }
}

}  // namespace
