#include "bridge/jobs/preview.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/base/base64.h"
#include "bridge/base/json.h"
#include "bridge/base/net.h"
#include "tests/unit/bridge/http_fixture.h"
#include "tests/unit/bridge/jobs/job_harness.h"

namespace {

int capture(void *ctx, const void *bytes, size_t len) {
    static_cast<std::vector<std::string> *>(ctx)->emplace_back(static_cast<const char *>(bytes),
                                                               len);
    return 0;
}

std::vector<std::string> fetch(const std::string &payload) {
    std::vector<std::string> chunks;
    preview_fetch(payload.data(), payload.size(), capture, &chunks);
    return chunks;
}

std::string build(const char *method, const char *path, const char *headers,
                  const std::string &body, long *rc) {
    char *out = nullptr;
    *rc = preview_build_request(method, std::strlen(method), path, std::strlen(path), 8080, headers,
                                headers ? std::strlen(headers) : 0,
                                reinterpret_cast<const uint8_t *>(body.data()), body.size(), &out);
    std::string s = *rc > 0 ? std::string(out, static_cast<size_t>(*rc)) : "";
    std::free(out);
    return s;
}

std::string str(const std::string &chunk, const char *key) {
    json_span payload;
    json_get_object(chunk.data(), chunk.size(), "payload", &payload);
    char buf[70000];
    size_t n = 0;
    if (!json_get_string(payload.ptr, payload.len, key, buf, sizeof buf, &n)) return "<absent>";
    return std::string(buf, n);
}

long num(const std::string &chunk, const char *key) {
    json_span payload;
    json_get_object(chunk.data(), chunk.size(), "payload", &payload);
    json_type t;
    json_span v;
    if (!json_find_key(payload.ptr, payload.len, key, &t, &v)) return -999;
    if (t == JSON_TRUE) return 1;
    if (t == JSON_FALSE) return 0;
    return std::strtol(std::string(v.ptr, v.len).c_str(), nullptr, 10);
}

std::string body_of(const std::vector<std::string> &chunks) {
    std::string body;
    for (size_t i = 1; i < chunks.size(); i++) {
        const std::string b64 = str(chunks[i], "bodyB64");
        std::string out(b64.size(), '\0');
        out.resize(b64_decode(b64.data(), b64.size(), reinterpret_cast<uint8_t *>(out.data()),
                              out.size()));
        body += out;
    }
    return body;
}

std::string request(int port, const std::string &path, const std::string &extra = "") {
    return "{\"requestId\":\"r-1\",\"port\":" + std::to_string(port) +
           ",\"method\":\"GET\",\"path\":\"" + path + "\"" + extra + "}";
}

// A port that nothing listens on.
int closed_port() {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

}  // namespace

TEST(PreviewRequest, BuildsHttp10WithTheHeadersItKeeps) {
    long rc = 0;
    EXPECT_EQ(build("GET", "/", nullptr, "", &rc),
              "GET / HTTP/1.0\r\nHost: 127.0.0.1:8080\r\nConnection: close\r\n\r\n");
    const std::string long_name(256, 'n');
    const std::string h =
        "{\"Host\":\"evil\",\"X-A\":\"1\",\"accept-encoding\":\"gzip\",\"N\":5,"
        "\"X-B\":\"v\\u00e9\\t\",\"" +
        long_name + "\":\"x\",\"TE\":\"trailers\",\"Cookie\":\"a=b\"}";
    EXPECT_EQ(build("POST", "/p?q=1", h.c_str(), "body!", &rc),
              "POST /p?q=1 HTTP/1.0\r\nHost: 127.0.0.1:8080\r\nConnection: close\r\n"
              "X-A: 1\r\nX-B: v\xc3\xa9\t\r\nCookie: a=b\r\nContent-Length: 5\r\n\r\nbody!");
    // Members after a malformed one are ignored.
    EXPECT_EQ(build("GET", "/", "{\"X-A\":\"1\",\"X-B\":nope,\"X-C\":\"3\"}", "", &rc),
              "GET / HTTP/1.0\r\nHost: 127.0.0.1:8080\r\nConnection: close\r\nX-A: 1\r\n\r\n");
}

TEST(PreviewRequest, ControlBytesMakeTheWholeRequestMalformed) {
    for (const char *h : {"{\"X\":\"a\\nb\"}", "{\"X\":\"a\\rb\"}", "{\"X\":\"a\\u007fb\"}",
                          "{\"X\":\"a\\u0000b\"}", "{\"X Y\":\"v\"}", "{\"X:\":\"\\u0001\"}"}) {
        long rc = 0;
        build("GET", "/", h, "", &rc);
        EXPECT_EQ(rc, -2) << h;
    }
}

TEST(PreviewResponse, StatusLinesAndTerminator) {
    struct row {
        std::string response;
        const char *error;  // nullptr: parses
        int status;
    } rows[] = {
        {"HTTP/1.1 204 No Content\r\n\r\n", nullptr, 204},
        {"HTTP/1.0 599 x\r\nA: b\r\n\r\nbody", nullptr, 599},
        {"HTTP/1.1 99 Low\r\n\r\n", "preview: malformed status line from local server", 0},
        {"HTTP/1.1 600 High\r\n\r\n", "preview: malformed status line from local server", 0},
        {"HTTP/1.1 200 " + std::string(51, 'x') + "\r\n\r\n",
         "preview: malformed status line from local server", 0},
        {"HTTP/1.1 200 " + std::string(50, 'x') + "\r\n\r\n", nullptr, 200},  // 63 bytes
        {"SPDY 200\r\n\r\n", "preview: malformed status line from local server", 0},
        {"HTTP/1.1 200 OK\r\nA: b\r\n",
         "preview: malformed response from local server (no header terminator)", 0},
    };
    for (const row &r : rows) {
        preview_response out;
        const char *error = nullptr;
        const int rc = preview_parse_response(reinterpret_cast<const uint8_t *>(r.response.data()),
                                              r.response.size(), &out, &error);
        if (r.error == nullptr) {
            EXPECT_EQ(rc, 0) << r.response;
            EXPECT_EQ(out.status, r.status);
        } else {
            EXPECT_EQ(rc, -1) << r.response;
            EXPECT_STREQ(error, r.error);
        }
    }
}

TEST(PreviewResponse, ContentLengthIsFoundInAnyCaseAndSaturates) {
    struct row {
        const char *header;
        int found;
        size_t value;
    } rows[] = {
        {"HTTP/1.1 200 OK\r\ncontent-LENGTH:   42\r\n\r\n", 1, 42},
        {"HTTP/1.1 200 OK\r\nContent-Length : 42\r\n\r\n", 0, 0},
        {"HTTP/1.1 200 OK\r\nX-Content-Length: 42\r\n\r\n", 0, 0},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999999\r\n\r\n", 1, SIZE_MAX},
        {"Content-Length: 7\r\nHTTP\r\n\r\n", 0, 0},  // the status line is not a header
    };
    for (const row &r : rows) {
        size_t v = 0;
        EXPECT_EQ(preview_content_length(r.header, std::strlen(r.header), &v), r.found) << r.header;
        if (r.found) {
            EXPECT_EQ(v, r.value) << r.header;
        }
    }
}

TEST(PreviewResponse, HeadAndBodyChunks) {
    std::string resp =
        "HTTP/1.1 201 Created\r\nContent-Type: text/html\r\nSet-Cookie: a=1\r\n"
        "x-dup: 1\r\nConnection: keep-alive\r\nset-cookie: b=2; Path=/\r\nx-dup:\t 2 \r\n"
        "Transfer-Encoding: chunked\r\nno colon line\r\nContent-Length: 70000\r\n\r\n";
    resp += std::string(70000, 'q');
    preview_response r;
    const char *error = nullptr;
    ASSERT_EQ(preview_parse_response(reinterpret_cast<const uint8_t *>(resp.data()), resp.size(),
                                     &r, &error),
              0);
    std::vector<std::string> chunks;
    ASSERT_EQ(preview_emit_response("id\"1", 4, &r, capture, &chunks), 0);
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[0],
              "{\"type\":\"preview:http_response_chunk\",\"payload\":{\"requestId\":\"id\\\"1\","
              "\"seq\":0,\"status\":201,\"headers\":{\"Content-Type\":\"text/html\",\"x-dup\":"
              "\"1\",\"x-dup\":\"2 \"},\"setCookie\":[\"a=1\",\"b=2; Path=/\"],\"done\":false}}");
    const size_t sizes[] = {32768, 32768, 4464};
    for (int i = 1; i <= 3; i++) {
        EXPECT_EQ(num(chunks[i], "seq"), i);
        EXPECT_EQ(num(chunks[i], "done"), i == 3 ? 1 : 0);
        EXPECT_EQ(str(chunks[i], "bodyB64").size(), (sizes[i - 1] + 2) / 3 * 4);
    }
    EXPECT_EQ(body_of(chunks), std::string(70000, 'q'));

    const std::string empty = "HTTP/1.1 204 No Content\r\nServer: t\r\n\r\n";
    ASSERT_EQ(preview_parse_response(reinterpret_cast<const uint8_t *>(empty.data()), empty.size(),
                                     &r, &error),
              0);
    chunks.clear();
    ASSERT_EQ(preview_emit_response("x", 1, &r, capture, &chunks), 0);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0],
              "{\"type\":\"preview:http_response_chunk\",\"payload\":{\"requestId\":\"x\",\"seq\":"
              "0,\"status\":204,\"headers\":{\"Server\":\"t\"},\"done\":true}}");
}

TEST(PreviewResponse, OversizedHeadIsAnOverflowError) {
    std::string resp = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 4000; i++) resp += "X-" + std::to_string(i) + ": \x01\x01\x01\x01\r\n";
    resp += "\r\n";
    preview_response r;
    const char *error = nullptr;
    ASSERT_EQ(preview_parse_response(reinterpret_cast<const uint8_t *>(resp.data()), resp.size(),
                                     &r, &error),
              0);
    std::vector<std::string> chunks;
    EXPECT_EQ(preview_emit_response("x", 1, &r, capture, &chunks), -1);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(str(chunks[0], "error"), "preview: response frame overflow");
}

TEST(PreviewPorts, RegistrationRenewalOverwriteAndExpiry) {
    std::memset(preview_ports, 0, sizeof preview_ports);
    char err[128];
    const std::string req = "{\"port\":3000}";
    preview_ports_add_at(3000, 1000);
    preview_ports_add_at(3000, 5000);
    int entries = 0;
    for (const auto &p : preview_ports) entries += p.port == 3000;
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(preview_ports_check_at(req.data(), req.size(), err, sizeof err, 5000 + 86399999), 0);
    EXPECT_EQ(preview_ports_check_at(req.data(), req.size(), err, sizeof err, 5000 + 86400000), -1);
    EXPECT_STREQ(err, "Port 3000 is not registered for preview on this device");
    for (const char *bad : {"{\"port\":0}", "{\"port\":65536}", "{\"port\":\"80\"}", "{}"}) {
        EXPECT_EQ(preview_ports_check_at(bad, std::strlen(bad), err, sizeof err, 0), -1);
        EXPECT_STREQ(err, "preview: invalid port");
    }
    // 32 live registrations: the 33rd takes entry 0; an expired entry is reused first.
    std::memset(preview_ports, 0, sizeof preview_ports);
    for (int i = 0; i < PREVIEW_PORTS_MAX; i++) preview_ports_add_at(4000 + i, 10);
    preview_ports_add_at(5000, 20);
    EXPECT_EQ(preview_ports[0].port, 5000);
    EXPECT_EQ(preview_ports[1].port, 4001);
    preview_ports[7].expires_ms = 15;
    preview_ports_add_at(6000, 20);
    EXPECT_EQ(preview_ports[7].port, 6000);
    std::memset(preview_ports, 0, sizeof preview_ports);
}

TEST(PreviewFetch, ValidationOrderAndTexts) {
    const int port = closed_port();
    const std::string p = std::to_string(port);
    const std::string nothing = "Nothing is listening on 127.0.0.1:" + p;
    struct row {
        std::string payload;
        std::string error;  // "" : nothing emitted at all
    } rows[] = {
        {"{\"requestId\":\"" + std::string(65, 'a') + "\",\"port\":" + p + "}", ""},
        {"{\"requestId\":\"a b\",\"port\":" + p + "}", ""},
        {"{\"requestId\":\"\",\"port\":" + p + "}", ""},
        {"{\"port\":" + p + "}", ""},
        {"{\"requestId\":\"" + std::string(64, 'a') + "\",\"port\":0}", "preview: invalid port"},
        {"{\"requestId\":\"r\",\"port\":" + p + ",\"method\":\"" + std::string(17, 'M') +
             "\",\"path\":\"/\"}",
         "preview: invalid method"},
        {"{\"requestId\":\"r\",\"port\":" + p + ",\"method\":\"" + std::string(16, 'M') +
             "\",\"path\":\"/\"}",
         nothing},
        {"{\"requestId\":\"r\",\"port\":" + p + ",\"method\":\"GET\",\"path\":\"x\"}",
         "preview: invalid path"},
        {"{\"requestId\":\"r\",\"port\":" + p + ",\"method\":\"GET\",\"path\":\"/a b\"}",
         "preview: invalid path"},
        {"{\"requestId\":\"r\",\"port\":" + p +
             ",\"method\":\"GET\",\"path\":\"/\",\"bodyB64\":\"!!!!\"}",
         "preview: invalid request bodyB64"},
        {"{\"requestId\":\"r\",\"port\":" + p +
             ",\"method\":\"GET\",\"path\":\"/\",\"bodyB64\":\"QUJD\",\"headers\":[1]}",
         nothing},
    };
    for (const row &r : rows) {
        const auto chunks = fetch(r.payload);
        if (r.error.empty()) {
            EXPECT_TRUE(chunks.empty()) << r.payload;
            continue;
        }
        ASSERT_EQ(chunks.size(), 1u) << r.payload;
        EXPECT_EQ(str(chunks[0], "error"), r.error) << r.payload;
        EXPECT_EQ(num(chunks[0], "seq"), 0);
        EXPECT_EQ(num(chunks[0], "done"), 1);
    }
}

TEST(PreviewFetch, RelaysToALocalServer) {
    http_fixture server;
    const auto echo =
        fetch("{\"requestId\":\"r-1\",\"port\":" + std::to_string(server.port) +
              ",\"method\":\"PUT\",\"path\":\"/echo\",\"headers\":{\"Host\":\"x\",\"X-T\":\"1\"},"
              "\"bodyB64\":\"aGVsbG8=\"}");
    ASSERT_GE(echo.size(), 2u);
    EXPECT_EQ(num(echo[0], "status"), 200);
    EXPECT_EQ(body_of(echo),
              "PUT /echo HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(server.port) +
                  "\r\nConnection: close\r\nX-T: 1\r\nContent-Length: 5\r\n\r\nhello");

    const auto malformed = fetch(request(server.port, "/", ",\"headers\":{\"X\":\"a\\nb\"}"));
    ASSERT_EQ(malformed.size(), 1u);
    EXPECT_EQ(str(malformed[0], "error"), "preview: malformed request headers");

    const auto big = fetch(request(server.port, "/big/3000000"));
    EXPECT_EQ(big.size(), 1u + (3000000 + 32767) / 32768);
    EXPECT_EQ(body_of(big).size(), 3000000u);

    const auto too_big = fetch(request(server.port, "/big/3700000"));
    ASSERT_EQ(too_big.size(), 1u);
    EXPECT_EQ(str(too_big[0], "error"), "Response too large for preview relay");
}

TEST(PreviewFetch, ServerThatNeverClosesTimesOut) {
    http_fixture server;
    const int64_t start = now_ms();
    const auto chunks = fetch(request(server.port, "/hang"));
    const int64_t took = now_ms() - start;
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(str(chunks[0], "error"), "preview: local server read failed or timed out");
    EXPECT_GE(took, 19900);
    EXPECT_LT(took, 40000);
}

TEST(PreviewJobs, EightConcurrentFetchesInWorkersAndANinthRefused) {
    http_fixture server;
    job_harness h;
    for (int i = 0; i < JOBS_MAX; i++) {
        ASSERT_EQ(h.start(JOB_KIND_PREVIEW, request(server.port, "/slow"), JOB_TIMEOUT_PREVIEW_MS),
                  i);
    }
    EXPECT_EQ(jobs_count_kind(h.slots, JOB_KIND_PREVIEW), 8);
    EXPECT_EQ(h.start(JOB_KIND_PREVIEW, request(server.port, "/slow"), JOB_TIMEOUT_PREVIEW_MS), -1);
    const int64_t start = now_ms();
    ASSERT_TRUE(h.run(10000));
    EXPECT_LT(now_ms() - start, 6000) << "the eight ran side by side (one after the other: 8 s)";
    for (const job_record &r : h.records) {
        EXPECT_EQ(r.ok, 1);
        ASSERT_EQ(r.frames.size(), 2u);
        EXPECT_EQ(num(r.frames[0], "status"), 200);
        EXPECT_EQ(body_of(r.frames), "ok");
    }
}

TEST(PreviewPorts, ProbeListener) {
    http_fixture server;
    char err[128] = "";
    EXPECT_EQ(preview_probe_listener(server.port, err, sizeof err), 0);
    EXPECT_EQ(preview_probe_listener(closed_port(), err, sizeof err), -1);
    EXPECT_NE(err[0], '\0');
}
