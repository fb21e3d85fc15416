#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/paths.h"

namespace {

using namespace quellmoth::platform;
namespace fs = std::filesystem;

unsigned mode_of(const fs::path &p) {
    struct stat st {};
    EXPECT_EQ(stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

class PrivateDirs : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qm-paths-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        old_umask_ = umask(022);
    }
    void TearDown() override {
        umask(old_umask_);
        fs::remove_all(dir_);
    }
    fs::path dir_;
    mode_t old_umask_ = 0;
};

// New folders and their missing parents are private; an existing open folder is closed; a
// parent that was there already keeps its mode (it is the user's, not the application's).
TEST_F(PrivateDirs, NewAndEarlierFoldersEndPrivate) {
    const fs::path fresh = dir_ / "a" / "b" / "app";
    ASSERT_TRUE(make_private_dir(fresh.string()));
    for (const auto &p : {dir_ / "a", dir_ / "a" / "b", fresh}) EXPECT_EQ(mode_of(p), 0700u) << p;

    const fs::path earlier = dir_ / "open" / "app";
    fs::create_directories(earlier);
    chmod((dir_ / "open").c_str(), 0755);
    chmod(earlier.c_str(), 0755);
    ASSERT_TRUE(make_private_dir(earlier.string()));
    EXPECT_EQ(mode_of(earlier), 0700u);
    EXPECT_EQ(mode_of(dir_ / "open"), 0755u);
}

TEST_F(PrivateDirs, AFileInTheWayIsAnError) {
    std::ofstream(dir_ / "file") << "x";
    const auto s = make_private_dir((dir_ / "file").string());
    ASSERT_FALSE(s);
    EXPECT_NE(s.error().find("not a folder"), std::string::npos) << s.error();
    EXPECT_FALSE(make_private_dir((dir_ / "file" / "below").string()));
}

// The application's three folders, from the XDG variables, all end 0700.
TEST_F(PrivateDirs, TheApplicationsFolders) {
    for (const char *var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        setenv(var, (dir_ / var).c_str(), 1);
    }
    fs::create_directories(dir_ / "XDG_CONFIG_HOME" / "com.quellmoth.test");
    chmod((dir_ / "XDG_CONFIG_HOME" / "com.quellmoth.test").c_str(), 0755);
    ASSERT_TRUE(Paths("com.quellmoth.test").make_app_dirs_private());
    for (const char *var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        EXPECT_EQ(mode_of(dir_ / var / "com.quellmoth.test"), 0700u) << var;
        unsetenv(var);
    }
}

}  // namespace
