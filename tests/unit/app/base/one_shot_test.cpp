// The one-shot reply channel's callback wait.
#include "base/one_shot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace quellmoth {
namespace {

using namespace std::chrono_literals;

TEST(OneShot, AnswerMeetingTheDeadlineWins) {
    // The deadline's clean-up finds the answer already sent: it is delivered, not the time-out.
    auto [sender, receiver] = one_shot<int>();
    auto shared = std::make_shared<Sender<int>>(std::move(sender));
    std::mutex mu;
    std::condition_variable cv;
    std::optional<Received<int>> got;
    receiver.wait(
        10ms, [shared] { shared->send(7); },
        [&](Received<int> r) {
            std::lock_guard<std::mutex> lock(mu);
            got = r;
            cv.notify_all();
        });
    std::unique_lock<std::mutex> lock(mu);
    cv.wait_for(lock, 2s, [&] { return got.has_value(); });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->end, End::value);
    EXPECT_EQ(*got->value, 7);
}

TEST(OneShot, ValueBeforeWaitAndDroppedReceiver) {
    auto [s1, r1] = one_shot<int>();
    s1.send(1);
    std::optional<Received<int>> got;
    r1.wait(1s, nullptr, [&](Received<int> r) { got = r; });
    ASSERT_TRUE(got);  // delivered at once, on this thread
    EXPECT_EQ(*got->value, 1);
    auto [s2, r2] = one_shot<int>();
    { Receiver<int> gone = std::move(r2); }
    s2.send(2);  // nobody waits: dropped without a word
}

}  // namespace
}  // namespace quellmoth
