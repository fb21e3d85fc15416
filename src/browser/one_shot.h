// A one-shot channel whose receiver waits by callback, with a deadline, holding no thread.
//
// The sender stores at most one value; a sender dropped without a value closes the channel.
// The receiver's callback runs exactly once: with the value, with the closure, or at the
// deadline. At the deadline the channel is looked at first: a value found there wins.
#pragma once

#include "browser/deadline_timer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace quellmoth::browser {

enum class End { value, closed, timed_out };

template <class T>
struct Received {
    End end;
    std::optional<T> value;
};

template <class T>
class OneShotState {
  public:
    using Deliver = std::function<void(Received<T>)>;

    // Returns the wake-up to run once the caller holds no lock.
    std::function<void()> send(T v) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (done_ || closed_ || value_) return [] {};
        value_ = std::move(v);
        if (!waiting_ || expiring_) return [] {};
        return finish_locked();
    }

    void close() {
        std::function<void()> wake;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (done_ || value_) return;
            closed_ = true;
            if (!waiting_ || expiring_) return;
            wake = finish_locked();
        }
        wake();
    }

    void drop_receiver() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!waiting_) done_ = true;
    }

    static void wait(const std::shared_ptr<OneShotState> &self, std::chrono::milliseconds limit,
                     std::function<void()> on_expire, Deliver deliver) {
        std::function<void()> wake;
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->waiting_ = true;
            self->deliver_ = std::move(deliver);
            if (self->value_ || self->closed_) wake = self->finish_locked();
        }
        if (wake) {
            wake();
            return;
        }
        std::weak_ptr<OneShotState> weak = self;
        run_after(limit, [weak, on_expire = std::move(on_expire)] {
            if (auto s = weak.lock()) s->expire(on_expire);
        });
    }

  private:
    std::function<void()> finish_locked() {
        done_ = true;
        Received<T> r{value_ ? End::value : End::closed, std::move(value_)};
        Deliver d = std::move(deliver_);
        deliver_ = nullptr;
        return [d = std::move(d), r = std::move(r)]() mutable {
            if (d) d(std::move(r));
        };
    }

    void expire(const std::function<void()> &on_expire) {
        std::function<void()> wake;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (done_) return;
            if (value_ || closed_) {
                wake = finish_locked();
            } else {
                expiring_ = true;
            }
        }
        if (wake) {
            wake();
            return;
        }
        // Whatever on_expire does (taking the sender out of a table) cannot lose a value that
        // is sent meanwhile: it is still delivered below.
        if (on_expire) on_expire();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (value_) {
                wake = finish_locked();
            } else {
                done_ = true;
                Deliver d = std::move(deliver_);
                deliver_ = nullptr;
                wake = [d = std::move(d)] {
                    if (d) d(Received<T>{End::timed_out, std::nullopt});
                };
            }
        }
        wake();
    }

    std::mutex mutex_;
    std::optional<T> value_;
    bool closed_ = false;
    bool waiting_ = false;
    bool expiring_ = false;
    bool done_ = false;
    Deliver deliver_;
};

template <class T>
class Sender {
  public:
    Sender() = default;
    explicit Sender(std::shared_ptr<OneShotState<T>> s) : s_(std::move(s)) {}
    Sender(Sender &&) noexcept = default;
    Sender &operator=(Sender &&o) noexcept {
        if (this != &o) {
            reset();
            s_ = std::move(o.s_);
        }
        return *this;
    }
    ~Sender() { reset(); }

    // Stores the value and gives the wake-up to run once no lock is held.
    [[nodiscard]] std::function<void()> send(T v) {
        auto s = std::move(s_);
        if (!s) return [] {};
        return s->send(std::move(v));
    }
    // For callers that hold no lock.
    void send_now(T v) { send(std::move(v))(); }

  private:
    void reset() {
        if (auto s = std::move(s_)) s->close();
    }
    std::shared_ptr<OneShotState<T>> s_;
};

template <class T>
class Receiver {
  public:
    explicit Receiver(std::shared_ptr<OneShotState<T>> s) : s_(std::move(s)) {}
    Receiver(Receiver &&) noexcept = default;
    ~Receiver() {
        if (s_) s_->drop_receiver();
    }

    // deliver runs exactly once, on whichever thread ends the wait. on_expire runs on the timer
    // thread at the deadline when nothing has arrived yet.
    void wait(std::chrono::milliseconds limit, std::function<void()> on_expire,
              typename OneShotState<T>::Deliver deliver) {
        auto s = std::move(s_);
        OneShotState<T>::wait(s, limit, std::move(on_expire), std::move(deliver));
    }

  private:
    std::shared_ptr<OneShotState<T>> s_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> one_shot() {
    auto s = std::make_shared<OneShotState<T>>();
    return {Sender<T>(s), Receiver<T>(s)};
}

}  // namespace quellmoth::browser
