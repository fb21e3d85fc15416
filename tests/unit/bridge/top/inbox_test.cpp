// Received messages queued behind run starts: the queue hands them over in arrival order, a
// bounded number per turn, nothing lost; through the agent's receive path a ping is answered
// at once while the messages before it wait, and queued messages still get their error
// answers, in order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/base/net.h"
#include "bridge/runs/session.h"
#include "bridge/top/agent.h"
#include "bridge/top/inbox.h"

namespace {

void collect(void *arg, const char *text, size_t len) {
    static_cast<std::vector<std::string> *>(arg)->emplace_back(text, len);
}

TEST(Inbox, HandsOverInOrderAtLeastOnePerTurnAndLosesNothing) {
    inbox_queue q{};
    const std::vector<std::string> sent = {"a", "", std::string(70000, 'b'), "c"};
    for (const std::string &m : sent) ASSERT_EQ(inbox_push(&q, m.data(), m.size()), 0);
    EXPECT_EQ(q.count, 4u);
    std::vector<std::string> got;
    // A spent budget still makes progress: one message per turn.
    EXPECT_EQ(inbox_drain(&q, 0, collect, &got), 1u);
    EXPECT_EQ(q.count, 3u);
    EXPECT_EQ(inbox_drain(&q, 0, collect, &got), 1u);
    EXPECT_EQ(inbox_drain(&q, 60000, collect, &got), 2u);
    EXPECT_EQ(got, sent);
    EXPECT_EQ(q.head, nullptr);
    EXPECT_EQ(q.tail, nullptr);
    EXPECT_EQ(inbox_drain(&q, 60000, collect, &got), 0u);
    // Emptied, the queue takes messages again.
    ASSERT_EQ(inbox_push(&q, "d", 1), 0);
    EXPECT_EQ(inbox_drain(&q, 60000, collect, &got), 1u);
    EXPECT_EQ(got.back(), "d");
    inbox_free(&q);
}

// The queue counts what it holds, so the loop can stop reading the socket at the bound and
// read again once handing over has brought it below.
TEST(Inbox, CountsItsBytesAndIsFullAtTheBound) {
    inbox_queue q{};
    const std::string big(INBOX_MAX_BYTES - 1, 'x');
    ASSERT_EQ(inbox_push(&q, big.data(), big.size()), 0);
    EXPECT_EQ(q.bytes, INBOX_MAX_BYTES - 1);
    EXPECT_FALSE(inbox_full(&q));
    ASSERT_EQ(inbox_push(&q, "y", 1), 0);
    EXPECT_TRUE(inbox_full(&q));
    std::vector<std::string> got;
    EXPECT_EQ(inbox_drain(&q, 0, collect, &got), 1u);
    EXPECT_EQ(q.bytes, 1u);
    EXPECT_FALSE(inbox_full(&q));
    inbox_free(&q);
    EXPECT_EQ(q.bytes, 0u);
}

// A handler that queues a message while one is handed over (as a reconnect's messages could):
// it waits behind the ones already queued.
struct requeue {
    inbox_queue *q;
    std::vector<std::string> got;
};
void requeue_first(void *arg, const char *text, size_t len) {
    requeue *r = static_cast<requeue *>(arg);
    r->got.emplace_back(text, len);
    if (r->got.size() == 1) inbox_push(r->q, "late", 4);
}

TEST(Inbox, MessagesQueuedWhileHandingOverWaitBehindTheRest) {
    inbox_queue q{};
    requeue r{&q, {}};
    ASSERT_EQ(inbox_push(&q, "1", 1), 0);
    ASSERT_EQ(inbox_push(&q, "2", 1), 0);
    EXPECT_EQ(inbox_drain(&q, 60000, requeue_first, &r), 3u);
    EXPECT_EQ(r.got, (std::vector<std::string>{"1", "2", "late"}));
    inbox_free(&q);
}

// What the dispatcher answered, in order.
std::vector<std::string> g_answers;
void on_pong(void *, const char *rid, size_t len) {
    g_answers.push_back("pong " + std::string(rid, len));
}
void on_session_error(void *, const char *, size_t, const char *bid, size_t bid_len,
                      const char *code, const char *) {
    g_answers.push_back(std::string(code) + " " + std::string(bid ? bid : "", bid_len));
}

struct agent_fixture {
    bridge_ctx *ctx = static_cast<bridge_ctx *>(std::calloc(1, sizeof(bridge_ctx)));
    agent_fixture() {
        g_answers.clear();
        ctx->runs.device_token = ctx->device_token;
        ctx->runs.api_url = ctx->api_url;
        ctx->dispatch.runs = &ctx->runs;
        ctx->dispatch.frames.pong = on_pong;
        ctx->dispatch.frames.session_error = on_session_error;
    }
    ~agent_fixture() {
        inbox_free(&ctx->inbox);
        std::free(ctx);
    }
    void deliver(const std::string &m) {
        agent_deliver(ctx, reinterpret_cast<const uint8_t *>(m.data()), m.size());
    }
};

TEST(Inbox, PingsAreAnsweredAtOnceWhileEarlierMessagesKeepTheirOrderAndErrors) {
    agent_fixture f;
    f.deliver(R"({"type":"run","cmdB64":"dHJ1ZQ=="})");
    f.deliver(R"({"type":"ping","requestId":"p1"})");
    f.deliver(R"({"type":"run","blockId":"b2","cmdB64":"***"})");
    f.deliver(R"({"type":"ping","blockId":"bad id","requestId":"p2"})");
    f.deliver(R"({"type":"run","blockId":"b3"})");
    f.deliver(R"({"type":"ping"})");
    // The pings went ahead (a bad blockId is refused at once too); the runs wait.
    EXPECT_EQ(g_answers, (std::vector<std::string>{"pong p1", "INVALID_BLOCK_ID ", "pong "}));
    EXPECT_EQ(f.ctx->inbox.count, 3u);
    // A turn whose budget is spent still starts one.
    agent_handle_inbox(f.ctx, 0);
    EXPECT_EQ(f.ctx->inbox.count, 2u);
    agent_handle_inbox(f.ctx, -1);
    EXPECT_EQ(f.ctx->inbox.count, 0u);
    EXPECT_EQ(g_answers, (std::vector<std::string>{"pong p1", "INVALID_BLOCK_ID ", "pong ",
                                                   "MISSING_BLOCK_ID ", "INVALID_BASE64 b2",
                                                   "MISSING_CMD b3"}));
}

// A run that needs a new shell waits while as many shells as may start at once are starting:
// it and what came after it stay queued, in order, while pings are still answered; once the
// shell is up (its begin marker seen) they are handled. The loop's wait is the time until then
// at most, and what is left when the connection ends is handled at once.
TEST(Inbox, ARunWaitsWhileShellsAreStartingAndWhatFollowsKeepsItsPlace) {
    agent_fixture f;
    session table[2] = {};
    table[0].in_use = 1;
    table[0].step_state = 1;
    table[0].draining = 1;
    table[0].launched_ms = now_ms();
    f.ctx->runs.sessions = table;
    f.ctx->runs.max_sessions = 2;
    f.ctx->runs.start_limit = 1;
    f.deliver(R"({"type":"run","blockId":"b1"})");
    f.deliver(R"({"type":"run","blockId":"b2","sessionId":"x"})");
    f.deliver(R"({"type":"ping","requestId":"p1"})");
    agent_handle_inbox(f.ctx, 60000);
    EXPECT_EQ(g_answers, (std::vector<std::string>{"pong p1"}));
    EXPECT_EQ(f.ctx->inbox.count, 2u);
    const int wait = agent_inbox_wait_ms(f.ctx);
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, AGENT_POLL_MS);

    // The starting shell has shown its begin marker.
    table[0].draining = 0;
    EXPECT_EQ(agent_inbox_wait_ms(f.ctx), 0);
    agent_handle_inbox(f.ctx, 60000);
    EXPECT_EQ(g_answers, (std::vector<std::string>{"pong p1", "MISSING_CMD b1", "MISSING_CMD b2"}));
    EXPECT_EQ(agent_inbox_wait_ms(f.ctx), AGENT_POLL_MS);

    table[0].draining = 1;
    f.deliver(R"({"type":"run","blockId":"b3"})");
    agent_handle_inbox(f.ctx, -1);
    EXPECT_EQ(g_answers.back(), "MISSING_CMD b3");
    EXPECT_EQ(f.ctx->inbox.count, 0u);
    f.ctx->runs.sessions = nullptr;
    f.ctx->runs.max_sessions = 0;
}

}  // namespace
