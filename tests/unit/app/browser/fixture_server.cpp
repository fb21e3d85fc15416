#include "fixture_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace quellmoth::browser::testing {

namespace {

struct Reply {
    std::string type = "text/html; charset=utf-8";
    std::string headers;
    std::string body;
};

std::string page(const std::string &title, const std::string &body) {
    return "<!doctype html><html><head><title>" + title + "</title></head><body>" + body +
           "</body></html>";
}

Reply route(const std::string &path) {
    Reply r;
    if (path.rfind("/csp", 0) == 0) {
        r.headers = "Content-Security-Policy: default-src 'none'; script-src 'none'\r\n";
        r.body = page("csp", "<p>no scripts here</p>");
    } else if (path.rfind("/download/", 0) == 0) {
        r.type = "application/octet-stream";
        r.headers = "Content-Disposition: attachment; filename=\"" + path.substr(10) + "\"\r\n";
        r.body = "payload of " + path;
    } else if (path.rfind("/links", 0) == 0) {
        r.body = page("links",
                      "<a id=mail href='mailto:Someone@Example.com?subject=Hi'>mail</a>"
                      "<a id=next href='/page/next'>next</a>"
                      "<a id=file href='file:///etc/hostname'>file</a>"
                      "<iframe src='/page/inner'></iframe>");
    } else if (path.rfind("/bands", 0) == 0) {
        // 2000 pixels high: red at the top, blue at the bottom.
        r.headers = "X-Fixture: bands\r\n";
        r.body =
            "<!doctype html><html><head><title>bands</title></head><body style='margin:0'>"
            "<div style='height:100px;background:#f00'></div><div style='height:1800px'></div>"
            "<div style='height:100px;background:#00f'></div></body></html>";
    } else if (path.rfind("/untitled", 0) == 0) {
        r.body = "<!doctype html><html><body><p>no title</p></body></html>";
    } else if (path.rfind("/color", 0) == 0) {
        r.body =
            "<!doctype html><html><head><title>color</title></head>"
            "<body style='margin:0;background:#3060c0'></body></html>";
    } else {
        r.body = page(path, "<p>" + path + "</p>");
    }
    return r;
}

}  // namespace

FixtureServer::FixtureServer(int port) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    listen(listener_, 64);
    socklen_t len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr *>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

FixtureServer::~FixtureServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
}

std::string FixtureServer::url(const std::string &path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void FixtureServer::serve() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd q{fd, POLLIN, 0};
            if (poll(&q, 1, 2000) <= 0) break;
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        const size_t sp1 = request.find(' ');
        const size_t sp2 = request.find(' ', sp1 + 1);
        const std::string path = sp1 == std::string::npos || sp2 == std::string::npos
                                     ? "/"
                                     : request.substr(sp1 + 1, sp2 - sp1 - 1);
        Reply r = route(path);
        std::string out = "HTTP/1.1 200 OK\r\nContent-Type: " + r.type +
                          "\r\nContent-Length: " + std::to_string(r.body.size()) +
                          "\r\nCache-Control: no-store\r\nConnection: close\r\n" + r.headers +
                          "\r\n" + r.body;
        size_t sent = 0;
        while (sent < out.size()) {
            ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        close(fd);
    }
}

}  // namespace quellmoth::browser::testing
