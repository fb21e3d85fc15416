#include "platform/runtime.h"

namespace quellmoth::platform {

TaskRuntime::TaskRuntime(unsigned workers, unsigned max_blocking) {
    workers_.max = workers == 0 ? 1 : workers;
    blocking_.max = max_blocking == 0 ? 1 : max_blocking;
    for (unsigned i = 0; i < workers_.max; ++i) {
        workers_.threads.emplace_back([this] { worker_loop(workers_); });
    }
}

TaskRuntime::~TaskRuntime() {
    shutdown();
}

void TaskRuntime::worker_loop(Pool &pool) {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(pool.mu);
            ++pool.idle;
            pool.cv.wait(lock, [&] { return pool.stopping || !pool.queue.empty(); });
            --pool.idle;
            if (pool.queue.empty()) return;  // stopping and nothing left
            task = std::move(pool.queue.front());
            pool.queue.pop_front();
        }
        task();
    }
}

bool TaskRuntime::push(Pool &pool, std::function<void()> task, bool grow) {
    {
        std::lock_guard lock(pool.mu);
        if (pool.stopping) return false;
        pool.queue.push_back(std::move(task));
        // The blocking pool grows a thread whenever none is idle, up to its limit; beyond it
        // work waits in the queue.
        if (grow && pool.idle < pool.queue.size() && pool.threads.size() < pool.max) {
            pool.threads.emplace_back([&pool] { worker_loop(pool); });
        }
    }
    pool.cv.notify_one();
    return true;
}

bool TaskRuntime::spawn(std::function<void()> task) {
    return push(workers_, std::move(task), false);
}

bool TaskRuntime::spawn_blocking(std::function<void()> task) {
    return push(blocking_, std::move(task), true);
}

void TaskRuntime::stop(Pool &pool) {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(pool.mu);
        pool.stopping = true;
        threads.swap(pool.threads);
    }
    pool.cv.notify_all();
    for (auto &t : threads) {
        if (t.joinable()) t.join();
    }
}

void TaskRuntime::shutdown() {
    stop(workers_);
    stop(blocking_);
}

}  // namespace quellmoth::platform
