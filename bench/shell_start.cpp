// What a shell's start costs the agent's loop: the time pty_spawn holds its caller (median and
// max of N starts), beside a plain fork of the same process (what the loop paid per start when
// it forked the shells itself) and one fork, exec and wait of a trivial program, measured in the
// same run.
//
// Usage: bench_shell_start [starts] [trivial program]
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bridge/runs/pty.h"

namespace {

double mono_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void print(const char *what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-44s median %.3f ms, p90 %.3f ms, max %.3f ms\n", what, v[v.size() / 2],
                v[v.size() * 9 / 10], v.back());
}

}  // namespace

int main(int argc, char **argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 200;
    const char *trivial = argc > 2 ? argv[2] : "/bin/true";
    // The agent's own memory, roughly: its session table and buffers, touched.
    std::vector<char> ballast(8 << 20, 1);

    std::vector<double> spawn, fork_only, fork_exec;
    std::vector<pty_handle> shells(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        double t = mono_ms();
        if (pty_spawn(&shells[static_cast<size_t>(i)], "/bin/sh", "/tmp") != 0) {
            std::perror("pty_spawn");
            return 1;
        }
        spawn.push_back(mono_ms() - t);
    }
    for (auto &h : shells) pty_discard(&h);
    pty_reap_all();
    for (int i = 0; i < n; i++) {
        double t = mono_ms();
        pid_t pid = fork();
        if (pid == 0) _exit(0);
        fork_only.push_back(mono_ms() - t);
        waitpid(pid, nullptr, 0);
    }
    for (int i = 0; i < n; i++) {
        double t = mono_ms();
        pid_t pid = fork();
        if (pid == 0) {
            execl(trivial, trivial, static_cast<char *>(nullptr));
            _exit(127);
        }
        waitpid(pid, nullptr, 0);
        fork_exec.push_back(mono_ms() - t);
    }
    std::printf("%d shell starts, %zu MiB of the process touched\n", n, ballast.size() >> 20);
    print("loop's share of a shell start (pty_spawn):", spawn);
    print("loop's share of a fork of this process:", fork_only);
    print("reference: fork, exec and wait of a trivial:", fork_exec);
    std::vector<double> sorted = spawn, ref = fork_exec;
    std::sort(sorted.begin(), sorted.end());
    std::sort(ref.begin(), ref.end());
    std::printf("max shell start = %.2fx the trivial program's median (target: within 3x)\n",
                sorted.back() / ref[ref.size() / 2]);
    return ballast[0] == 1 ? 0 : 1;
}
