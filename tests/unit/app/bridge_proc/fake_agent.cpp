// Stands in for the bridge agent in the supervisor's tests: started as "<exe> bridge MODE ...",
// it prints, exits or hangs as the mode says.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string unhex(const char *hex) {
    std::string out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
        out.push_back(
            static_cast<char>(std::strtoul(std::string(hex + i, 2).c_str(), nullptr, 16)));
    }
    return out;
}

void write_all(int fd, const std::string &bytes) {
    size_t off = 0;
    while (off < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + off, bytes.size() - off);
        if (n <= 0) _exit(9);
        off += static_cast<size_t>(n);
    }
}

// Writes `total` bytes to each of standard output and standard error, alternating in chunks,
// so a parent that reads only one stream at a time would deadlock.
void flood(size_t total, bool lines) {
    std::string chunk(4096, 'o');
    if (lines) {
        for (size_t i = 63; i < chunk.size(); i += 64) chunk[i] = '\n';
    }
    std::string echunk = chunk;
    for (auto &c : echunk) c = c == 'o' ? 'e' : c;
    for (size_t sent = 0; sent < total; sent += chunk.size()) {
        const size_t n = std::min(chunk.size(), total - sent);
        write_all(1, chunk.substr(0, n));
        write_all(2, echunk.substr(0, n));
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3 || std::strcmp(argv[1], "bridge") != 0) return 64;
    const std::string mode = argv[2];
    if (mode == "bytes" && argc > 3) {  // raw bytes on stdout, then more on stderr if given
        write_all(1, unhex(argv[3]));
        if (argc > 4) write_all(2, unhex(argv[4]));
        return 0;
    }
    if (mode == "exit" && argc > 3) return std::atoi(argv[3]);
    if (mode == "sleep") {
        std::puts("sleeping");
        std::fflush(stdout);
        for (;;) pause();
    }
    if (mode == "flood" && argc > 3) {
        flood(std::strtoul(argv[3], nullptr, 10), true);
        return 0;
    }
    if (mode == "grandchild") {
        // Leaves a process behind that holds standard output and error open, then ends.
        const pid_t pid = fork();
        if (pid == 0) {
            setsid();
            sleep(30);
            _exit(0);
        }
        std::printf("grandchild %d\n", static_cast<int>(pid));
        return 0;
    }
    if (mode == "--version") {
        std::puts("fake-agent 1.0");
        return 0;
    }
    if (mode == "logout") return 1;
    if (mode == "whoami") {
        if (argc > 3 && std::strcmp(argv[3], "--flood") == 0) {
            flood(std::strtoul(argv[4], nullptr, 10), false);
            return 0;
        }
        if (argc > 3 && std::strcmp(argv[3], "--bad-stderr") == 0) {
            write_all(2, "bad \xff\xfe end");
            return 0;
        }
        if (argc > 3 && std::strcmp(argv[3], "--hang") == 0) {
            for (;;) pause();
        }
        if (argc > 3 && std::strcmp(argv[3], "--list-fds") == 0) {
            DIR *dir = opendir("/proc/self/fd");
            const int own = dirfd(dir);
            while (dirent *e = readdir(dir)) {
                if (e->d_name[0] == '.' || std::atoi(e->d_name) == own) continue;
                std::printf("%s\n", e->d_name);
            }
            closedir(dir);
            return 0;
        }
        for (int i = 1; i < argc; ++i) std::printf("%s\n", argv[i]);
        return 0;
    }
    return 65;
}
