// The local discovery endpoint: which origins may read it, what each request gets, and the
// exchange over real loopback sockets, slow and oversized clients included.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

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

class LocalSocket : public testing::Test {
  protected:
    void SetUp() override {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        ASSERT_EQ(listen(listener_, 8), 0);
        socklen_t len = sizeof addr_;
        getsockname(listener_, reinterpret_cast<sockaddr *>(&addr_), &len);
    }
    void TearDown() override { close(listener_); }

    int connect_client() {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&addr_), sizeof addr_), 0);
        return fd;
    }
    static std::string read_all(int fd) {
        std::string out;
        char buf[4096];
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, 2000) > 0) {
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }
    // Milliseconds that one serve call took.
    long serve() {
        auto start = std::chrono::steady_clock::now();
        local_endpoint_serve(listener_, "dev-9");
        return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count());
    }

    int listener_ = -1;
    sockaddr_in addr_{};
};

TEST_F(LocalSocket, AnswersOneRequestPerCall) {
    EXPECT_LT(serve(), 50);  // nothing waiting: returns at once
    int a = connect_client();
    int b = connect_client();
    std::string req = "GET /identity HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    send(a, req.data(), req.size(), 0);
    send(b, req.data(), req.size(), 0);
    serve();
    std::string got = read_all(a);
    EXPECT_EQ(got.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << got;
    EXPECT_NE(got.find("\r\n\r\n{\"deviceId\":\"dev-9\"}"), std::string::npos);
    pollfd p{b, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0);  // the second waits for the next turn
    serve();
    EXPECT_EQ(read_all(b).rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
    close(a);
    close(b);
}

TEST_F(LocalSocket, RequestSentInPieces) {
    int fd = connect_client();
    send(fd, "GET /identity HTTP/1.0\r\n", 24, 0);
    std::thread late([fd] {
        usleep(50 * 1000);
        send(fd, "\r\n", 2, 0);
    });
    serve();
    late.join();
    EXPECT_EQ(read_all(fd).rfind("HTTP/1.0 200 OK", 0), 0u);
    close(fd);
}

TEST_F(LocalSocket, SlowOrOversizedClientGetsNothing) {
    int slow = connect_client();
    send(slow, "GET /identity HTTP/1.0\r\n", 24, 0);
    long took = serve();
    EXPECT_GE(took, LOCAL_ENDPOINT_BUDGET_MS - 20);
    EXPECT_EQ(read_all(slow), "");  // closed without an answer
    close(slow);

    int big = connect_client();
    std::string req = "GET /identity HTTP/1.0\r\nX: " + std::string(3000, 'a') + "\r\n\r\n";
    send(big, req.data(), req.size(), MSG_NOSIGNAL);
    serve();
    EXPECT_EQ(read_all(big), "");
    close(big);

    int silent = connect_client();
    close(silent);  // hangs up before sending anything
    EXPECT_LT(serve(), 100);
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
