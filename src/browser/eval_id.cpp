#include "browser/eval_id.h"

#include <sys/random.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/siphash.h"

namespace quellmoth::browser {

namespace {

std::atomic<uint64_t> eval_sequence{0};
std::once_flag eval_keys_once;
uint64_t eval_keys[2];

void draw_eval_keys() {
    uint8_t bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0) got += static_cast<size_t>(n);
        // EINTR only: getrandom without GRND_NONBLOCK waits for the pool and does not fail.
    }
    std::memcpy(eval_keys, bytes, sizeof bytes);
}

}  // namespace

std::string format_eval_id(uint64_t k0, uint64_t k1, uint64_t n) {
    uint8_t le[8];
    for (int i = 0; i < 8; ++i) le[i] = static_cast<uint8_t>(n >> (8 * i));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx%llx",
                  static_cast<unsigned long long>(siphash(1, 3, k0, k1, le, sizeof le)),
                  static_cast<unsigned long long>(n));
    return buf;
}

std::string next_eval_id() {
    const uint64_t n = eval_sequence.fetch_add(1);
    std::call_once(eval_keys_once, draw_eval_keys);
    return format_eval_id(eval_keys[0], eval_keys[1], n);
}

}  // namespace quellmoth::browser
