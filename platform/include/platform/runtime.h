#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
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

}  // namespace quellmoth::platform
