#include "bridge/base/log_text.h"

#include <cstdio>

size_t log_escape_append(char *out, size_t limit, size_t *pos, const uint8_t *bytes, size_t n) {
    if (limit == 0) return 0;
    size_t i = 0;
    for (; i < n; i++) {
        const uint8_t b = bytes[i];
        char esc[5];
        size_t k;
        if (b == 0x1B) {
            esc[0] = '\\';
            esc[1] = 'e';
            k = 2;
        } else if (b < 0x20 || b == 0x7F) {
            std::snprintf(esc, sizeof esc, "\\x%02x", b);
            k = 4;
        } else {
            esc[0] = static_cast<char>(b);
            k = 1;
        }
        if (*pos + k > limit - 1) break;
        for (size_t j = 0; j < k; j++) out[(*pos)++] = esc[j];
    }
    out[*pos] = '\0';
    return i;
}
