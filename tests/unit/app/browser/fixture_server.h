// A loopback HTTP server for the browser's GUI tests: fixture pages by path, one thread, every
// connection answered and closed.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace quellmoth::browser::testing {

class FixtureServer {
  public:
    // port 0 picks a free one.
    explicit FixtureServer(int port = 0);
    ~FixtureServer();
    int port() const { return port_; }
    std::string url(const std::string &path) const;

  private:
    void serve();
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace quellmoth::browser::testing
