#include "bridge/base/private_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bridge/base/shell_quote.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/qlm-private-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string read_text(const std::string &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

mode_t mode_of(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(PrivateFile, WritesTheWholeFileMode0600AndReplacesTheOldOne) {
    TempDir d;
    const std::string path = d.path + "/f.json";
    std::ofstream(path) << "old";
    chmod(path.c_str(), 0644);
    // A temporary file left by a crash, readable by others: reused but made private.
    std::ofstream(path + ".tmp") << "stale text longer than the new";
    chmod((path + ".tmp").c_str(), 0644);
    ASSERT_EQ(private_file_write(path.c_str(), "new", 3), 0);
    EXPECT_EQ(read_text(path), "new");
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST(PrivateFile, ALinkInPlaceOfTheFileIsNeverWrittenThrough) {
    struct link_case {
        const char *name;
        const char *link;  // which name is the planted link
        bool written;      // the write succeeds (replacing the link itself)
    };
    const link_case cases[] = {
        {"the temporary name is a link", ".tmp", false},
        {"the file's own name is a link", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        const std::string victim = d.path + "/victim";
        std::ofstream(victim) << "precious";
        const std::string path = d.path + "/f.json";
        ASSERT_EQ(symlink(victim.c_str(), (path + c.link).c_str()), 0);
        errno = 0;
        const int r = private_file_write(path.c_str(), "new", 3);
        EXPECT_EQ(read_text(victim), "precious");
        if (c.written) {
            EXPECT_EQ(r, 0);
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
            EXPECT_EQ(read_text(path), "new");
        } else {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(errno, ELOOP);
            EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        }
        // The temp open with O_NOFOLLOW refuses the link directly, too.
        char tmp[4096];
        if (!c.written) {
            EXPECT_EQ(private_temp_open(path.c_str(), tmp, sizeof tmp), -1);
        }
    }
}

TEST(PrivateFile, AFailedWriteLeavesTheOldFileAndNoPartialOne) {
    TempDir d;
    const std::string path = d.path + "/f.json";
    std::ofstream(path) << "old";
    // A child whose file size limit cuts the write short (EFBIG) after 4 KiB.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        const std::string big(64 * 1024, 'x');
        const int r = private_file_write(path.c_str(), big.data(), big.size());
        _exit(r == -1 && errno == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail with EFBIG";
    EXPECT_EQ(read_text(path), "old");
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST(PrivateFile, AFailedRenameOrAnAbandonedWriteRemovesTheTemporaryFile) {
    TempDir d;
    // The target is a folder with something in it: the rename fails.
    const std::string dir_target = d.path + "/busy";
    fs::create_directories(dir_target + "/inside");
    errno = 0;
    EXPECT_EQ(private_file_write(dir_target.c_str(), "x", 1), -1);
    EXPECT_NE(errno, 0);
    EXPECT_FALSE(fs::exists(dir_target + ".tmp"));

    // A writer that gives up half way (the stream it wrote through failed).
    const std::string path = d.path + "/f.json";
    std::ofstream(path) << "old";
    char tmp[4096];
    const int fd = private_temp_open(path.c_str(), tmp, sizeof tmp);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(std::string(tmp), path + ".tmp");
    EXPECT_EQ(mode_of(tmp), 0600u);
    ASSERT_EQ(private_write_all(fd, "half", 4), 0);
    close(fd);
    EXPECT_EQ(private_temp_commit(tmp, path.c_str(), false), -1);
    EXPECT_EQ(read_text(path), "old");
    EXPECT_FALSE(fs::exists(tmp));
}

TEST(PrivateFile, FoldersAreMade0700WhateverTheUmask) {
    TempDir d;
    const mode_t old = umask(022);
    const std::string nested = d.path + "/a/b/c";
    EXPECT_EQ(private_dirs_make(nested.c_str()), 0);
    EXPECT_EQ(private_dirs_make(nested.c_str()), 0) << "an existing folder is fine";
    for (const char *sub : {"/a", "/a/b", "/a/b/c"}) EXPECT_EQ(mode_of(d.path + sub), 0700u) << sub;
    EXPECT_EQ(private_parents_make((d.path + "/p/q/file.json").c_str()), 0);
    EXPECT_TRUE(fs::is_directory(d.path + "/p/q"));
    EXPECT_FALSE(fs::exists(d.path + "/p/q/file.json"));

    umask(0277);  // would leave a folder nobody can enter
    const std::string one = d.path + "/one";
    EXPECT_EQ(private_dir_make(one.c_str()), 0);
    EXPECT_EQ(mode_of(one), 0700u);
    umask(old);

    // A file where a folder on the way should be.
    std::ofstream(d.path + "/plain") << "x";
    EXPECT_EQ(private_dirs_make((d.path + "/plain/sub").c_str()), -1);
}

TEST(PrivateFile, AnExistingFolderNotPrivateToThisUserIsRefused) {
    struct folder_case {
        const char *name;
        mode_t mode;
        uid_t owner;
        bool link;  // the name is a link to such a folder
        bool accepted;
    };
    const folder_case cases[] = {
        {"ours, 0700", 0700, geteuid(), false, true},
        {"ours but open to others", 0755, geteuid(), false, false},
        {"ours, 0711", 0711, geteuid(), false, false},
        {"another user's, 0700", 0700, 4242, false, false},
        {"a link to a private folder of ours", 0700, geteuid(), true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only this row needs root; the others hold for any user.
        if (c.owner != geteuid() && geteuid() != 0) {
            std::printf("[ SKIPPED  ] row \"%s\": giving a folder away needs root\n", c.name);
            RecordProperty(std::string("skipped row: ") + c.name,
                           "giving a folder away needs root");
            continue;
        }
        TempDir d;
        const std::string real = d.path + "/real";
        ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
        ASSERT_EQ(chmod(real.c_str(), c.mode), 0);
        if (c.owner != geteuid()) {
            ASSERT_EQ(chown(real.c_str(), c.owner, (gid_t)-1), 0);
        }
        std::string path = real;
        if (c.link) {
            path = d.path + "/link";
            ASSERT_EQ(symlink(real.c_str(), path.c_str()), 0);
        }
        errno = 0;
        EXPECT_EQ(private_dir_make(path.c_str()), c.accepted ? 0 : -1);
        EXPECT_EQ(private_dir_is_private(path.c_str()), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(errno, EPERM);
        }
        // Refused, not repaired: the folder keeps what it had.
        EXPECT_EQ(mode_of(real), c.mode);
    }
}

// What a POSIX shell makes of the quoted word.
std::string through_shell(const std::string &word) {
    const std::string cmd = "printf '%s' " + word;
    FILE *p = popen(cmd.c_str(), "r");
    if (p == nullptr) return "<popen failed>";
    std::string out;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

TEST(ShellQuote, AnyTextReachesTheShellAsOneUnchangedWord) {
    const std::string texts[] = {
        "",         "plain",           "it's",
        "''",       "a b\tc\nd",       "$(touch /tmp/qlm-pwned) `id` $HOME",
        "\\'\"*?[", std::string("-n"),
    };
    for (const auto &t : texts) {
        SCOPED_TRACE(t);
        char buf[512] = "x ";
        size_t pos = 2;
        ASSERT_EQ(shell_quote_append(buf, sizeof buf, &pos, t.data(), t.size()), 0);
        EXPECT_EQ(std::strlen(buf), pos);
        EXPECT_EQ(through_shell(buf + 2), t);
    }
    EXPECT_FALSE(fs::exists("/tmp/qlm-pwned"));
}

TEST(ShellQuote, TextThatDoesNotFitLeavesTheBufferAsItWas) {
    // "it's" quotes to 9 bytes: with "ab" before it and the NUL after it, 12 are needed.
    for (size_t cap = 3; cap <= 12; cap++) {
        SCOPED_TRACE(cap);
        char buf[16];
        std::memcpy(buf, "ab", 3);
        size_t pos = 2;
        const int r = shell_quote_append(buf, cap, &pos, "it's", 4);
        if (cap >= 12) {
            EXPECT_EQ(r, 0);
            EXPECT_STREQ(buf, "ab'it'\\''s'");
        } else {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(pos, 2u);
            EXPECT_STREQ(buf, "ab");
        }
    }
}

}  // namespace
