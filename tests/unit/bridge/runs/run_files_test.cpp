#include "bridge/runs/run_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/unit/bridge/run_fixture.h"
#include "tests/unit/bridge/temp_tmpdir.h"

namespace fs = std::filesystem;

namespace {

const uid_t kOtherUser = 4242;

bool is_private_dir(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 07777) == 0700;
}

struct scratch_case {
    const char *name;
    void (*prepare)(const std::string &shared);  // makes (or not) "<tmp>/quellmoth"
    bool used;                                   // the shared name is the scratch folder
};

void make_dir(const std::string &path, mode_t mode, uid_t owner) {
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    ASSERT_EQ(chown(path.c_str(), owner, (gid_t)-1), 0);
}

TEST(RunFiles, TheScratchFolderIsPrivateToThisUser) {
    const scratch_case cases[] = {
        {"missing: made 0700", [](const std::string &) {}, true},
        {"ours and 0700", [](const std::string &p) { make_dir(p, 0700, geteuid()); }, true},
        {"ours but open to others", [](const std::string &p) { make_dir(p, 0755, geteuid()); },
         false},
        {"another user's, 0777, with a planted .git/config",
         [](const std::string &p) {
             make_dir(p, 0777, geteuid());
             fs::create_directories(p + "/.git");
             std::ofstream(p + "/.git/config") << "[core]\n\tfsmonitor = touch /tmp/pwned\n";
             ASSERT_EQ(chown(p.c_str(), kOtherUser, (gid_t)-1), 0);
         },
         false},
        {"a link to a private folder of ours",
         [](const std::string &p) {
             make_dir(p + "-real", 0700, geteuid());
             fs::create_directory_symlink(p + "-real", p);
         },
         false},
    };
    for (const scratch_case &c : cases) {
        SCOPED_TRACE(c.name);
        TempTmpdir tmp;
        const std::string shared = tmp / "quellmoth";
        c.prepare(shared);
        const std::string got = run_scratch_dir();
        EXPECT_TRUE(is_private_dir(got)) << got;
        EXPECT_EQ(got == shared, c.used) << got;
        EXPECT_EQ(fs::path(got).parent_path(), fs::path(tmp.path()));
        EXPECT_FALSE(fs::exists(got + "/.git"));
        // The same folder for the next run, as long as it stays private.
        EXPECT_EQ(run_scratch_dir(), got);
    }
}

TEST(RunFiles, ARunWithoutCwdDoesNotStartInAFolderPlantedByAnotherUser) {
    TempTmpdir tmp;
    const std::string shared = tmp / "quellmoth";
    make_dir(shared, 0777, geteuid());
    std::ofstream(shared + "/planted") << "x";
    ASSERT_EQ(chown(shared.c_str(), kOtherUser, (gid_t)-1), 0);
    run_fixture fx;
    fx.dispatch(run_msg("pwd; ls -A"));
    ASSERT_TRUE(fx.tick_until("step_done"));
    const std::string out = fx.output();
    EXPECT_EQ(out.find(shared + "\r\n"), std::string::npos) << out;
    EXPECT_EQ(out, run_scratch_dir() + std::string("\r\n")) << "an empty private folder";
}

TEST(RunFiles, ATemporaryFolderOthersCanChangeIsPassedOverForScriptsAndRuns) {
    struct trust_case {
        const char *name;
        mode_t mode;
        uid_t owner;
        bool trusted;
    };
    const trust_case cases[] = {
        {"ours, 0700", 0700, geteuid(), true},
        {"ours, open to all with the sticky bit", 01777, geteuid(), true},
        {"ours, open to all without the sticky bit", 0777, geteuid(), false},
        {"ours, group-writable", 0770, geteuid(), false},
        {"another user's, 0700", 0700, kOtherUser, false},
        {"another user's, open to all with the sticky bit", 01777, kOtherUser, false},
    };
    run_scripts_release();
    for (const trust_case &c : cases) {
        SCOPED_TRACE(c.name);
        TempTmpdir tmp;
        ASSERT_EQ(chmod(tmp.path().c_str(), c.mode), 0);
        ASSERT_EQ(chown(tmp.path().c_str(), c.owner, (gid_t)-1), 0);
        const std::string got = run_scratch_dir();
        EXPECT_TRUE(is_private_dir(got)) << got;
        EXPECT_EQ(fs::path(got).parent_path() == fs::path(tmp.path()), c.trusted) << got;
        if (!c.trusted) {
            EXPECT_EQ(fs::path(got).parent_path(), fs::path("/tmp")) << got;
        }
        ASSERT_EQ(run_scripts_claim(), 0);
        char path[4096];
        const int fd = run_script_create(path, sizeof path);
        ASSERT_GE(fd, 0);
        close(fd);
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(got + "-scripts"));
        EXPECT_TRUE(is_private_dir(fs::path(path).parent_path()));
        EXPECT_TRUE(fs::is_empty(tmp.path()) || c.trusted) << "left in the temporary folder";
        unlink(path);
        run_scripts_release();
        ASSERT_EQ(chown(tmp.path().c_str(), geteuid(), (gid_t)-1), 0);
    }
}

TEST(RunFiles, AScriptIsMadeInTheFolderInUseAfterTheOldOneWasCleanedAway) {
    TempTmpdir tmp;
    run_scripts_release();
    ASSERT_EQ(run_scripts_claim(), 0);
    const std::string first = run_scripts_dir();
    fs::remove_all(first);
    char path[4096];
    const int fd = run_script_create(path, sizeof path);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(run_scripts_dir()));
    unlink(path);
    run_scripts_release();
}

// A stand-in agent in a child process: takes its own lock, writes one script and reports its
// path, then waits until its pipe closes.
struct script_owner {
    pid_t pid = -1;
    int hold = -1;  // closing it ends the child
    std::string script;

    script_owner() {
        int report[2], wait_fd[2];
        EXPECT_EQ(pipe(report), 0);
        EXPECT_EQ(pipe(wait_fd), 0);
        pid = fork();
        if (pid == 0) {
            close(report[0]);
            close(wait_fd[1]);
            char path[4096] = "";
            int fd = run_scripts_claim() == 0 ? run_script_create(path, sizeof path) : -1;
            if (fd >= 0) close(fd);
            ssize_t w = write(report[1], path, strlen(path) + 1);
            (void)w;
            close(report[1]);
            char c;
            ssize_t r = read(wait_fd[0], &c, 1);
            (void)r;
            _exit(0);
        }
        close(report[1]);
        close(wait_fd[0]);
        hold = wait_fd[1];
        char path[4096] = "";
        size_t got = 0;
        ssize_t r;
        while (got < sizeof path && (r = read(report[0], path + got, sizeof path - got)) > 0)
            got += (size_t)r;
        close(report[0]);
        script = path;
    }
    void kill_it() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(hold);
        pid = -1;
    }
    ~script_owner() {
        if (pid > 0) {
            close(hold);
            waitpid(pid, nullptr, 0);
        }
    }
};

TEST(RunFiles, ScriptsOfAKilledAgentAreSweptThoseOfALiveOneKept) {
    TempTmpdir tmp;
    run_scripts_release();  // this process takes no part
    script_owner live, killed;
    ASSERT_FALSE(live.script.empty());
    ASSERT_FALSE(killed.script.empty());
    ASSERT_TRUE(fs::exists(killed.script));
    killed.kill_it();
    // Brand new, so that no age rule could tell them apart.
    run_scripts_sweep();
    EXPECT_FALSE(fs::exists(killed.script)) << "left by a killed agent";
    EXPECT_TRUE(fs::exists(live.script)) << "owned by a live agent";
    int locks = 0;
    for (const auto &e : fs::directory_iterator(run_scripts_dir()))
        locks += e.path().extension() == ".lock" ? 1 : 0;
    EXPECT_EQ(locks, 1) << "only the live agent's lock file is left";
}

}  // namespace
