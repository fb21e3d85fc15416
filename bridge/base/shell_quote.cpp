#include "bridge/base/shell_quote.h"

#include <cstring>

namespace {

// The piece and the NUL after it fit, else nothing is written.
bool put(char *buf, size_t cap, size_t *pos, const char *piece, size_t n) {
    if (*pos >= cap || n >= cap - *pos) return false;
    std::memcpy(buf + *pos, piece, n);
    *pos += n;
    buf[*pos] = '\0';
    return true;
}

}  // namespace

int shell_quote_append(char *buf, size_t cap, size_t *pos, const char *text, size_t len) {
    const size_t start = *pos;
    bool ok = put(buf, cap, pos, "'", 1);
    for (size_t i = 0; ok && i < len; i++) {
        ok = text[i] == '\'' ? put(buf, cap, pos, "'\\''", 4) : put(buf, cap, pos, text + i, 1);
    }
    if (ok && put(buf, cap, pos, "'", 1)) return 0;
    *pos = start;
    if (start < cap) buf[start] = '\0';
    return -1;
}
