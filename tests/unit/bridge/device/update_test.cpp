// The release version a signed installer names, and how it is ordered against the running one.
#include <gtest/gtest.h>

#include <string>

#include "bridge/device/update.h"

namespace {

TEST(Update, ReleaseVersionOfTheTrustedComment) {
    struct Case {
        const char *comment;
        const char *version;  // nullptr: none
    } cases[] = {
        {"version:0.9.64", "0.9.64"},
        {"timestamp:1700000000\tversion:1.2\tfile:install.sh", "1.2"},
        {"release notes version:2.0.1 final", "2.0.1"},
        {"subversion:9.9.9", nullptr},
        {"subversion:9.9.9 version:1.0", "1.0"},
        {"version:", nullptr},
        {"version:.1", nullptr},
        {"version:1.2-beta", nullptr},
        {"version:1.2\r", nullptr},
        {"timestamp:1700000000\tfile:install.sh\thashed", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        char out[64] = "";
        const int r = update_release_version(c.comment, out, sizeof out);
        if (c.version == nullptr) {
            EXPECT_EQ(r, -1) << c.comment;
        } else {
            EXPECT_EQ(r, 0) << c.comment;
            EXPECT_STREQ(out, c.version) << c.comment;
        }
    }
    char small[4];
    EXPECT_EQ(update_release_version("version:10.20.30", small, sizeof small), -1);
}

TEST(Update, VersionOrder) {
    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"0.9.63", "0.9.63", 0}, {"0.9.64", "0.9.63", 1}, {"0.9.100", "0.9.99", 1},
        {"0.10", "0.9.99", 1},   {"1.0", "1.0.0", 0},     {"1.0.1", "1.0", 1},
        {"0.9", "0.9.1", -1},    {"2", "10", -1},         {"1.x.3", "1.0.3", 0},
    };
    for (const Case &c : cases) {
        const int r = update_version_compare(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
        const int back = update_version_compare(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

}  // namespace
