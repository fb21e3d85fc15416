#pragma once
// Drives job slots the way the agent loop does, and collects what the callbacks receive.

#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bridge/base/net.h"
#include "bridge/jobs/jobs.h"
#include "tests/unit/bridge/jobs/jobs_test_kind.h"

struct job_record {
    std::vector<std::string> frames;
    int done = 0;
    int ok = -1;
    int done_frames = -1;
    std::string error;
    int refuse_after = -1;  // refuse frames once this many were taken
};

struct job_harness {
    job_slot slots[JOBS_MAX];
    job_record records[JOBS_MAX];

    job_harness() {
        jobs_init(slots);
        // Workers are this test binary (see job_worker_hook.cpp), which knows the test kind.
        char self[1024];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        self[n > 0 ? n : 0] = '\0';
        jobs_set_exe_path(self);
    }
    ~job_harness() { jobs_kill_all(slots); }

    static int on_frame(void *ctx, job_slot *slot, const uint8_t *frame, size_t len) {
        auto *h = static_cast<job_harness *>(ctx);
        job_record &r = h->records[slot - h->slots];
        if (r.refuse_after >= 0 && static_cast<int>(r.frames.size()) >= r.refuse_after) return 1;
        r.frames.emplace_back(reinterpret_cast<const char *>(frame), len);
        return 0;
    }
    // The slot copy is no longer in the table; its request id tells the jobs apart.
    static void on_done(void *ctx, const job_slot *slot, int ok, const char *error) {
        auto *h = static_cast<job_harness *>(ctx);
        const int index = slot->request_id_len > 0 ? std::stoi(slot->request_id) : 0;
        job_record &r = h->records[index];
        r.done++;
        r.ok = ok;
        r.done_frames = slot->frames;
        r.error = error != nullptr ? error : "";
    }

    // Starts a job whose request id is the number of the slot it will take.
    int start(int kind, const std::string &payload, long timeout_ms) {
        int slot = -1;
        for (int i = 0; i < JOBS_MAX && slot < 0; i++) {
            if (!slots[i].in_use) slot = i;
        }
        const std::string id = std::to_string(slot < 0 ? 0 : slot);
        if (slot >= 0) records[slot] = job_record();
        const int rc = jobs_start(slots, kind, payload.data(), payload.size(), now_ms(), timeout_ms,
                                  id.data(), id.size(), nullptr, 0, nullptr, 0);
        return rc == 0 ? slot : -1;
    }

    bool busy() const {
        for (const auto &s : slots) {
            if (s.in_use) return true;
        }
        return false;
    }

    // Pumps until every slot is free or the time runs out; false on time-out.
    bool run(long max_ms) {
        const int64_t end = now_ms() + max_ms;
        while (busy()) {
            if (now_ms() > end) return false;
            struct pollfd fds[JOBS_MAX];
            const int n = jobs_poll_fds(slots, fds, JOBS_MAX);
            poll(fds, static_cast<nfds_t>(n), 50);
            jobs_pump(slots, now_ms(), on_frame, on_done, this);
        }
        return true;
    }
};
