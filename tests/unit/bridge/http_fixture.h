#pragma once
// A small HTTP server on 127.0.0.1 for the preview relay's tests. Each connection gets its
// own thread; the reply is chosen by the request's path:
//   /hang      a head without Content-Length, then nothing, and the connection stays open
//   /slow      the "ok" reply after 1 s
//   /echo      200 with the whole request (head and body) as its body
//   /big/N     200 with an N-byte body and Content-Length
//   anything   the canned reply set in `reply` (default a small 200)

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct http_fixture {
    int listener = -1;
    int port = 0;
    std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    std::atomic<bool> stop{false};
    std::thread acceptor;
    std::mutex lock;
    std::vector<std::thread> handlers;
    std::vector<int> open_sockets;

    http_fixture() {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
        listen(listener, 64);
        socklen_t len = sizeof a;
        getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
        acceptor = std::thread([this] { accept_loop(); });
    }

    ~http_fixture() {
        stop = true;
        shutdown(listener, SHUT_RDWR);
        acceptor.join();
        close(listener);
        {
            std::lock_guard<std::mutex> g(lock);
            for (int s : open_sockets) shutdown(s, SHUT_RDWR);
        }
        for (auto &t : handlers) t.join();
    }

    void accept_loop() {
        while (!stop) {
            const int c = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) return;
            std::lock_guard<std::mutex> g(lock);
            open_sockets.push_back(c);
            handlers.emplace_back([this, c] { serve(c); });
        }
    }

    static void send_all(int c, const std::string &s) {
        size_t at = 0;
        while (at < s.size()) {
            const ssize_t n = send(c, s.data() + at, s.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return;
            at += static_cast<size_t>(n);
        }
    }

    void serve(int c) {
        std::string req;
        char buf[65536];
        size_t need = std::string::npos;
        while (need == std::string::npos || req.size() < need) {
            const ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            req.append(buf, static_cast<size_t>(n));
            const size_t end = req.find("\r\n\r\n");
            if (end != std::string::npos && need == std::string::npos) {
                size_t body = 0;
                const size_t cl = req.find("Content-Length: ");
                if (cl != std::string::npos && cl < end) body = std::stoul(req.substr(cl + 16));
                need = end + 4 + body;
            }
        }
        const size_t sp = req.find(' ');
        const std::string path =
            sp == std::string::npos ? "" : req.substr(sp + 1, req.find(' ', sp + 1) - sp - 1);
        if (path == "/hang") {
            send_all(c, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\npartial");
            while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } else if (path == "/slow") {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            send_all(c, reply);
        } else if (path == "/echo") {
            send_all(c, "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(req.size()) +
                            "\r\n\r\n" + req);
        } else if (path.rfind("/big/", 0) == 0) {
            const size_t n = std::stoul(path.substr(5));
            std::string body(n, 'b');
            for (size_t i = 0; i < n; i++) body[i] = static_cast<char>('a' + i % 23);
            send_all(c,
                     "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(n) + "\r\n\r\n" + body);
        } else {
            send_all(c, reply);
        }
        std::lock_guard<std::mutex> g(lock);
        shutdown(c, SHUT_RDWR);
        close(c);
        for (auto &s : open_sockets) {
            if (s == c) s = -1;
        }
    }
};
