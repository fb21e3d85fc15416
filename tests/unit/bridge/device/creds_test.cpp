// Credentials profiles: the reader and writer against fixture files in a temporary HOME.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bridge/device/creds.h"
#include "tests/unit/bridge/testdata.h"

namespace {

class Creds : public testing::Test {
  protected:
    std::string home, dir, path;
    void SetUp() override {
        char tmpl[] = "/tmp/qlm-creds-XXXXXX";
        home = mkdtemp(tmpl);
        setenv("HOME", home.c_str(), 1);
        unsetenv("USERPROFILE");
        unsetenv("XDG_CONFIG_HOME");
        dir = home + "/.config/quellmoth";
        path = dir + "/credentials.json";
        creds_select_profile(nullptr);
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + home + "'";
        if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "cleanup";
    }
    void write(const std::string &text) {
        std::string mk = "mkdir -p '" + dir + "'";
        ASSERT_EQ(std::system(mk.c_str()), 0);
        FILE *f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::string read() { return read_text_file(path); }
    bool exists() { return access(path.c_str(), F_OK) == 0; }
};

creds_profile with(const char *id, const char *secret) {
    creds_profile p{};
    std::snprintf(p.deviceId, sizeof p.deviceId, "%s", id);
    std::snprintf(p.deviceSecret, sizeof p.deviceSecret, "%s", secret);
    return p;
}

TEST_F(Creds, ReadingRules) {
    write(R"({"deviceId": "top", "apiKey": "k1", "userName":"a\tb\u0041\\", "deviceName": null,
  "userId": 42, "sets": {"dev": {"deviceId": "inner", "deviceSecret": "s2"},
  "Default": {"deviceId": "case"}}, "backendHost": "after-sets"})");
    creds_profile p;
    ASSERT_EQ(creds_load_profile("default", &p), 0);
    EXPECT_STREQ(p.deviceId, "top");
    EXPECT_STREQ(p.apiToken, "k1");  // apiKey stands in for a missing apiToken
    EXPECT_STREQ(p.userName, "a\tbu0041\\");
    EXPECT_STREQ(p.deviceName, "");
    EXPECT_STREQ(p.userId, "");
    EXPECT_STREQ(p.backendHost, "");  // keys after "sets" are not seen
    ASSERT_EQ(creds_load_profile("dev", &p), 0);
    EXPECT_STREQ(p.deviceId, "inner");
    EXPECT_STREQ(p.deviceSecret, "s2");
    ASSERT_EQ(creds_load_profile("Default", &p), 0);
    EXPECT_STREQ(p.deviceId, "case");
    EXPECT_EQ(creds_load_profile("nope", &p), -1);
    write(R"({"deviceId": 12})");
    EXPECT_EQ(creds_load_profile("default", &p), -1);
    write(R"({"deviceId": ")" + std::string(300, 'x') + R"("})");
    ASSERT_EQ(creds_load_profile("default", &p), 0);
    EXPECT_EQ(std::string(p.deviceId).size(), 127u);
}

TEST_F(Creds, RewriteKeepsUnknownKeysAndWritesPrivately) {
    write(R"({"apiKey": "legacy", "deviceId": "d0", "theme": {"a": [1, 2]}, "n": 5})");
    creds_profile p = with("d1", "line\nbreak\"q\"");
    ASSERT_EQ(creds_save_profile("default", &p), 0);
    const std::string text = read();
    EXPECT_EQ(text,
              "{\n  \"apiToken\": \"legacy\",\n  \"deviceId\": \"d1\",\n  \"deviceSecret\": "
              "\"line\\nbreak\\\"q\\\"\",\n  \"apiKey\": \"legacy\",\n  \"theme\": {\"a\": [1, "
              "2]},\n  \"n\": 5\n}\n");
    creds_profile back;
    ASSERT_EQ(creds_load_profile("default", &back), 0);
    EXPECT_STREQ(back.deviceSecret, "line\nbreak\"q\"");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);
}

TEST_F(Creds, NamedProfilesAndTheirLimit) {
    for (int i = 0; i < 16; i++) {
        creds_profile p = with(("id" + std::to_string(i)).c_str(), "s");
        ASSERT_EQ(creds_save_profile(("p" + std::to_string(i)).c_str(), &p), 0) << i;
    }
    creds_profile extra = with("id16", "s");
    testing::internal::CaptureStderr();
    EXPECT_EQ(creds_save_profile("p16", &extra), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: too many profiles (max 16)\n");
    EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);
    creds_profile again = with("id3b", "s");
    EXPECT_EQ(creds_save_profile("p3", &again), 0);
    creds_profile p;
    ASSERT_EQ(creds_load_profile("p3", &p), 0);
    EXPECT_STREQ(p.deviceId, "id3b");
    char names[16][128];
    EXPECT_EQ(creds_list_profiles(read().c_str(), names, 16), 16);
    EXPECT_STREQ(names[0], "p0");
}

TEST_F(Creds, SizeLimitRefusesRewrite) {
    for (size_t size : {4094u, 4095u}) {
        const std::string head = R"({"deviceId": "d", "pad": ")";
        write(head + std::string(size - head.size() - 2, 'x') + "\"}");
        ASSERT_EQ(read().size(), size);
        creds_profile p = with("d2", "s");
        testing::internal::CaptureStderr();
        const int r = creds_save_profile("default", &p);
        const std::string err = testing::internal::GetCapturedStderr();
        if (size == 4094) {
            EXPECT_EQ(r, 0);
        } else {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(err, "error: " + path + " exceeds 4096 bytes — refusing to rewrite\n");
        }
    }
}

TEST_F(Creds, LogoutRemovesTheFileUnlessUnknownKeysRemain) {
    creds_profile p = with("d", "s");
    ASSERT_EQ(creds_save_profile("default", &p), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(creds_logout_profile(), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(exists());
    write(R"({"deviceId": "d", "deviceSecret": "s", "keep": true})");
    testing::internal::CaptureStderr();
    EXPECT_EQ(creds_logout_profile(), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read(), "{\n  \"keep\": true\n}\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(creds_logout_profile(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Not logged in (profile 'default').\n");
}

TEST_F(Creds, ProfileNames) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(creds_select_profile("bad/name"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "error: invalid profile name 'bad/name' (allowed: A-Z a-z 0-9 . _ -)\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(creds_select_profile(std::string(128, 'a').c_str()), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(creds_select_profile("dev.1_x-Y"), 0);
    EXPECT_STREQ(creds_current_profile(), "dev.1_x-Y");
    EXPECT_EQ(creds_select_profile(""), 0);
    EXPECT_STREQ(creds_current_profile(), "default");
}

}  // namespace
