#include "base/deadline_timer.h"

#include <condition_variable>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace quellmoth {

namespace {

using Clock = std::chrono::steady_clock;

struct Entry {
    Clock::time_point at;
    uint64_t order;  // keeps equal deadlines in the order they were set
    std::function<void()> fn;
    bool operator>(const Entry &o) const { return at != o.at ? at > o.at : order > o.order; }
};

class DeadlineTimer {
  public:
    void add(std::chrono::milliseconds delay, std::function<void()> fn) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
        queue_.push(Entry{Clock::now() + delay, next_++, std::move(fn)});
        wake_.notify_one();
    }

    ~DeadlineTimer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            wake_.notify_one();
        }
        if (thread_.joinable()) thread_.join();
    }

  private:
    void loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
            if (queue_.empty()) {
                wake_.wait(lock);
                continue;
            }
            const Clock::time_point at = queue_.top().at;
            if (Clock::now() < at) {
                wake_.wait_until(lock, at);
                continue;
            }
            std::function<void()> fn = std::move(const_cast<Entry &>(queue_.top()).fn);
            queue_.pop();
            lock.unlock();
            fn();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue_;
    uint64_t next_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

DeadlineTimer &timer() {
    static DeadlineTimer instance;
    return instance;
}

}  // namespace

void run_after(std::chrono::milliseconds delay, std::function<void()> fn) {
    timer().add(delay, std::move(fn));
}

}  // namespace quellmoth
