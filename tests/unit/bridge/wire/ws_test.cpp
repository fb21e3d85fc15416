// The WebSocket client against a real server on loopback (tests/backend/ws-peer.js on
// Node's `ws`), plus the frame writer's exact header forms.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/base/net.h"
#include "bridge/wire/ws.h"

namespace {

struct Peer {
    pid_t pid = -1;
    int stdin_fd = -1;
    int port = 0;
    Peer() {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            const std::string script =
                std::string(QUELLMOTH_SOURCE_DIR) + "/tests/backend/ws-peer.js";
            execlp("node", "node", script.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        stdin_fd = in[1];
        FILE *f = fdopen(out[0], "r");
        char line[64] = "";
        if (f && std::fgets(line, sizeof line, f)) std::sscanf(line, "PORT %d", &port);
        if (f) std::fclose(f);
    }
    ~Peer() {
        if (stdin_fd >= 0) close(stdin_fd);
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

Peer &peer() {
    static Peer p;
    return p;
}

struct Received {
    std::vector<std::pair<int, std::vector<uint8_t>>> frames;
};

void collect(uint8_t op, const uint8_t *p, size_t n, void *user) {
    static_cast<Received *>(user)->frames.push_back({op, std::vector<uint8_t>(p, p + n)});
}

// Runs receive and flush until `done` or the connection ends or 5 s pass.
template <typename Done>
int pump(ws_conn &ws, Received &got, Done done) {
    const int64_t until = now_ms() + 5000;
    // Bytes that came with the upgrade response are already buffered: parse them first.
    int r = ws_receive(&ws, collect, &got);
    while (r == 0 && !done() && now_ms() < until && !ws.closed) {
        if (ws.tx_len) ws_flush(&ws);
        struct pollfd pfd = {ws.sock, POLLIN, 0};
        if (poll(&pfd, 1, 50) > 0) {
            r = ws_receive(&ws, collect, &got);
            if (r != 0) break;
        }
    }
    return r;
}

int connect_to(ws_conn &ws, const char *path) {
    return ws_connect(&ws, "127.0.0.1", static_cast<uint16_t>(peer().port), path, 65568, 5000);
}

TEST(WsLoopback, EchoAcrossLengthForms) {
    ASSERT_GT(peer().port, 0) << "ws-peer.js did not start";
    ws_conn ws;
    ASSERT_EQ(connect_to(ws, "/echo"), 0) << ws.error;
    Received got;
    for (size_t len : {0u, 125u, 126u, 65535u, 65536u}) {
        std::vector<uint8_t> payload(len);
        for (size_t i = 0; i < len; i++) payload[i] = static_cast<uint8_t>(i * 7);
        const size_t before = ws.tx_len;
        ASSERT_EQ(ws_queue_frame(&ws, WS_OP_BINARY, payload.data(), len), 0);
        const size_t header = ws.tx_len - before - len;
        EXPECT_EQ(header, len <= 125 ? 6u : len <= 65535 ? 8u : 14u) << len;
        got.frames.clear();
        ASSERT_EQ(pump(ws, got, [&] { return !got.frames.empty(); }), 0) << ws.error;
        ASSERT_EQ(got.frames.size(), 1u) << len;
        EXPECT_EQ(got.frames[0].first, WS_OP_BINARY);
        EXPECT_EQ(got.frames[0].second, payload) << len;
    }
    ws_close(&ws);
}

TEST(WsLoopback, FramesFedOneByteAtATime) {
    for (size_t n : {1u, 125u, 126u, 65535u, 65536u, 65558u}) {
        ws_conn ws;
        ASSERT_EQ(connect_to(ws, ("/bytewise?n=" + std::to_string(n)).c_str()), 0) << ws.error;
        Received got;
        pump(ws, got, [&] { return !got.frames.empty(); });
        ASSERT_EQ(got.frames.size(), 1u) << n << " " << ws.error;
        ASSERT_EQ(got.frames[0].second.size(), n);
        for (size_t i = 0; i < n; i++) ASSERT_EQ(got.frames[0].second[i], i & 255);
        ws_close(&ws);
    }
}

TEST(WsLoopback, PingIsAnsweredWithTheSamePayload) {
    ws_conn ws;
    ASSERT_EQ(connect_to(ws, "/ping3"), 0) << ws.error;
    Received got;
    pump(ws, got, [&] { return !got.frames.empty(); });
    ASSERT_EQ(got.frames.size(), 1u) << ws.error;
    EXPECT_EQ(got.frames[0].first, WS_OP_TEXT);
    EXPECT_EQ(std::string(got.frames[0].second.begin(), got.frames[0].second.end()), "pong:010203");
    ws_close(&ws);
}

TEST(WsLoopback, CloseKeepsCodeAndReasonAndDropsWhatFollows) {
    ws_conn ws;
    ASSERT_EQ(connect_to(ws, "/close4401"), 0) << ws.error;
    Received got;
    const size_t tx_before = ws.tx_len;
    struct pollfd pfd = {ws.sock, POLLIN, 0};
    poll(&pfd, 1, 2000);
    ws_receive(&ws, collect, &got);
    EXPECT_TRUE(got.frames.empty());
    EXPECT_EQ(ws.close_received, 1);
    EXPECT_EQ(ws.close_code, 4401);
    EXPECT_STREQ(ws.close_reason, "x");
    EXPECT_EQ(ws.closed, 1);
    EXPECT_EQ(ws.close_sent, 1);
    // One CLOSE echo queued: 6-byte header and the same 3 payload bytes.
    EXPECT_EQ(ws.tx_len - tx_before, 9u);
    EXPECT_EQ(ws.tx_buf[tx_before], 0x88);
    EXPECT_EQ(ws_queue_frame(&ws, WS_OP_BINARY, nullptr, 0), -1);
    ws_close(&ws);
}

TEST(WsLoopback, FailuresTable) {
    struct Case {
        const char *path;
        const char *error;
        bool too_big;  // left open for the caller's last frames and CLOSE
    } cases[] = {
        {"/oversize", "WS frame exceeds rx capacity (65568 bytes)", true},
        {"/huge-length", "WS frame exceeds rx capacity (65568 bytes)", true},
        {"/masked", "WS protocol error (masked server frame)", false},
        {"/fragment", "fragmented WS frames not supported", false},
    };
    for (const auto &c : cases) {
        ws_conn ws;
        ASSERT_EQ(connect_to(ws, c.path), 0) << ws.error;
        Received got;
        pump(ws, got, [&] { return c.too_big && ws.too_big; });
        EXPECT_EQ(ws.closed, c.too_big ? 0 : 1) << c.path;
        EXPECT_EQ(ws.too_big, c.too_big ? 1 : 0) << c.path;
        EXPECT_STREQ(ws.error, c.error) << c.path;
        EXPECT_TRUE(got.frames.empty()) << c.path;
        if (c.too_big) {
            EXPECT_EQ(ws_receive(&ws, collect, &got), -1) << "nothing more is read";
            const size_t before = ws.tx_len;
            EXPECT_EQ(
                ws_queue_frame(&ws, WS_OP_BINARY, reinterpret_cast<const uint8_t *>("why"), 3), 0);
            EXPECT_EQ(ws_close_with(&ws, 1009, "message too big"), 0);
            EXPECT_EQ(ws.closed, 1);
            // The CLOSE after the frame: 0x88, masked length 17, then the masked code 1009.
            const size_t close_at = before + 6 + 3;
            ASSERT_EQ(ws.tx_len, close_at + 6 + 17);
            EXPECT_EQ(ws.tx_buf[close_at], 0x88);
            EXPECT_EQ(ws.tx_buf[close_at + 1], 0x80 | 17);
            const uint8_t *mask = ws.tx_buf + close_at + 2;
            EXPECT_EQ(ws.tx_buf[close_at + 6] ^ mask[0], 1009 >> 8);
            EXPECT_EQ(ws.tx_buf[close_at + 7] ^ mask[1], 1009 & 0xFF);
            EXPECT_EQ(ws_close_with(&ws, 1000, ""), -1) << "one CLOSE only";
        }
        ws_close(&ws);
    }
    ws_conn ws;
    EXPECT_EQ(connect_to(ws, "/status200"), -1);
    EXPECT_STREQ(ws.error, "WS upgrade rejected: HTTP/1.1 200 OK");
    EXPECT_EQ(ws.sock, -1);
    EXPECT_EQ(ws.rx_buf, nullptr);
    EXPECT_EQ(connect_to(ws, "/nowhere"), -1);
    EXPECT_STREQ(ws.error, "no Upgrade response (server hung up or timed out)");
}

TEST(WsLoopback, FrameInTheUpgradeResponseIsDeliveredFirst) {
    ws_conn ws;
    ASSERT_EQ(connect_to(ws, "/with-upgrade"), 0) << ws.error;
    Received got;
    ASSERT_EQ(ws_receive(&ws, collect, &got), 0);
    ASSERT_EQ(got.frames.size(), 1u);
    EXPECT_EQ(got.frames[0].first, WS_OP_TEXT);
    ws_close(&ws);
}

TEST(WsClient, RefusedConnectAndTransmitLimits) {
    char err[160];
    EXPECT_EQ(tcp_connect("127.0.0.1", 1, 1000, err, sizeof err), -1);
    EXPECT_STREQ(err, "cannot connect to 127.0.0.1:1 (Connection refused)");
    ws_conn ws;
    std::memset(&ws, 0, sizeof ws);
    ws.sock = -1;
    ws.tx_cap = 66592;
    ws.tx_buf = static_cast<uint8_t *>(std::malloc(ws.tx_cap));
    EXPECT_EQ(ws_reserve_tx(&ws, WS_MAX_PAYLOAD + 1), -1);
    EXPECT_EQ(ws_reserve_tx(&ws, 1000), 0);
    std::vector<uint8_t> big(WS_MAX_PAYLOAD);
    // With nothing queued the buffer grows (doubling, then straight to 8 MiB).
    ASSERT_EQ(ws_queue_frame(&ws, WS_OP_BINARY, big.data(), big.size()), 0);
    EXPECT_EQ(ws.tx_cap, WS_TX_MAX);
    EXPECT_EQ(ws.tx_len, WS_TX_MAX);
    std::free(ws.tx_buf);
}

TEST(WsClient, LivenessPingsOnceThenDeclaresDead) {
    ws_conn ws;
    std::memset(&ws, 0, sizeof ws);
    ws.sock = -1;
    ws.tx_cap = 1024;
    ws.tx_buf = static_cast<uint8_t *>(std::malloc(ws.tx_cap));
    ws.last_rx_ms = now_ms() - 31000;
    EXPECT_EQ(ws_check_liveness(&ws, 30000, 45000), 0);
    EXPECT_EQ(ws.tx_len, 6u);
    EXPECT_EQ(ws.tx_buf[0], 0x89);
    EXPECT_EQ(ws.tx_buf[1], 0x80);
    EXPECT_EQ(ws_check_liveness(&ws, 30000, 45000), 0);
    EXPECT_EQ(ws.tx_len, 6u);  // one ping per silence
    ws.last_rx_ms = now_ms() - 46000;
    EXPECT_EQ(ws_check_liveness(&ws, 30000, 45000), 1);
    EXPECT_STREQ(ws.error, "no data for 46s — connection presumed dead (half-open?)");
    EXPECT_EQ(ws.closed, 1);
    std::free(ws.tx_buf);
}

}  // namespace
