#include "bridge/base/parse.h"

#include <climits>
#include <cstring>

bool is_local_host(const char *host) {
    if (!host) return false;
    if (std::strcmp(host, "localhost") == 0 || std::strcmp(host, "::1") == 0 ||
        std::strcmp(host, "[::1]") == 0) {
        return true;
    }
    if (std::strncmp(host, "127.", 4) == 0 || std::strncmp(host, "10.", 3) == 0 ||
        std::strncmp(host, "192.168.", 8) == 0) {
        return true;
    }
    if (std::strncmp(host, "172.", 4) == 0) {
        const char *p = host + 4;
        if (*p < '0' || *p > '9') return false;
        long n = 0;
        for (; *p >= '0' && *p <= '9'; p++) {
            if (n < 1000) n = n * 10 + (*p - '0');
        }
        return n >= 16 && n <= 31;
    }
    return false;
}

long parse_decimal_prefix(const char *text) {
    if (!text) return 0;
    const char *p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        if (v <= INT_MAX) v = v * 10 + (*p - '0');
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return static_cast<long>(v);
}

int parse_hex_key(const char *text, uint8_t out[32]) {
    if (!text || std::strlen(text) != 64) return -1;
    auto nib = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (int i = 0; i < 32; i++) {
        const int hi = nib(text[2 * i]), lo = nib(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return -1;
        out[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return 0;
}
