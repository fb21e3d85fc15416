// The outbound frames byte for byte, the wire log's redaction and the reconnection policy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bridge/top/daemon.h"
#include "bridge/wire/frames.h"

namespace {

std::string built(long n, const char *buf) {
    return n < 0 ? "<dropped>" : std::string(buf, n);
}

const char *kSid = "123e4567-e89b-12d3-a456-426614174000";

TEST(Frames, GoldenTexts) {
    char b[8192];
    frame_session s{kSid, "todo-1", 6, "blk", 3, 1, 4242, "/home/a \"b\"", 0, 0};
    frame_session idle{kSid, nullptr, 0, "blk", 3, 0, 7, "/", 1, 5000000000};
    struct Case {
        std::function<std::string()> build;
        std::string want;
    } cases[] = {
        {[&] { return built(frame_pong(b, 128, "r1", 2), b); },
         R"({"type":"pong","requestId":"r1"})"},
        {[&] { return built(frame_pong(b, 128, nullptr, 0), b); }, R"({"type":"pong"})"},
        {[&] { return built(frame_ack(b, 128, "r\"2", 3), b); },
         R"({"type":"ack","requestId":"r\"2"})"},
        {[&] { return built(frame_session_error(b, 1024, kSid, 36, "blk", 3, "BAD", "no\n"), b); },
         std::string(R"({"type":"error","sessionId":")") + kSid +
             R"(","blockId":"blk","code":"BAD","message":"no\n"})"},
        {[&] { return built(frame_session_error(b, 1024, nullptr, 0, nullptr, 0, "X", "m"), b); },
         R"({"type":"error","code":"X","message":"m"})"},
        {[&] { return built(frame_request_error(b, 1024, nullptr, 0, "q", 1, "X", "m"), b); },
         R"({"type":"error","requestId":"q","code":"X","message":"m"})"},
        {[&] { return built(frame_output(b, 512, &s, "QQ==", 4), b); },
         std::string(R"({"type":"output","sessionId":")") + kSid +
             R"(","todoId":"todo-1","blockId":"blk","offset":0,"data":"QQ=="})"},
        {[&] { return built(frame_output(b, 512, &idle, "QQ==", 4), b); },
         std::string(R"({"type":"output","sessionId":")") + kSid +
             R"(","offset":5000000000,"data":"QQ=="})"},
        {[&] { return built(frame_exit(b, 384, &idle, -1), b); },
         std::string(R"({"type":"exit","sessionId":")") + kSid + R"(","blockId":"blk","code":-1})"},
        {[&] { return built(frame_run_started(b, 8192, &s, 1), b); },
         std::string(R"({"type":"run_started","sessionId":")") + kSid +
             R"(","todoId":"todo-1","blockId":"blk","shellPid":4242,"created":true,"cwd":"/home/a \"b\""})"},
        {[&] { return built(frame_step_awaiting_input(b, 4096, &s, 0, "probe"), b); },
         std::string(R"({"type":"step_awaiting_input","sessionId":")") + kSid +
             R"(","todoId":"todo-1","blockId":"blk","shellPid":4242,"passwordPrompt":false,"reason":"probe","truncated":false})"},
        {[&] { return built(frame_step_awaiting_input(b, 4096, &s, 1, "timeout"), b); },
         std::string(R"({"type":"step_awaiting_input","sessionId":")") + kSid +
             R"x(","todoId":"todo-1","blockId":"blk","shellPid":4242,"passwordPrompt":true,"reason":"timeout","truncated":false})x"},
        {[&] { return built(frame_step_done(b, 512, &idle, 0, 0, 1), b); },
         std::string(R"({"type":"step_done","sessionId":")") + kSid +
             R"(","blockId":"blk","shellPid":7,"exitCode":null,"timedOut":true,"truncated":true})"},
        {[&] { return built(frame_step_done(b, 512, &s, 1, 3, 0), b); },
         std::string(R"({"type":"step_done","sessionId":")") + kSid +
             R"(","todoId":"todo-1","blockId":"blk","shellPid":4242,"exitCode":3,"timedOut":false,"truncated":false})"},
        {[&] {
             return built(frame_fc_result(b, 512, "r", 1, "a", 1, nullptr, 0, "{not json", 9), b);
         },
         R"({"type":"FUNCTION_CALL_RESULT_AGENT","payload":{"requestId":"r","agentId":"a","success":true,"result":{not json}})"},
        {[&] { return built(frame_fc_error(b, 1024, "r", 1, nullptr, 0, "e", 1, "boom"), b); },
         R"({"type":"FUNCTION_CALL_RESULT_AGENT","payload":{"requestId":"r","edgeId":"e","success":false,"error":"boom"}})"},
        {[&] { return built(frame_preview_error(b, 512, "r", 1, "refused"), b); },
         R"({"type":"preview:http_response_chunk","payload":{"requestId":"r","seq":0,"done":true,"error":"refused"}})"},
        {[&] { return built(frame_cloud_ssh_ready(b, 160, "c1", 0), b); },
         R"({"type":"cloud_ssh_ready","cloudDeviceId":"c1","ready":false})"},
    };
    for (const auto &c : cases) EXPECT_EQ(c.build(), c.want);
}

TEST(Frames, AFrameThatDoesNotFitIsDroppedWhole) {
    char b[128];
    const std::string want = R"({"type":"ack","requestId":"r1"})";
    // The writer keeps one byte free: the frame needs its length plus one.
    EXPECT_EQ(frame_ack(b, want.size() + 1, "r1", 2), static_cast<long>(want.size()));
    EXPECT_EQ(frame_ack(b, want.size(), "r1", 2), -1);
    const std::string long_id(200, 'x');
    EXPECT_EQ(frame_ack(b, sizeof b, long_id.data(), long_id.size()), -1);
}

TEST(Frames, FunctionCallErrorIsShortenedToFitNeverLost) {
    char b[FRAME_FC_ERROR_CAP];
    // A denial naming a deep path: far longer than the frame, with a multi-byte character
    // and escapes, so the cut must land on a character boundary and keep the JSON whole.
    std::string error = "read_file_b64: path \"";
    while (error.size() < 3000) error += "/d\xc3\xa9p\\t";
    const long n = frame_fc_error_fit(b, sizeof b, "req-1", 5, "a", 1, "e", 1, error.c_str());
    ASSERT_GT(n, 0);
    const std::string frame(b, static_cast<size_t>(n));
    const std::string head =
        R"({"type":"FUNCTION_CALL_RESULT_AGENT","payload":{"requestId":"req-1")";
    EXPECT_EQ(frame.compare(0, head.size(), head), 0) << frame;
    EXPECT_EQ(frame.substr(frame.size() - 3), "\"}}");
    EXPECT_NE(frame.find(R"("error":"read_file_b64: path \"/d)"), std::string::npos);
    // Nothing of a split two-byte character: every byte of 0xC3 is followed by 0xA9.
    for (size_t i = 0; i < frame.size(); ++i) {
        if (static_cast<unsigned char>(frame[i]) == 0xC3) {
            ASSERT_LT(i + 1, frame.size());
            EXPECT_EQ(static_cast<unsigned char>(frame[i + 1]), 0xA9);
        }
    }
    // A short text is sent as it is.
    char s[FRAME_FC_ERROR_CAP];
    EXPECT_EQ(frame_fc_error_fit(s, sizeof s, "r", 1, nullptr, 0, "e", 1, "boom"),
              frame_fc_error(b, sizeof b, "r", 1, nullptr, 0, "e", 1, "boom"));
}

TEST(WireLog, RedactsCredentialFramesAndCutsLongOnes) {
    setenv("BRIDGE_DEBUG_WIRE", "", 1);
    auto log = [](const std::string &frame) {
        testing::internal::CaptureStderr();
        wire_log("> send", static_cast<long>(frame.size()),
                 reinterpret_cast<const uint8_t *>(frame.data()));
        return testing::internal::GetCapturedStderr();
    };
    EXPECT_EQ(log(R"({"type":"ack","requestId":"r"})"),
              "> send (30) {\"type\":\"ack\",\"requestId\":\"r\"}\n");
    EXPECT_EQ(log(R"({"type":"auth","deviceId":"d","secret":"s"})"),
              "> send (43) <redacted: credential frame>\n");
    for (const char *key : {"token", "apiToken", "apiKey", "sessionToken", "authorization",
                            "cookie", "set-cookie", "setCookie", "x-api-key"}) {
        const std::string frame = std::string("{\"") + key + "\":\"v\"}";
        EXPECT_NE(log(frame).find("<redacted"), std::string::npos) << key;
    }
    EXPECT_EQ(log(R"({"tokens":1})").find("<redacted"), std::string::npos);
    EXPECT_EQ(log(R"({"Secret":1})").find("<redacted"), std::string::npos);
    const std::string big = "{\"m\":\"" + std::string(592, 'y') + "\"}";
    ASSERT_EQ(big.size(), 600u);
    EXPECT_EQ(log(big), "> send (600) " + big.substr(0, 512) + "\n");
    unsetenv("BRIDGE_DEBUG_WIRE");
    EXPECT_EQ(log(big), "");
}

TEST(Reconnect, BackoffAndGiveUpPolicy) {
    const int waits[] = {1,  2,   2,   2,   2,   2,   4,   8,   16,  32,
                         64, 128, 256, 300, 300, 300, 300, 300, 300, 300};
    for (int n = 1; n <= 20; n++) EXPECT_EQ(daemon_backoff_delay(n), waits[n - 1]) << n;
    // Never connected: 19 retries, the 20th failure gives up.
    int attempt = 0, limit = 0;
    for (int i = 1; i <= 19; i++) {
        ASSERT_EQ(daemon_next_attempt(&attempt, 0, 0, 0, &limit), 0) << i;
        EXPECT_EQ(attempt, i);
        EXPECT_EQ(limit, 20);
    }
    EXPECT_EQ(daemon_next_attempt(&attempt, 0, 0, 0, &limit), 1);
    // An attempt that authenticated counts as 1, and the limit is 60 from then on.
    attempt = 17;
    EXPECT_EQ(daemon_next_attempt(&attempt, 1, 1, 0, &limit), 0);
    EXPECT_EQ(attempt, 1);
    EXPECT_EQ(limit, 60);
    for (int i = 2; i <= 59; i++) ASSERT_EQ(daemon_next_attempt(&attempt, 0, 1, 0, &limit), 0);
    EXPECT_EQ(daemon_next_attempt(&attempt, 0, 1, 0, &limit), 1);
    EXPECT_EQ(attempt, 60);
    // Rejected credentials never give up; the number stays at 14.
    attempt = 0;
    for (int i = 1; i <= 100; i++) ASSERT_EQ(daemon_next_attempt(&attempt, 0, 0, 1, &limit), 0);
    EXPECT_EQ(attempt, 14);
    EXPECT_EQ(daemon_backoff_delay(attempt), 300);
}

}  // namespace
