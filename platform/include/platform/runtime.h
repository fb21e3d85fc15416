#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace quellmoth::platform {

// The asynchronous task runtime: a fixed set of worker threads for commands that must not hold
// the UI thread, and a blocking pool for work that waits on processes, pipes or files.
class TaskRuntime {
  public:
    explicit TaskRuntime(unsigned workers = 4, unsigned max_blocking = 32);
    ~TaskRuntime();  // stops accepting work, finishes what was queued, joins every thread
    TaskRuntime(const TaskRuntime &) = delete;
    TaskRuntime &operator=(const TaskRuntime &) = delete;

    // Both return false (and drop the task) once shutdown has begun.
    bool spawn(std::function<void()> task);
    bool spawn_blocking(std::function<void()> task);

    void shutdown();

  private:
    struct Pool {
        std::mutex mu;
        std::condition_variable cv;
        std::deque<std::function<void()>> queue;
        std::vector<std::thread> threads;
        unsigned idle = 0;
        unsigned max = 0;
        bool stopping = false;
    };
    static void worker_loop(Pool &pool);
    bool push(Pool &pool, std::function<void()> task, bool grow);
    static void stop(Pool &pool);
    Pool workers_;
    Pool blocking_;
};

// A one-shot reply channel. The sender side may be copied into a closure posted elsewhere; if
// every copy is destroyed without sending, the receiver learns that the work was dropped.
enum class OneShotError { TimedOut, Dropped };

template <class T>
class OneShot {
    struct Shared {
        std::mutex mu;
        std::condition_variable cv;
        std::optional<T> value;
        bool dropped = false;
    };

  public:
    class Sender {
      public:
        explicit Sender(std::shared_ptr<Shared> s)
            : guard_(std::make_shared<Guard>(std::move(s))) {}
        // The first send wins; later ones are ignored.
        void send(T value) const {
            auto &s = *guard_->shared;
            {
                std::lock_guard lock(s.mu);
                if (s.value || guard_->sent) return;
                s.value = std::move(value);
                guard_->sent = true;
            }
            s.cv.notify_all();
        }

      private:
        struct Guard {
            explicit Guard(std::shared_ptr<Shared> s) : shared(std::move(s)) {}
            ~Guard() {
                {
                    std::lock_guard lock(shared->mu);
                    if (!sent) shared->dropped = true;
                }
                shared->cv.notify_all();
            }
            std::shared_ptr<Shared> shared;
            bool sent = false;
        };
        std::shared_ptr<Guard> guard_;
    };

    class Receiver {
      public:
        explicit Receiver(std::shared_ptr<Shared> s) : shared_(std::move(s)) {}
        // Waits for the value; TimedOut after `timeout`, Dropped when no sender is left.
        std::variant<T, OneShotError> wait_for(std::chrono::milliseconds timeout) {
            std::unique_lock lock(shared_->mu);
            const bool ready = shared_->cv.wait_for(
                lock, timeout, [&] { return shared_->value.has_value() || shared_->dropped; });
            if (shared_->value) return std::move(*shared_->value);
            return ready ? OneShotError::Dropped : OneShotError::TimedOut;
        }

      private:
        std::shared_ptr<Shared> shared_;
    };

    static std::pair<Sender, Receiver> make() {
        auto s = std::make_shared<Shared>();
        return {Sender(s), Receiver(s)};
    }
};

}  // namespace quellmoth::platform
