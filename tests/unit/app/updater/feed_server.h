#pragma once
// A loopback HTTP server for the updater's tests. By path:
//   /feed.json     the text in `feed`
//   /file/NAME     the fixture NAME with its Content-Length
//   /chunked/NAME  the fixture without a length (chunked transfer)
//   /cut/NAME      the fixture's full Content-Length, then half the body and the connection closes
//   /made/NAME     a package the test made and handed to put()
// Every reply closes its connection.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

struct FeedServer {
    int listener = -1;
    int port = 0;
    std::mutex mu;
    std::string feed;
    std::map<std::string, std::string> made;
    std::thread acceptor;

    FeedServer() {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
        listen(listener, 16);
        socklen_t len = sizeof a;
        getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
        acceptor = std::thread([this] { serve(); });
    }
    ~FeedServer() {
        shutdown(listener, SHUT_RDWR);
        acceptor.join();
        close(listener);
    }

    std::string url(const std::string &path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    void set_feed(std::string text) {
        std::lock_guard lock(mu);
        feed = std::move(text);
    }

    void put(const std::string &name, std::string body) {
        std::lock_guard lock(mu);
        made[name] = std::move(body);
    }

    static std::string fixture(const std::string &name) {
        std::ifstream in(std::string(UPDATE_FIXTURES) + "/" + name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

  private:
    static bool exists(const std::string &name) {
        return std::ifstream(std::string(UPDATE_FIXTURES) + "/" + name).good();
    }
    static void send_all(int fd, const std::string &s) {
        for (size_t off = 0; off < s.size();) {
            const ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return;
            off += static_cast<size_t>(n);
        }
    }

    void serve() {
        while (true) {
            const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            handle(fd);
            close(fd);
        }
    }

    void handle(int fd) {
        std::string req;
        char buf[2048];
        while (req.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return;
            req.append(buf, static_cast<size_t>(n));
        }
        const size_t sp = req.find(' ');
        const std::string path = req.substr(sp + 1, req.find(' ', sp + 1) - sp - 1);
        const std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        auto starts = [&](const char *p) { return path.rfind(p, 0) == 0; };
        if (path == "/feed.json") {
            std::string body;
            {
                std::lock_guard lock(mu);
                body = feed;
            }
            send_all(fd, head + "Content-Type: application/json\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body);
        } else if (starts("/made/")) {
            std::string body;
            {
                std::lock_guard lock(mu);
                body = made[path.substr(6)];
            }
            send_all(fd,
                     head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        } else if (starts("/file/") && exists(path.substr(6))) {
            const std::string body = fixture(path.substr(6));
            send_all(fd,
                     head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        } else if (starts("/chunked/")) {
            const std::string body = fixture(path.substr(9));
            std::string out = head + "Transfer-Encoding: chunked\r\n\r\n";
            // Small pieces, so the download reports several chunks.
            for (size_t off = 0; off < body.size(); off += 64) {
                const std::string piece = body.substr(off, 64);
                std::ostringstream size;
                size << std::hex << piece.size();
                out += size.str() + "\r\n" + piece + "\r\n";
            }
            send_all(fd, out + "0\r\n\r\n");
        } else if (starts("/cut/")) {
            const std::string body = fixture(path.substr(5));
            send_all(fd, head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                             body.substr(0, body.size() / 2));
        } else {
            send_all(fd,
                     "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
        }
    }
};
