#include "bridge/jobs/jobs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/base/child.h"
#include "tests/unit/bridge/jobs/job_harness.h"

namespace {

std::string frame(const std::string &bytes) {
    std::string out(4, '\0');
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; i++) out[i] = static_cast<char>(n >> (8 * i));
    return out + bytes;
}

struct collected {
    std::vector<std::string> frames;
    int refuse_at = -1;
};

int collect(void *ctx, job_slot *, const uint8_t *f, size_t len) {
    auto *c = static_cast<collected *>(ctx);
    if (c->refuse_at >= 0 && static_cast<int>(c->frames.size()) == c->refuse_at) return 1;
    c->frames.emplace_back(reinterpret_cast<const char *>(f), len);
    return 0;
}

// Feeds `stream` to a slot's buffer in pieces of the given sizes, parsing after each.
const char *feed(const std::string &stream, const std::vector<size_t> &cuts, collected *c,
                 job_slot *slot) {
    std::memset(slot, 0, sizeof *slot);
    slot->rx_cap = JOB_FRAME_MAX + 4;
    slot->rx_buf = static_cast<uint8_t *>(std::malloc(slot->rx_cap));
    const char *error = nullptr;
    size_t at = 0;
    for (size_t i = 0; i <= cuts.size() && error == nullptr; i++) {
        const size_t end = i < cuts.size() ? cuts[i] : stream.size();
        std::memcpy(slot->rx_buf + slot->rx_len, stream.data() + at, end - at);
        slot->rx_len += end - at;
        at = end;
        jobs_parse_frames(slot, collect, c, &error);
    }
    std::free(slot->rx_buf);
    slot->rx_buf = nullptr;
    return error;
}

}  // namespace

TEST(JobFrames, EverySplitOfAStreamDeliversTheSameFrames) {
    const std::string big(JOB_FRAME_MAX, 'z');
    const std::string small_stream = frame("hello") + frame("x") + frame("") + "trailing junk";
    for (size_t a = 0; a <= small_stream.size(); a++) {
        for (size_t b = a; b <= small_stream.size(); b++) {
            collected c;
            job_slot slot;
            EXPECT_EQ(feed(small_stream, {a, b}, &c, &slot), nullptr);
            ASSERT_EQ(c.frames.size(), 2u) << a << "," << b;
            EXPECT_EQ(c.frames[0], "hello");
            EXPECT_EQ(c.frames[1], "x");
            EXPECT_EQ(slot.finished, 1);
            EXPECT_EQ(slot.frames, 2);
        }
    }
    // A frame of the largest size arrives whole whatever the reads that bring it in.
    const std::string stream = frame(big) + frame("");
    for (size_t piece : {1u, 3u, 4u, 5u, 8192u, 65535u, 65539u, 65540u}) {
        std::vector<size_t> cuts;
        for (size_t at = piece; at < stream.size(); at += piece) cuts.push_back(at);
        if (cuts.size() > 3000) cuts.resize(3000);  // 1-byte reads: the head and a prefix
        collected c;
        job_slot slot;
        EXPECT_EQ(feed(stream, cuts, &c, &slot), nullptr);
        ASSERT_EQ(c.frames.size(), 1u) << piece;
        EXPECT_EQ(c.frames[0], big);
    }
}

TEST(JobFrames, OversizedAndRefusedFramesFailTheJob) {
    collected c;
    job_slot slot;
    std::string oversized = frame("a");
    oversized += std::string("\x01\x00\x01\x00", 4);  // 65,537
    EXPECT_STREQ(feed(oversized, {}, &c, &slot), "worker sent an oversized frame");
    EXPECT_EQ(c.frames.size(), 1u);  // what was delivered stays delivered

    collected refusing;
    refusing.refuse_at = 1;
    EXPECT_STREQ(feed(frame("a") + frame("b"), {}, &refusing, &slot), "failed to deliver frame");
    EXPECT_EQ(slot.frames, 1);
}

TEST(JobWorkers, FramesThenTerminatorSucceed) {
    job_harness h;
    const int s = h.start(JOB_KIND_TEST, "frame 2 10\nframe 1 65536\n", 5000);
    ASSERT_EQ(s, 0);
    ASSERT_TRUE(h.run(5000));
    EXPECT_EQ(h.records[s].done, 1);
    EXPECT_EQ(h.records[s].ok, 1);
    ASSERT_EQ(h.records[s].frames.size(), 3u);
    EXPECT_EQ(h.records[s].frames[0], "abcdefghij");
    EXPECT_EQ(h.records[s].frames[2].size(), JOB_FRAME_MAX);
    EXPECT_EQ(h.records[s].done_frames, 3);
}

TEST(JobWorkers, FailuresCarryTheirTexts) {
    struct row {
        const char *script;
        long timeout_ms;
        size_t frames;
        const char *error;
    } rows[] = {
        {"frame 1 10\nexit 0\n", 5000, 1, "worker exited without finishing its result"},
        {"frame 1 10\nfail\n", 5000, 1, "worker exited without finishing its result"},
        {"raw 65537\n", 5000, 0, "worker sent an oversized frame"},
        {"sleep 20000\n", 300, 0, "timed out"},
    };
    for (const row &r : rows) {
        job_harness h;
        const int s = h.start(JOB_KIND_TEST, r.script, r.timeout_ms);
        ASSERT_EQ(s, 0);
        const pid_t pid = h.slots[s].process;
        ASSERT_TRUE(h.run(5000)) << r.script;
        EXPECT_EQ(h.records[s].ok, 0) << r.script;
        EXPECT_EQ(h.records[s].error, r.error) << r.script;
        EXPECT_EQ(h.records[s].frames.size(), r.frames) << r.script;
        EXPECT_NE(kill(pid, 0), 0) << "the worker is gone and reaped: " << r.script;
    }
}

TEST(JobWorkers, RefusedFrameFailsTheJobAndKillsTheWorker) {
    job_harness h;
    const int s = h.start(JOB_KIND_TEST, "frame 1 5\nframe 1 5\nsleep 20000\n", 0);
    ASSERT_EQ(s, 0);
    EXPECT_EQ(h.slots[s].deadline_ms, 0);  // a time-out of 0: no deadline
    h.records[s].refuse_after = 1;
    ASSERT_TRUE(h.run(5000));
    EXPECT_EQ(h.records[s].error, "failed to deliver frame");
    EXPECT_EQ(h.records[s].frames.size(), 1u);
}

TEST(JobWorkers, NinthJobIsRefusedWithoutSideEffects) {
    job_harness h;
    for (int i = 0; i < JOBS_MAX; i++) ASSERT_EQ(h.start(JOB_KIND_TEST, "sleep 20000\n", 0), i);
    job_slot before[JOBS_MAX];
    std::memcpy(before, h.slots, sizeof before);
    EXPECT_EQ(
        jobs_start(h.slots, JOB_KIND_TEST, "x", 1, now_ms(), 0, nullptr, 0, nullptr, 0, nullptr, 0),
        -1);
    EXPECT_EQ(std::memcmp(before, h.slots, sizeof before), 0);
    EXPECT_EQ(jobs_count_kind(h.slots, JOB_KIND_TEST), JOBS_MAX);
    pid_t pids[JOBS_MAX];
    for (int i = 0; i < JOBS_MAX; i++) pids[i] = h.slots[i].process;
    jobs_kill_all(h.slots);
    EXPECT_EQ(jobs_count_kind(h.slots, JOB_KIND_TEST), 0);
    for (pid_t p : pids) EXPECT_NE(kill(p, 0), 0);
    for (const job_record &r : h.records) EXPECT_EQ(r.done, 0);  // no callbacks
}

TEST(JobWorkers, ConcurrentJobsAllComplete) {
    job_harness h;
    for (int i = 0; i < JOBS_MAX; i++)
        ASSERT_EQ(h.start(JOB_KIND_TEST, "sleep 100\nframe 40 30000\n", 10000), i);
    ASSERT_TRUE(h.run(10000));
    for (const job_record &r : h.records) {
        EXPECT_EQ(r.ok, 1);
        EXPECT_EQ(r.frames.size(), 40u);
    }
}

TEST(JobWorkers, PayloadOfOneMebibyteArrivesWhole) {
    job_harness h;
    std::string payload = "sum\n";
    payload.resize(JOB_PAYLOAD_MAX, '\x7f');
    uint32_t sum = 0;
    for (unsigned char c : payload) sum += c;
    const int s = h.start(JOB_KIND_TEST, payload, 10000);
    ASSERT_EQ(s, 0);
    ASSERT_TRUE(h.run(10000));
    ASSERT_EQ(h.records[s].frames.size(), 1u);
    EXPECT_EQ(h.records[s].frames[0], "len=1048576 sum=" + std::to_string(sum));

    payload.push_back('x');
    EXPECT_EQ(h.start(JOB_KIND_TEST, payload, 1000), -1);
    EXPECT_FALSE(h.busy());
}

TEST(JobWorkers, WorkerDropsTheMarkerForWhatItStarts) {
    job_harness h;
    const int s = h.start(JOB_KIND_TEST, "env\n", 5000);
    ASSERT_TRUE(h.run(5000));
    ASSERT_EQ(h.records[s].frames.size(), 1u);
    EXPECT_EQ(h.records[s].frames[0], "marker=unset");
}

TEST(JobWorkers, WorkerExitCodes) {
    job_harness h;  // sets the executable
    struct row {
        const char *kind;
        std::string input;
        int code;
    } rows[] = {
        {"9", "", 2},
        {"0", "", 2},
        {"101", std::string("\x01\x00\x10\x00", 4), 1},  // 1 MiB + 1: refused
        {"101", std::string("\x05\x00", 2), 1},          // short length
        {"101",
         std::string("\x05\x00\x00\x00"
                     "ab",
                     6),
         1},                                             // short payload
        {"101", std::string("\x00\x00\x00\x00", 4), 0},  // empty payload: terminator only
    };
    for (const row &r : rows) {
        const int in = memfd_create("in", MFD_CLOEXEC);
        ASSERT_EQ(write(in, r.input.data(), r.input.size()), static_cast<ssize_t>(r.input.size()));
        lseek(in, 0, SEEK_SET);
        const int out = memfd_create("out", MFD_CLOEXEC);
        char *argv[] = {const_cast<char *>(jobs_exe_path()), const_cast<char *>("__job"),
                        const_cast<char *>(r.kind), nullptr};
        const pid_t pid = child_spawn(jobs_exe_path(), argv, nullptr, in, out, -1, 0);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(child_wait(pid), r.code) << r.kind << " " << r.input.size();
        close(in);
        close(out);
    }
}

TEST(JobGuard, MarkerOutsideWorkerModeExits70) {
    EXPECT_EXIT(
        {
            setenv(JOB_WORKER_ENV, "1", 1);
            jobs_guard_and_locate_exe("quellmoth");
        },
        testing::ExitedWithCode(70), "refusing to run: started as a worker but never dispatched");
}

TEST(JobGuard, LocatesTheOwnExecutable) {
    unsetenv(JOB_WORKER_ENV);
    const std::string saved = jobs_exe_path();
    setenv(JOB_WORKER_ENV, "", 1);  // empty counts as unset
    jobs_guard_and_locate_exe("ignored");
    char self[1024];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n] = '\0';
    EXPECT_STREQ(jobs_exe_path(), self);
    unsetenv(JOB_WORKER_ENV);
    jobs_set_exe_path("");
    job_slot slots[JOBS_MAX];
    jobs_init(slots);
    EXPECT_EQ(jobs_start(slots, JOB_KIND_TEST, "x", 1, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0),
              -1);
    jobs_set_exe_path(saved.c_str());
}
