#include "bridge/base/child.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "bridge/base/procs.h"

namespace {

// Whether the process is gone or a zombie, waiting at most about ten seconds for it.
bool ends(pid_t pid) {
    for (int i = 0; i < 2000; i++) {
        procs_stat st;
        if (!procs_read_stat(pid, &st) || st.state == 'Z') return true;
        struct timespec ts = {0, 5 * 1000 * 1000};
        nanosleep(&ts, nullptr);
    }
    return false;
}

char *arg(const char *s) {
    return const_cast<char *>(s);
}

}  // namespace

TEST(Child, AProgramThatCannotBeStartedIsRefused) {
    char *argv[] = {arg("nothere-qlm"), nullptr};
    EXPECT_EQ(child_spawn("/nonexistent/nothere-qlm", argv, nullptr, -1, -1, -1, 0), -1);
    EXPECT_EQ(child_spawn("nothere-qlm", argv, nullptr, -1, -1, -1, 1), -1);
    EXPECT_EQ(child_spawn_session("/etc/hostname", argv, nullptr, -1, -1, -1), -1);
}

TEST(Child, LeadsItsGroupOrItsSessionAndGetsTheDescriptors) {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    char *argv[] = {arg("/bin/sh"), arg("-c"), arg("read x; echo \"$x\""), nullptr};
    for (const bool session : {false, true}) {
        const pid_t pid = session ? child_spawn_session("/bin/sh", argv, nullptr, in[0], out[1], -1)
                                  : child_spawn("/bin/sh", argv, nullptr, in[0], out[1], -1, 0);
        ASSERT_GT(pid, 0);
        procs_stat st;
        ASSERT_TRUE(procs_read_stat(pid, &st));
        EXPECT_EQ(st.pgrp, pid);
        EXPECT_EQ(st.session == pid, session);
        ASSERT_EQ(write(in[1], "hi\n", 3), 3);
        char buf[128] = {};
        const ssize_t n = read(out[0], buf, sizeof buf - 1);
        ASSERT_GT(n, 0);
        EXPECT_EQ(std::string(buf), "hi\n");
        EXPECT_EQ(child_wait(pid), 0);
    }
}

TEST(Child, EndsWithTheParentThatStartedIt) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t parent = fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        char *argv[] = {arg("sleep"), arg("300"), nullptr};
        const pid_t pid = child_spawn("sleep", argv, nullptr, -1, -1, -1, 1);
        _exit(write(report[1], &pid, sizeof pid) == sizeof pid ? 0 : 1);
    }
    close(report[1]);
    pid_t pid = -1;
    ASSERT_EQ(read(report[0], &pid, sizeof pid), static_cast<ssize_t>(sizeof pid));
    close(report[0]);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(child_wait(parent), 0);
    EXPECT_TRUE(ends(pid));
    kill(pid, SIGKILL);
}
