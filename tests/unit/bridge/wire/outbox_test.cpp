// The sessions' outbox across connections, over a real socket pair: frames wait for a
// connection, are handed over in order, are forgotten once the peer has them, and the ones a
// connection ended without are handed to the next one; plus the texts the agent prints about
// its peers (escaped server texts, the lock holder).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/base/log_text.h"
#include "bridge/base/net.h"
#include "bridge/top/daemon.h"
#include "bridge/wire/noise.h"
#include "bridge/wire/outbox.h"
#include "bridge/wire/ws.h"

namespace {

// One end of a socket pair as a connection whose transport is ready.
struct fake_conn {
    ws_conn ws{};
    noise_state ns{};
    int peer = -1;
    fake_conn() {
        int sv[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) std::abort();
        ws.sock = sv[0];
        peer = sv[1];
        ws.tx_cap = 4096;
        ws.tx_buf = static_cast<uint8_t *>(std::malloc(ws.tx_cap));
        ws.rx_cap = 4096;
        ws.rx_buf = static_cast<uint8_t *>(std::malloc(ws.rx_cap));
        ns.transport_ready = 1;
        ns.send.has_key = 1;
    }
    ~fake_conn() {
        ws_close(&ws);
        close(peer);
    }
    // Reads what the peer has been sent, as the server's WebSocket would, and answers every
    // delivery mark in it with its pong; the connection then takes the pongs in.
    // A frame split between two reads is finished by the next one.
    size_t read_and_answer() {
        std::vector<uint8_t> &in = unparsed;
        size_t got = 0;
        for (;;) {
            uint8_t buf[65536];
            const ssize_t n = recv(peer, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0) break;
            in.insert(in.end(), buf, buf + n);
            got += static_cast<size_t>(n);
        }
        size_t at = 0;
        while (at + 6 <= in.size()) {
            size_t len = in[at + 1] & 0x7F, hdr = 2;
            if (len == 126) {
                len = (size_t{in[at + 2]} << 8) | in[at + 3];
                hdr = 4;
            } else if (len == 127) {
                if (at + 10 > in.size()) break;
                len = 0;
                for (int i = 0; i < 8; i++) len = (len << 8) | in[at + 2 + i];
                hdr = 10;
            }
            if (at + hdr + 4 + len > in.size()) break;
            if ((in[at] & 0x0F) == WS_OP_PING) {
                uint8_t pong[2 + 125] = {0x8A, static_cast<uint8_t>(len)};
                for (size_t i = 0; i < len; i++)
                    pong[2 + i] = in[at + hdr + 4 + i] ^ in[at + hdr + (i % 4)];
                if (send(peer, pong, 2 + len, 0) < 0) std::abort();
            }
            at += hdr + 4 + len;
        }
        in.erase(in.begin(), in.begin() + static_cast<long>(at));
        ws_receive(&ws, nullptr, nullptr);
        return got;
    }
    std::vector<uint8_t> unparsed;
    // Everything the peer has been sent, read off the socket.
    size_t drain_peer() {
        char buf[65536];
        size_t total = 0;
        for (;;) {
            const ssize_t n = recv(peer, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0) return total;
            total += static_cast<size_t>(n);
        }
    }
};

std::vector<std::string> waiting(const outbox_queue &ob) {
    std::vector<std::string> out;
    for (const outbox_entry *e = ob.waiting; e; e = e->next) out.emplace_back(e->text, e->len);
    return out;
}

TEST(Outbox, FramesWaitForAConnectionAndSurviveOneThatEnds) {
    outbox_queue ob{};
    ASSERT_EQ(outbox_push(&ob, "s1", "one", 3), 0);
    ASSERT_EQ(outbox_push(&ob, "s1", "two", 3), 0);
    EXPECT_EQ(ob.unsent, 6u);
    {
        fake_conn c;
        outbox_pump(&ob, &c.ns, &c.ws);
        EXPECT_EQ(ob.unsent, 0u);
        ASSERT_EQ(ws_flush(&c.ws), 0);
        // Written, but the peer has not read it: not delivered yet.
        outbox_settle(&ob, &c.ws);
        EXPECT_EQ(ob.held, 6u);
        ASSERT_EQ(outbox_push(&ob, "s2", "three", 5), 0);
        // The connection ends: both handed frames wait again, ahead of the new one.
        EXPECT_EQ(outbox_requeue(&ob), 1);
        EXPECT_EQ(waiting(ob), (std::vector<std::string>{"one", "two", "three"}));
        EXPECT_EQ(ob.unsent, 11u);
    }
    {
        fake_conn c;
        outbox_pump(&ob, &c.ns, &c.ws);
        outbox_settle(&ob, &c.ws);  // asks a delivery mark
        ASSERT_EQ(ws_flush(&c.ws), 0);
        // The peer's kernel holding them is not enough: only the answered mark is.
        outbox_settle(&ob, &c.ws);
        EXPECT_EQ(ob.held, 11u);
        EXPECT_GT(c.read_and_answer(), 11u);
        // The server read everything: nothing is left to hand to a later connection.
        outbox_settle(&ob, &c.ws);
        EXPECT_EQ(ob.held, 0u);
        EXPECT_EQ(ob.head, nullptr);
        EXPECT_EQ(outbox_requeue(&ob), 0);
    }
    outbox_free(&ob);
}

// A server that is heard from but answers no ping gets the TCP acknowledgement in place of
// the mark; a link that takes bytes and says nothing (half-open) does not.
TEST(Outbox, AServerThatAnswersNoMarkFallsBackOnTheTcpAcknowledgement) {
    struct Case {
        const char *name;
        bool heard_since;
        size_t held;
    } cases[] = {
        {"a server that ignores pings", true, 0},
        {"a half-open link", false, 3},
    };
    for (const Case &k : cases) {
        outbox_queue ob{};
        ASSERT_EQ(outbox_push(&ob, "s1", "one", 3), 0);
        fake_conn c;
        outbox_pump(&ob, &c.ns, &c.ws);
        ASSERT_EQ(ws_flush(&c.ws), 0);
        c.drain_peer();  // read, but no pong
        outbox_settle(&ob, &c.ws);
        EXPECT_EQ(ob.held, 3u) << k.name << ": still waiting for the mark";
        c.ws.mark_first_ms -= OUTBOX_MARK_WAIT_MS;
        c.ws.last_rx_ms = k.heard_since ? now_ms() : c.ws.mark_first_ms;
        outbox_settle(&ob, &c.ws);
        EXPECT_EQ(ob.held, k.held) << k.name;
        outbox_free(&ob);
    }
}

// Nothing is ever refused: what bounds the outbox is that a session holding too much is not
// read. Each session has its bound, and its reserve while the others fill the whole outbox.
TEST(Outbox, ASessionHoldingTooMuchIsNotReadButNothingIsRefused) {
    outbox_queue ob{};
    const std::string kib(1024, 'x');
    auto fill = [&](const char *sid, size_t bytes) {
        for (size_t n = 0; n < bytes; n += kib.size())
            ASSERT_EQ(outbox_push(&ob, sid, kib.data(), kib.size()), 0);
    };
    fill("flood", OUTBOX_SESSION_MAX - 1024);
    EXPECT_TRUE(outbox_room_for(&ob, "flood"));
    fill("flood", 1024);
    EXPECT_FALSE(outbox_room_for(&ob, "flood")) << "at its own bound";
    EXPECT_TRUE(outbox_room_for(&ob, "quiet"));
    fill("flood", 4096);
    EXPECT_EQ(outbox_held_by(&ob, "flood"), OUTBOX_SESSION_MAX + 4096) << "still taken";
    // Seven more floods fill the outbox: a session with little held still gets its reserve.
    const char *floods[] = {"f1", "f2", "f3", "f4", "f5", "f6", "f7"};
    for (const char *f : floods) fill(f, OUTBOX_SESSION_MAX);
    ASSERT_GE(ob.held, OUTBOX_MAX);
    EXPECT_TRUE(outbox_room_for(&ob, "quiet"));
    fill("quiet", OUTBOX_SESSION_RESERVE - 1024);
    EXPECT_TRUE(outbox_room_for(&ob, "quiet"));
    fill("quiet", 1024);
    EXPECT_FALSE(outbox_room_for(&ob, "quiet")) << "its reserve is spent while the rest is full";
    // Frames of no session count toward the whole only.
    ASSERT_EQ(outbox_push(&ob, nullptr, "{}", 2), 0);
    EXPECT_EQ(outbox_held_by(&ob, ""), 0u);
    // Once the server has read everything, every session may be read again.
    {
        fake_conn c;
        c.ws.tx_cap = WS_TX_MAX;
        c.ws.tx_buf = static_cast<uint8_t *>(std::realloc(c.ws.tx_buf, c.ws.tx_cap));
        for (int i = 0; i < 100000 && ob.head; i++) {
            outbox_pump(&ob, &c.ns, &c.ws);
            ws_flush(&c.ws);
            c.read_and_answer();
            outbox_settle(&ob, &c.ws);
        }
    }
    EXPECT_EQ(ob.held, 0u);
    EXPECT_EQ(ob.owner_count, 0u);
    EXPECT_TRUE(outbox_room_for(&ob, "flood"));
    outbox_free(&ob);
}

// However much waits, the frames that do not go through the outbox still fit beside it.
TEST(Outbox, TheTransmitBufferKeepsRoomForTheOtherFrames) {
    outbox_queue ob{};
    const std::string frame(60000, 'o');
    for (size_t n = 0; n < WS_TX_MAX + OUTBOX_SESSION_MAX; n += frame.size())
        ASSERT_EQ(outbox_push(&ob, "flood", frame.data(), frame.size()), 0);
    fake_conn c;
    c.ws.tx_cap = WS_TX_MAX;
    c.ws.tx_buf = static_cast<uint8_t *>(std::realloc(c.ws.tx_buf, c.ws.tx_cap));
    outbox_pump(&ob, &c.ns, &c.ws);
    EXPECT_GT(ob.unsent, 0u) << "the rest waits";
    EXPECT_LE(ws_tx_queued(&c.ws), WS_TX_MAX - OUTBOX_TX_HEADROOM + 64);
    const std::string pong(60000, 'p');
    EXPECT_EQ(noise_send(&c.ns, &c.ws, reinterpret_cast<const uint8_t *>(pong.data()), pong.size()),
              0);
    outbox_free(&ob);
}

TEST(Outbox, AFrameTheConnectionEndedInIsHandedWholeToTheNextOne) {
    outbox_queue ob{};
    const std::string big(200000, 'b');
    ASSERT_EQ(outbox_push(&ob, "s1", "small", 5), 0);
    ASSERT_EQ(outbox_push(&ob, "s1", big.data(), 60000), 0);
    size_t first_got = 0;
    {
        fake_conn c;
        int small_buf = 4096;
        setsockopt(c.ws.sock, SOL_SOCKET, SO_SNDBUF, &small_buf, sizeof small_buf);
        c.ws.tx_cap = 1 << 20;
        c.ws.tx_buf = static_cast<uint8_t *>(std::realloc(c.ws.tx_buf, c.ws.tx_cap));
        outbox_pump(&ob, &c.ns, &c.ws);
        outbox_settle(&ob, &c.ws);
        ws_flush(&c.ws);  // the socket takes part of the big frame only
        ASSERT_GT(ws_tx_queued(&c.ws), 0u);
        first_got = c.read_and_answer();
        outbox_settle(&ob, &c.ws);
        EXPECT_EQ(outbox_requeue(&ob), 1);
    }
    ASSERT_GT(first_got, 0u);
    // No mark was answered (it waited behind the big frame): both are handed again from their
    // first byte, the big one never continued from where the last connection stopped.
    EXPECT_EQ(waiting(ob).size(), 2u);
    {
        fake_conn c;
        c.ws.tx_cap = 1 << 20;
        c.ws.tx_buf = static_cast<uint8_t *>(std::realloc(c.ws.tx_buf, c.ws.tx_cap));
        outbox_pump(&ob, &c.ns, &c.ws);
        std::vector<uint8_t> got;
        const size_t small = 6 + 5 + 16;              // header, frame, MAC
        const size_t frame = small + 8 + 60000 + 16;  // and the big one
        const size_t whole = frame + 6 + 8;           // and the delivery mark behind them
        for (int i = 0; i < 10000 && got.size() < whole; i++) {
            ws_flush(&c.ws);
            uint8_t buf[65536];
            const ssize_t n = recv(c.peer, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) got.insert(got.end(), buf, buf + n);
            struct pollfd pfd = {c.peer, POLLIN, 0};
            if (n <= 0) poll(&pfd, 1, 1);
        }
        EXPECT_EQ(c.drain_peer(), 0u);
        ASSERT_EQ(got.size(), whole);
        EXPECT_EQ(got[0], 0x82);
        EXPECT_EQ(got[1], 0x80 | (5 + 16));
        EXPECT_EQ(got[small], 0x82);
        EXPECT_EQ(got[small + 1], 0x80 | 126);
        EXPECT_EQ((got[small + 2] << 8) | got[small + 3], 60000 + 16);
        EXPECT_EQ(got[frame], 0x80 | WS_OP_PING);
    }
    outbox_free(&ob);
}

TEST(LogText, ServerTextsAreEscapedForTheTerminal) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"HTTP/1.1 403 Forbidden", "HTTP/1.1 403 Forbidden"},
        {"bad\x1b[2J\x1b]0;pwned\x07", "bad\\e[2J\\e]0;pwned\\x07"},
        {"a\r\nb\tc\x7f", "a\\x0d\\x0ab\\x09c\\x7f"},
        {"caf\xc3\xa9 \xe2\x80\x94", "caf\xc3\xa9 \xe2\x80\x94"},
    };
    for (const Case &c : cases) {
        char out[256];
        size_t pos = 0;
        log_escape_append(out, sizeof out, &pos, reinterpret_cast<const uint8_t *>(c.in.data()),
                          c.in.size());
        EXPECT_EQ(std::string(out, pos), c.out) << c.in;
    }
    // An escape never goes out half written when the room ends.
    char small[6];
    size_t pos = 0;
    const uint8_t esc[] = {'a', 'b', 0x01, 'c'};
    EXPECT_EQ(log_escape_append(small, sizeof small, &pos, esc, sizeof esc), 2u);
    EXPECT_STREQ(small, "ab");
}

TEST(LockHolder, TheRefusalNamesWhatHoldsTheLock) {
    struct Case {
        long pid;
        int is_bridge;
        std::string text;
    } cases[] = {
        {4242, 1, "       It is pid 4242 \xE2\x80\x94 stop it (kill 4242).\n"},
        {4242, 0,
         "       The lock is held by a process that is not a bridge: the pid file /c/bridge-d.pid\n"
         "       names pid 4242, which is not a bridge; do not kill it.\n"},
        {0, 0, "       Its pid could not be read; find it with ps.\n"},
        {1, 1, "       Its pid could not be read; find it with ps.\n"},
    };
    for (const Case &c : cases) {
        char buf[512];
        daemon_holder_text(buf, sizeof buf, c.pid, c.is_bridge, "/c/bridge-d.pid");
        EXPECT_EQ(buf, c.text) << c.pid << " " << c.is_bridge;
    }
}

}  // namespace
