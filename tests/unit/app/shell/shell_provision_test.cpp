#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "src/lib/shell_provision.h"

namespace {

namespace fs = std::filesystem;
using quellmoth::lib::provision_shell;

class ShellProvision : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("qm-shell-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "home");
        std::ofstream(root_ / "busybox") << "#!/bin/sh\necho busybox\n";
        fs::permissions(root_ / "busybox", fs::perms::owner_read | fs::perms::owner_write);
    }
    void TearDown() override {
        fs::permissions(root_ / "home", fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
    }
    std::string source() const { return (root_ / "busybox").string(); }
    std::string home() const { return (root_ / "home").string(); }
    fs::path dest() const { return root_ / "home/.quellmoth/shell/sh"; }
    fs::path root_;
};

TEST_F(ShellProvision, CopiesWithTheRunBitAndLeavesNoPartFile) {
    auto line = provision_shell(source(), home());
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, "provisioned busybox shell -> " + dest().string());
    struct stat st {};
    ASSERT_EQ(stat(dest().c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_EQ(access(dest().c_str(), X_OK), 0);
    for (const auto &e : fs::directory_iterator(dest().parent_path())) {
        EXPECT_EQ(e.path().filename(), "sh");
    }
}

TEST_F(ShellProvision, AnExistingShellIsKeptAndAMissingSourceIsQuiet) {
    fs::create_directories(dest().parent_path());
    std::ofstream(dest()) << "mine";
    std::ofstream(dest().string() + ".999999.part") << "another process's";
    EXPECT_FALSE(provision_shell(source(), home()));
    std::ifstream in(dest());
    std::string content;
    in >> content;
    EXPECT_EQ(content, "mine");
    EXPECT_TRUE(fs::exists(dest().string() + ".999999.part"));  // not ours: left alone

    fs::remove(dest());
    EXPECT_FALSE(provision_shell((root_ / "absent").string(), home()));
    EXPECT_FALSE(fs::exists(dest()));
}

TEST_F(ShellProvision, AFolderThatCannotBeMadeIsReported) {
    std::ofstream(root_ / "home/.quellmoth") << "a file where the folder should be";
    auto line = provision_shell(source(), home());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->rfind("busybox shell provisioning skipped: ", 0), 0u);
}

TEST_F(ShellProvision, ACopyErrorRemovesThePartFile) {
    // A source that exists but cannot be read as a file: the copy fails after the folder exists.
    fs::create_directories(root_ / "dir-source");
    auto line = provision_shell((root_ / "dir-source").string(), home());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->rfind("busybox shell provisioning skipped: ", 0), 0u) << *line;
    EXPECT_FALSE(fs::exists(dest()));
    for (const auto &e : fs::directory_iterator(dest().parent_path())) {
        ADD_FAILURE() << "left behind: " << e.path();
    }
}

}  // namespace
