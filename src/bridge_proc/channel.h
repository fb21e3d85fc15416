#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace quellmoth::bridge_proc {

// A channel of messages without content, one sender and one receiver. The receiver only needs
// to know whether at least one message came, or whether the sender went away without one.
class Signal {
  public:
    enum class Wait { Message, Closed, TimedOut };

    void send() {
        {
            std::lock_guard lock(mu_);
            sent_ = true;
        }
        cv_.notify_all();
    }

    void close() {
        {
            std::lock_guard lock(mu_);
            closed_ = true;
        }
        cv_.notify_all();
    }

    Wait wait_for(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mu_);
        cv_.wait_for(lock, timeout, [this] { return sent_ || closed_; });
        if (sent_) return Wait::Message;
        return closed_ ? Wait::Closed : Wait::TimedOut;
    }

  private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool sent_ = false;
    bool closed_ = false;
};

// The sending end: dropping it closes the channel, which the receiver sees.
class SignalSender {
  public:
    explicit SignalSender(std::shared_ptr<Signal> signal) : signal_(std::move(signal)) {}
    SignalSender(SignalSender &&) noexcept = default;
    SignalSender &operator=(SignalSender &&other) noexcept {
        if (this != &other) {
            drop();
            signal_ = std::move(other.signal_);
        }
        return *this;
    }
    SignalSender(const SignalSender &) = delete;
    SignalSender &operator=(const SignalSender &) = delete;
    ~SignalSender() { drop(); }

    void send() const {
        if (signal_) signal_->send();
    }

  private:
    void drop() {
        if (signal_) signal_->close();
        signal_.reset();
    }
    std::shared_ptr<Signal> signal_;
};

}  // namespace quellmoth::bridge_proc
