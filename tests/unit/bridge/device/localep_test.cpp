// The local discovery endpoint: which origins may read it, what each request gets, and the
// exchange over real loopback sockets, slow and oversized clients included.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bridge/device/localep.h"

namespace {

TEST(LocalEndpoint, OriginTable) {
    struct Case {
        const char *origin;
        bool allowed;
    } cases[] = {
        {"https://app.example.com", true},
        {"https://", false},
        {"https://x", true},
        {"chrome-extension://abc", true},
        {"chrome-extension://", false},
        {"moz-extension://a", true},
        {"moz-extension://", false},
        {"http://localhost:3000", true},
        {"http://localhost:", false},
        {"http://localhost", false},
        {"http://127.0.0.1:8080", true},
        {"http://example.com", false},
        {"http://localhost.evil.com", false},
        {"HTTPS://app.example.com", false},
        {"null", false},
        {"", false},
    };
    for (const Case &c : cases) EXPECT_EQ(local_origin_allowed(c.origin), c.allowed) << c.origin;
}

std::string origin_of(const std::string &request) {
    char out[300];
    local_request_origin(request.data(), request.size(), out, sizeof out);
    return out;
}

TEST(LocalEndpoint, OriginHeader) {
    EXPECT_EQ(origin_of("GET /identity HTTP/1.1\r\norigin:\t https://a.b\r\n\r\n"), "https://a.b");
    EXPECT_EQ(origin_of("GET /identity HTTP/1.1\r\nOrigin2: x\r\nORIGIN: https://c\r\n\r\n"),
              "https://c");
    // The request line is not a header; only the first Origin line counts.
    EXPECT_EQ(origin_of("Origin: https://a\r\n\r\n"), "");
    EXPECT_EQ(origin_of("GET / HTTP/1.1\r\nOrigin: http://x.com\r\nOrigin: https://a\r\n\r\n"),
              "http://x.com");
    EXPECT_EQ(origin_of("GET / HTTP/1.1\r\nOrigin: https://" + std::string(248, 'a') + "\r\n\r\n"),
              "");
    EXPECT_EQ(origin_of("GET / HTTP/1.1\r\nOrigin : https://a\r\n\r\n"), "");
}

std::string answer_to(const std::string &request, const char *device_id = "dev-123") {
    char out[LOCAL_ANSWER_MAX];
    long n = local_build_answer(request.data(), request.size(), device_id, out, sizeof out);
    return n < 0 ? "<none>" : std::string(out, static_cast<size_t>(n));
}

const std::string CORS_EXT =
    "Access-Control-Allow-Origin: chrome-extension://abc\r\n"
    "Access-Control-Allow-Private-Network: true\r\n"
    "Access-Control-Allow-Methods: GET, OPTIONS\r\n"
    "Access-Control-Max-Age: 86400\r\n"
    "Vary: Origin\r\n";

TEST(LocalEndpoint, Answers) {
    const std::string ext = "\r\nOrigin: chrome-extension://abc\r\n\r\n";
    EXPECT_EQ(answer_to("GET /identity HTTP/1.1" + ext),
              "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\nCache-Control: no-store\r\n" +
                  CORS_EXT +
                  "Content-Length: 22\r\nConnection: close\r\n\r\n"
                  "{\"deviceId\":\"dev-123\"}");
    EXPECT_EQ(answer_to("GET /identity HTTP/1.1\r\nOrigin: http://example.com\r\n\r\n"),
              "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\nCache-Control: no-store\r\n"
              "Content-Length: 22\r\nConnection: close\r\n\r\n{\"deviceId\":\"dev-123\"}");
    EXPECT_EQ(answer_to("OPTIONS /identity HTTP/1.1" + ext),
              "HTTP/1.0 204 No Content\r\n" + CORS_EXT + "Connection: close\r\n\r\n");
    for (const char *line : {"GET /identity?x=1 HTTP/1.1", "GET /other HTTP/1.1",
                             "POST /identity HTTP/1.1", "GET /identityx HTTP/1.1"}) {
        EXPECT_EQ(answer_to(line + ext), "HTTP/1.0 404 Not Found\r\n" + CORS_EXT +
                                             "Content-Length: 0\r\nConnection: close\r\n\r\n")
            << line;
    }
    EXPECT_EQ(answer_to("GET /identity HTTP/1.1\r\n\r\n", nullptr),
              "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(answer_to("GET /identity HTTP/1.1\r\n\r\n", std::string(600, 'x').c_str()), "<none>");
}

// A listener on a free loopback port, served the way the agent's loop serves it: the
// endpoint's entries polled, then one serve per turn. The clock is the test's, so deadlines
// pass when the test says.
class LocalSocket : public testing::Test {
  protected:
    void SetUp() override {
        local_endpoint_init(&ep_);
        ep_.listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(ep_.listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        ASSERT_EQ(listen(ep_.listener, 64), 0);
        socklen_t len = sizeof addr_;
        getsockname(ep_.listener, reinterpret_cast<sockaddr *>(&addr_), &len);
    }
    void TearDown() override { local_endpoint_close(&ep_); }

    int connect_client() {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&addr_), sizeof addr_), 0);
        return fd;
    }
    static void send_text(int fd, const std::string &text) {
        ASSERT_EQ(send(fd, text.data(), text.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(text.size()));
    }
    // One turn of the loop: waits up to `wait_ms` for the endpoint's descriptors.
    void turn(int wait_ms = 0) {
        pollfd fds[LOCAL_POLL_FDS_MAX];
        const size_t n = local_endpoint_poll_fds(&ep_, fds);
        poll(fds, n, wait_ms);
        local_endpoint_serve(&ep_, fds, n, "dev-9", now_);
    }
    // Turns until the client has something to read or has been hung up on (at most ~4 s).
    void turn_until_readable(int fd) {
        for (int i = 0; i < 400; i++) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 0) > 0) return;
            turn(10);
        }
    }
    // What the client got up to the server's close (empty: closed without an answer).
    std::string answer_of(int fd) {
        std::string out;
        char buf[4096];
        for (int i = 0; i < 400; i++) {
            turn_until_readable(fd);
            const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
        close(fd);
        return out;
    }
    int open_exchanges() const {
        int n = 0;
        for (const local_client &c : ep_.clients) n += c.fd >= 0;
        return n;
    }

    local_endpoint ep_{};
    sockaddr_in addr_{};
    int64_t now_ = 1000;
};

const std::string kGet = "GET /identity HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";

TEST_F(LocalSocket, AcceptsOneClientPerTurnAndAnswersEach) {
    turn();  // nothing waiting
    EXPECT_EQ(open_exchanges(), 0);
    int a = connect_client();
    int b = connect_client();
    send_text(a, kGet);
    send_text(b, kGet);
    turn(1000);
    EXPECT_EQ(open_exchanges(), 0);  // the first was answered in its accept's turn
    pollfd p{b, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0);  // the second waits for the next turn
    const std::string got = answer_of(a);
    EXPECT_EQ(got.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << got;
    EXPECT_NE(got.find("\r\n\r\n{\"deviceId\":\"dev-9\"}"), std::string::npos);
    EXPECT_EQ(answer_of(b).rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
}

TEST_F(LocalSocket, RequestSentInPiecesOverTurns) {
    int fd = connect_client();
    send_text(fd, "GET /identity HTTP/1.0\r\n");
    for (int i = 0; i < 5; i++) turn(10);
    EXPECT_EQ(open_exchanges(), 1);  // waiting for the rest, not answered
    send_text(fd, "\r\n");
    EXPECT_EQ(answer_of(fd).rfind("HTTP/1.0 200 OK", 0), 0u);
    EXPECT_EQ(open_exchanges(), 0);
}

// Idle clients hold slots, never the loop: a client behind them is answered at once, and they
// are dropped unanswered once their own deadline passes.
TEST_F(LocalSocket, IdleClientsDoNotDelayOthers) {
    std::vector<int> idle;
    for (int i = 0; i < 16; i++) {
        idle.push_back(connect_client());
        if (i % 2) send_text(idle.back(), "GET /identity HTTP/1.0\r\n");  // an unfinished head
        turn(1000);
    }
    EXPECT_EQ(open_exchanges(), 16);
    int late = connect_client();
    send_text(late, kGet);
    EXPECT_EQ(answer_of(late).rfind("HTTP/1.0 200 OK", 0), 0u);
    EXPECT_EQ(open_exchanges(), 16);

    now_ += LOCAL_ENDPOINT_BUDGET_MS - 1;
    turn();
    EXPECT_EQ(open_exchanges(), 16);
    now_ += 1;
    turn();
    EXPECT_EQ(open_exchanges(), 0);
    for (int fd : idle) EXPECT_EQ(answer_of(fd), "");
}

TEST_F(LocalSocket, FullTableLeavesClientsInTheBacklog) {
    std::vector<int> idle;
    for (int i = 0; i < LOCAL_CLIENTS_MAX; i++) {
        idle.push_back(connect_client());
        turn(1000);
    }
    pollfd fds[LOCAL_POLL_FDS_MAX];
    const size_t n = local_endpoint_poll_fds(&ep_, fds);
    EXPECT_EQ(n, static_cast<size_t>(LOCAL_CLIENTS_MAX));
    for (size_t i = 0; i < n; i++) EXPECT_NE(fds[i].fd, ep_.listener);
    int waiting = connect_client();
    send_text(waiting, kGet);
    turn(10);
    pollfd p{waiting, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0);
    now_ += LOCAL_ENDPOINT_BUDGET_MS;  // the idle ones' deadlines free the table
    EXPECT_EQ(answer_of(waiting).rfind("HTTP/1.0 200 OK", 0), 0u);
    for (int fd : idle) close(fd);
}

TEST_F(LocalSocket, OversizedOrVanishedClientGetsNothing) {
    int big = connect_client();
    send_text(big, "GET /identity HTTP/1.0\r\nX: " + std::string(3000, 'a') + "\r\n\r\n");
    EXPECT_EQ(answer_of(big), "");

    int silent = connect_client();
    close(silent);  // hangs up before sending anything
    turn(1000);     // accepted as soon as it is there
    for (int i = 0; i < 100 && open_exchanges() > 0; i++) turn(10);
    EXPECT_EQ(open_exchanges(), 0);
}

}  // namespace

namespace {

TEST(LocalEndpoint, OpensOnTheConfiguredPort) {
    setenv("BRIDGE_LOCAL_PORT", "0", 1);  // any free port
    int a = local_endpoint_open();
    int b = local_endpoint_open();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    getsockname(a, reinterpret_cast<sockaddr *>(&addr), &len);
    EXPECT_EQ(addr.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    EXPECT_NE(fcntl(a, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(fcntl(a, F_GETFD) & FD_CLOEXEC, 0);
    // A port another agent holds cannot be opened twice.
    setenv("BRIDGE_LOCAL_PORT", std::to_string(ntohs(addr.sin_port)).c_str(), 1);
    EXPECT_EQ(local_endpoint_open(), -1);
    close(a);
    close(b);
    unsetenv("BRIDGE_LOCAL_PORT");
}

}  // namespace
