// The unit tests start job workers from their own binary: started as "__job KIND" it acts as
// the worker instead of running tests, exactly as the agent's entry would.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bridge/jobs/jobs.h"
#include "tests/unit/bridge/jobs/jobs_test_kind.h"

__attribute__((constructor)) static void run_as_job_worker() {
    const int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    std::string all;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) all.append(buf, static_cast<size_t>(n));
    close(fd);
    std::vector<std::string> args;
    size_t start = 0;
    for (size_t i = 0; i < all.size(); i++) {
        if (all[i] == '\0') {
            args.push_back(all.substr(start, i - start));
            start = i + 1;
        }
    }
    if (args.size() >= 3 && args[1] == "__job") {
        // The agent's kinds and the test kind.
        std::vector<job_kind> kinds;
        for (const job_kind *k = JOB_KINDS; k->run != nullptr; k++) kinds.push_back(*k);
        kinds.push_back({JOB_KIND_TEST, job_test_kind});
        kinds.push_back({0, nullptr});
        _exit(job_worker_run(args[2].c_str(), kinds.data()));
    }
}
