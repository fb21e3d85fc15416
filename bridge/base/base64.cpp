#include "bridge/base/base64.h"

static const char B64_ALPHABET[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

static int b64_value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

size_t b64_decode(const char *text, size_t text_size, uint8_t *out, size_t out_cap) {
    uint32_t group = 0;
    int held = 0;
    size_t written = 0;
    for (size_t i = 0; i < text_size; i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') break;
        const int v = b64_value(c);
        if (v < 0) return 0;
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++held == 4) {
            if (out_cap - written < 3) return 0;
            out[written++] = static_cast<uint8_t>(group >> 16);
            out[written++] = static_cast<uint8_t>(group >> 8);
            out[written++] = static_cast<uint8_t>(group);
            group = 0;
            held = 0;
        }
    }
    if (held == 1) return 0;
    if (held == 2) {
        if (out_cap - written < 1) return 0;
        out[written++] = static_cast<uint8_t>(group >> 4);
    } else if (held == 3) {
        if (out_cap - written < 2) return 0;
        out[written++] = static_cast<uint8_t>(group >> 10);
        out[written++] = static_cast<uint8_t>(group >> 2);
    }
    return written;
}

size_t b64_encoded_cap(size_t in_size) {
    const size_t groups = in_size / 3 + (in_size % 3 != 0);
    if (groups > (SIZE_MAX - 1) / 4) return 0;
    return groups * 4 + 1;
}

size_t b64_encode(const uint8_t *in, size_t in_size, char *out, size_t out_cap) {
    const size_t need = b64_encoded_cap(in_size);
    if (need == 0 || out_cap < need) return 0;
    size_t o = 0;
    size_t i = 0;
    for (; in_size - i >= 3; i += 3) {
        const uint32_t g = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
        out[o++] = B64_ALPHABET[(g >> 18) & 63];
        out[o++] = B64_ALPHABET[(g >> 12) & 63];
        out[o++] = B64_ALPHABET[(g >> 6) & 63];
        out[o++] = B64_ALPHABET[g & 63];
    }
    if (in_size - i == 1) {
        const uint32_t g = uint32_t{in[i]} << 16;
        out[o++] = B64_ALPHABET[(g >> 18) & 63];
        out[o++] = B64_ALPHABET[(g >> 12) & 63];
        out[o++] = '=';
        out[o++] = '=';
    } else if (in_size - i == 2) {
        const uint32_t g = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8);
        out[o++] = B64_ALPHABET[(g >> 18) & 63];
        out[o++] = B64_ALPHABET[(g >> 12) & 63];
        out[o++] = B64_ALPHABET[(g >> 6) & 63];
        out[o++] = '=';
    }
    out[o] = '\0';
    return o;
}
