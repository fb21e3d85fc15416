#include "src/lib/restart_args.h"

#include <gtest/gtest.h>

namespace {

using quellmoth::lib::restart_args;
using V = std::vector<std::string>;

TEST(RestartArgs, OneTimeSignInLinksAreDroppedAndEverythingElseKept) {
    struct Case {
        V in, out;
    } cases[] = {
        {{"/q", "quellmoth://auth/login?token=abc"}, {"/q"}},
        {{"/q", "-w", "/src", "QUELLMOTH://auth/verify?email=a%40b&code=123456"},
         {"/q", "-w", "/src"}},
        {{"/q", "-m", "https://quellmoth.example/auth?token=t1", "-d"}, {"/q", "-d"}},
        {{"/q", "https://quellmoth.example/auth?token=t1"}, {"/q"}},
        {{"/q", "quellmoth://agent?id=7", "--no-daemon"},
         {"/q", "quellmoth://agent?id=7", "--no-daemon"}},
        {{"/q", "https://quellmoth.example/docs"}, {"/q", "https://quellmoth.example/docs"}},
        {{"quellmoth://auth/login?token=abc"}, {"quellmoth://auth/login?token=abc"}},  // argv[0]
        {{"/q"}, {"/q"}},
    };
    for (const auto &c : cases) EXPECT_EQ(restart_args(c.in), c.out) << c.in.back();
}

}  // namespace
