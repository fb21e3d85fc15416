// A one-shot reply channel: one value at most, from any thread, to one receiver that either
// blocks for it with a time limit or is called back with it, with a deadline, holding no thread.
//
// The sender may be copied into closures posted elsewhere; when every copy is gone without a
// value, the channel is closed and the receiver learns that the work was dropped. The first
// value sent wins; later ones are ignored.
#pragma once

#include "base/deadline_timer.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace quellmoth {

enum class End { value, closed, timed_out };

template <class T>
struct Received {
    End end;
    std::optional<T> value;
};

// A reply that carries nothing but its arrival.
struct Nothing {};

template <class T>
class OneShotState {
  public:
    using Deliver = std::function<void(Received<T>)>;

    // Returns the wake-up of a waiting callback, to run once the caller holds no lock.
    std::function<void()> send(T v) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (done_ || closed_ || value_) return [] {};
        value_ = std::move(v);
        ready_.notify_all();
        if (!waiting_ || expiring_) return [] {};
        return finish_locked();
    }

    void close() {
        std::function<void()> wake;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (done_ || value_) return;
            closed_ = true;
            ready_.notify_all();
            if (!waiting_ || expiring_) return;
            wake = finish_locked();
        }
        wake();
    }

    void drop_receiver() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!waiting_) done_ = true;
    }

    // May be called again after a time-out.
    Received<T> wait_for(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait_for(lock, limit, [this] { return value_.has_value() || closed_; });
        if (value_) {
            done_ = true;
            return {End::value, std::exchange(value_, std::nullopt)};
        }
        return {closed_ ? End::closed : End::timed_out, std::nullopt};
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
    std::condition_variable ready_;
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
    explicit Sender(std::shared_ptr<OneShotState<T>> s) : guard_(std::make_shared<Guard>(s)) {}

    // For callers that hold no lock: a waiting callback runs here.
    void send(T v) const { send_deferred(std::move(v))(); }

    // Stores the value and gives the wake-up to run once no lock is held.
    [[nodiscard]] std::function<void()> send_deferred(T v) const {
        if (!guard_) return [] {};
        return guard_->state->send(std::move(v));
    }

  private:
    // Closes the channel when the last copy of the sender goes.
    struct Guard {
        explicit Guard(std::shared_ptr<OneShotState<T>> s) : state(std::move(s)) {}
        ~Guard() { state->close(); }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        std::shared_ptr<OneShotState<T>> state;
    };
    std::shared_ptr<Guard> guard_;
};

template <class T>
class Receiver {
  public:
    explicit Receiver(std::shared_ptr<OneShotState<T>> s) : s_(std::move(s)) {}
    Receiver(Receiver &&) noexcept = default;
    Receiver &operator=(Receiver &&o) noexcept {
        if (this != &o) {
            if (s_) s_->drop_receiver();
            s_ = std::move(o.s_);
        }
        return *this;
    }
    ~Receiver() {
        if (s_) s_->drop_receiver();
    }

    // Blocks for at most limit: the value, the closure, or the time-out (after which it may be
    // called again).
    Received<T> wait_for(std::chrono::milliseconds limit) { return s_->wait_for(limit); }

    // Hands the receiver over to a callback: deliver runs exactly once, on whichever thread
    // ends the wait. on_expire runs on the timer thread at the deadline when nothing has
    // arrived yet. At the deadline the channel is looked at first: a value found there wins.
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

}  // namespace quellmoth
