#include "bridge/base/random.h"

#include <sodium.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdint>

int random_bytes(void *buf, size_t count) {
    uint8_t *p = static_cast<uint8_t *>(buf);
    while (count > 0) {
        const ssize_t n = getrandom(p, count, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        p += n;
        count -= static_cast<size_t>(n);
    }
    return 0;
}

void secure_wipe(void *buf, size_t count) {
    sodium_memzero(buf, count);
}
