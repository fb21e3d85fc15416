#include "browser/frame.h"

#include <atomic>
#include <cassert>
#include <memory>

namespace quellmoth::browser {

namespace {

BrowserHost *installed_host = nullptr;
WebViewLayer *installed_layer = nullptr;

// The sending end of a command's reply: a task released without running answers for itself.
class FrameReply {
  public:
    explicit FrameReply(std::function<void(Status)> done) : done_(std::move(done)) {}
    ~FrameReply() { send(Status::err(kTaskDropped)); }
    void send(Status result) {
        if (sent_.exchange(true)) return;
        auto done = std::move(done_);
        done(std::move(result));
    }

  private:
    std::atomic<bool> sent_{false};
    std::function<void(Status)> done_;
};

}  // namespace

void browser_install(BrowserHost *h, WebViewLayer *l) {
    installed_host = h;
    installed_layer = l;
}

BrowserHost &host() {
    assert(installed_host);
    return *installed_host;
}

WebViewLayer &layer() {
    assert(installed_layer);
    return *installed_layer;
}

void run_on_main(std::function<Status()> op, std::function<void(Status)> done) {
    auto reply = std::make_shared<FrameReply>(std::move(done));
    const bool posted = host().post_to_ui([reply, op = std::move(op)]() mutable {
        Status result = op();
        op = nullptr;  // the operation's arguments go before the answer is sent
        reply->send(std::move(result));
    });
    if (!posted) reply->send(Status::err(kPostRefused));
}

}  // namespace quellmoth::browser
