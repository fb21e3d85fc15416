// The auth frame, the one the agent wrote with hand-counted literal lengths: every form's bytes
// exactly, values that need escaping, and the frame dropped whole when it does not fit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bridge/top/agent.h"

namespace {

struct auth_case {
    const char *name;
    const char *device_id, *secret, *session_token;
    int vantrel;
    const char *todo_id, *workspace;
    const char *want;
};

const auth_case kAuthCases[] = {
    {"device", "dev-1", "s3cret", nullptr, 0, "", "",
     R"({"type":"auth","deviceId":"dev-1","secret":"s3cret"})"},
    {"escaped secret", "dev-1", "a\"b\\c\n\x01", nullptr, 0, "", "",
     R"({"type":"auth","deviceId":"dev-1","secret":"a\"b\\c\n\u0001"})"},
    {"no credentials", nullptr, nullptr, nullptr, 0, "", "",
     R"({"type":"auth","deviceId":"","secret":""})"},
    {"vantrel", nullptr, nullptr, "tok\"en", 1, "todo-9", "/home/u/my \"ws\"",
     R"({"type":"auth","sessionToken":"tok\"en","vantrel":true,"todoId":"todo-9","workspacePath":"/home/u/my \"ws\""})"},
};

TEST(AuthFrame, EachFormsBytesAndEscapes) {
    auto *ctx = static_cast<bridge_ctx *>(std::calloc(1, sizeof(bridge_ctx)));
    char buf[2048];
    for (const auth_case &c : kAuthCases) {
        ctx->device_id = c.device_id;
        ctx->device_secret = c.secret;
        ctx->session_token = c.session_token;
        ctx->vantrel = c.vantrel;
        std::snprintf(ctx->todo_id, sizeof ctx->todo_id, "%s", c.todo_id);
        std::snprintf(ctx->workspace, sizeof ctx->workspace, "%s", c.workspace);
        const std::string want = c.want;
        const long n = agent_build_auth(ctx, buf, sizeof buf);
        ASSERT_EQ(n, static_cast<long>(want.size())) << c.name;
        EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), want) << c.name;
        // One byte stays free: a buffer of the frame's size is too small, one more fits; no
        // smaller buffer gets a frame cut short.
        for (size_t cap = 1; cap <= want.size() + 1; cap++) {
            std::memset(buf, 0, sizeof buf);
            const long k = agent_build_auth(ctx, buf, cap);
            EXPECT_EQ(k, cap == want.size() + 1 ? n : -1) << c.name << " cap " << cap;
        }
    }
    std::free(ctx);
}

}  // namespace
