// The JSON reader on arbitrary text: every entry point must stay inside the given length.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bridge/base/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // A copy of exactly `size` bytes, so that reading one past the end is caught.
    std::vector<char> text(data, data + size);
    const char *t = text.data();
    json_is_single_document(t, size);
    static const char *const keys[] = {"type", "sessionId", "data", "a", ""};
    for (const char *key : keys) {
        json_type type;
        json_span span;
        if (json_find_key(t, size, key, &type, &span) &&
            (type == JSON_OBJECT || type == JSON_ARRAY)) {
            size_t cursor = 0;
            json_span k, v;
            json_type vt;
            for (int i = 0;
                 i < 64 && json_next_member(span.ptr, span.len, &cursor, &k, &v, &vt) == 1; i++) {
            }
            cursor = 0;
            for (int i = 0; i < 64 && json_next_element(span.ptr, span.len, &cursor, &v, &vt) == 1;
                 i++) {
            }
        }
        char buf[64];
        size_t len;
        json_get_string(t, size, key, buf, sizeof buf, &len);
        int32_t n;
        json_get_int(t, size, key, &n);
    }
    char out[256];
    json_unescape(t, size, out, sizeof out);
    // The writer's escaped text must read back as the same bytes.
    std::vector<char> w(size * 6 + 3);
    size_t pos = 0;
    if (json_append_string(w.data(), w.size(), &pos, t, static_cast<long>(size)) == 0) {
        std::vector<char> back(size + 1);
        const long n = json_unescape(w.data() + 1, pos - 2, back.data(), back.size());
        if (n != static_cast<long>(size) ||
            std::vector<char>(back.begin(), back.begin() + n) != text) {
            __builtin_trap();
        }
    }
    return 0;
}
