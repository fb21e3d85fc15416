#include "platform/updater/download.h"

#include <libsoup/soup.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace quellmoth::platform::updater {
namespace {

constexpr guint kTimeoutSeconds = 60;

struct Unref {
    void operator()(gpointer p) const { g_object_unref(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Unref>;

std::string take_error(GError *err) {
    std::string text = err != nullptr ? err->message : "unknown error";
    g_clear_error(&err);
    return text;
}

// Plain http would let anyone on the path announce a version; only the local machine may.
Status check_url(const std::string &url) {
    GError *err = nullptr;
    GUri *uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, &err);
    if (uri == nullptr) return Status::err("invalid update URL " + url + ": " + take_error(err));
    const std::string scheme = g_uri_get_scheme(uri);
    const std::string host = g_uri_get_host(uri) != nullptr ? g_uri_get_host(uri) : "";
    g_uri_unref(uri);
    if (scheme == "https") return {};
    if (scheme == "http" && (host == "127.0.0.1" || host == "localhost" || host == "::1"))
        return {};
    return Status::err("refusing update URL " + url + ": only https is allowed");
}

// One GET; the body stream and the announced length once the head is in.
struct Response {
    Owned<SoupSession> session;
    Owned<SoupMessage> message;
    Owned<GInputStream> body;
    std::optional<uint64_t> length;
};

Result<Response> open(const std::string &url) {
    using R = Result<Response>;
    if (Status s = check_url(url); !s) return R::err(s.error());
    Response r;
    r.session.reset(soup_session_new_with_options("timeout", kTimeoutSeconds, "idle-timeout",
                                                  kTimeoutSeconds, "user-agent",
                                                  "quellmoth-updater", nullptr));
    r.message.reset(soup_message_new("GET", url.c_str()));
    if (!r.message) return R::err("invalid update URL " + url);
    GError *err = nullptr;
    r.body.reset(soup_session_send(r.session.get(), r.message.get(), nullptr, &err));
    if (!r.body) return R::err("request to " + url + " failed: " + take_error(err));
    const guint status = soup_message_get_status(r.message.get());
    if (status != SOUP_STATUS_OK)
        return R::err("request to " + url + " failed with status " + std::to_string(status));
    SoupMessageHeaders *headers = soup_message_get_response_headers(r.message.get());
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH)
        r.length = static_cast<uint64_t>(soup_message_headers_get_content_length(headers));
    return r;
}

// Reads the body to its end, handing each piece to `sink`; checks the announced length.
Status read_body(Response &r, uint64_t limit,
                 const std::function<Status(const char *, size_t)> &sink) {
    if (r.length && *r.length > limit)
        return Status::err("the response is larger than " + std::to_string(limit) + " bytes");
    std::vector<char> buf(64 * 1024);
    uint64_t total = 0;
    while (true) {
        GError *err = nullptr;
        const gssize n = g_input_stream_read(r.body.get(), buf.data(), buf.size(), nullptr, &err);
        if (n < 0) return Status::err("download interrupted: " + take_error(err));
        if (n == 0) break;
        total += static_cast<uint64_t>(n);
        if (total > limit)
            return Status::err("the response is larger than " + std::to_string(limit) + " bytes");
        if (Status s = sink(buf.data(), static_cast<size_t>(n)); !s) return s;
    }
    if (r.length && total != *r.length) {
        return Status::err("download interrupted: received " + std::to_string(total) + " of " +
                           std::to_string(*r.length) + " bytes");
    }
    return {};
}

}  // namespace

Result<std::string> http_get_text(const std::string &url, uint64_t limit) {
    auto r = open(url);
    if (!r) return Result<std::string>::err(r.error());
    std::string text;
    const Status s = read_body(*r, limit, [&](const char *p, size_t n) {
        text.append(p, n);
        return Status();
    });
    if (!s) return Result<std::string>::err(s.error());
    return text;
}

Status http_download(const std::string &url, int fd, const DownloadEvents &events, uint64_t limit) {
    auto r = open(url);
    if (!r) return Status::err(r.error());
    if (events.started) events.started(r->length);
    return read_body(*r, limit, [&](const char *p, size_t n) {
        for (size_t off = 0; off < n;) {
            const ssize_t w = ::write(fd, p + off, n - off);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return Status::err("cannot write the download");
            off += static_cast<size_t>(w);
        }
        if (events.chunk) events.chunk(n);
        return Status();
    });
}

}  // namespace quellmoth::platform::updater
