#include "bridge/base/json.h"

#include <cstdio>
#include <cstring>

static bool json_is_ws(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

static const char *skip_ws(const char *p, const char *end) {
    while (p < end && json_is_ws(*p)) p++;
    return p;
}

static bool is_number_byte(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

const char *json_skip_string(const char *p, const char *end) {
    if (p >= end || *p != '"') return nullptr;
    p++;
    while (p < end) {
        if (*p == '"') return p + 1;
        if (*p == '\\') {
            const size_t step = (end - p >= 2 && p[1] == 'u') ? 6 : 2;
            if (static_cast<size_t>(end - p) < step) return nullptr;
            p += step;
            continue;
        }
        p++;
    }
    return nullptr;
}

static const char *skip_literal(const char *p, const char *end, const char *word) {
    const size_t n = std::strlen(word);
    if (static_cast<size_t>(end - p) < n || std::memcmp(p, word, n) != 0) return nullptr;
    return p + n;
}

static const char *skip_array(const char *p, const char *end, int depth) {
    p = skip_ws(p + 1, end);
    if (p < end && *p == ']') return p + 1;
    for (;;) {
        p = json_skip_value(p, end, depth + 1);
        if (!p) return nullptr;
        p = skip_ws(p, end);
        if (p >= end) return nullptr;
        if (*p == ']') return p + 1;
        if (*p != ',') return nullptr;
        p = skip_ws(p + 1, end);
    }
}

const char *json_skip_object(const char *p, const char *end, int depth) {
    p = skip_ws(p + 1, end);
    if (p < end && *p == '}') return p + 1;
    for (;;) {
        p = json_skip_string(p, end);
        if (!p) return nullptr;
        p = skip_ws(p, end);
        if (p >= end || *p != ':') return nullptr;
        p = skip_ws(p + 1, end);
        p = json_skip_value(p, end, depth + 1);
        if (!p) return nullptr;
        p = skip_ws(p, end);
        if (p >= end) return nullptr;
        if (*p == '}') return p + 1;
        if (*p != ',') return nullptr;
        p = skip_ws(p + 1, end);
    }
}

const char *json_skip_value(const char *p, const char *end, int depth) {
    if (p >= end || depth > JSON_MAX_DEPTH) return nullptr;
    switch (*p) {
        case '"':
            return json_skip_string(p, end);
        case 't':
            return skip_literal(p, end, "true");
        case 'f':
            return skip_literal(p, end, "false");
        case 'n':
            return skip_literal(p, end, "null");
        case '[':
            return skip_array(p, end, depth);
        case '{':
            return json_skip_object(p, end, depth);
        default:
            break;
    }
    if (*p == '-' || (*p >= '0' && *p <= '9')) {
        p++;
        while (p < end && is_number_byte(*p)) p++;
        return p;
    }
    return nullptr;
}

// The type of a value by its first byte, as the member lookup sees it; 0 for none.
static int type_of_first_byte(char c) {
    switch (c) {
        case '"':
            return JSON_STRING;
        case '[':
            return JSON_ARRAY;
        case '{':
            return JSON_OBJECT;
        case 't':
            return JSON_TRUE;
        case 'f':
            return JSON_FALSE;
        case 'n':
            return JSON_NULL;
        default:
            return (c == '-' || (c >= '0' && c <= '9')) ? JSON_NUMBER : 0;
    }
}

static json_span value_span(const char *start, const char *after, int type) {
    if (type == JSON_STRING) {
        return json_span{start + 1, static_cast<size_t>(after - start) - 2};
    }
    return json_span{start, static_cast<size_t>(after - start)};
}

int json_find_key(const char *text, size_t text_size, const char *key, json_type *type,
                  json_span *value) {
    if (!text || !key) return 0;
    const char *end = text + text_size;
    const size_t key_len = std::strlen(key);
    const char *p = skip_ws(text, end);
    if (p >= end || *p != '{') return 0;
    p++;
    for (;;) {
        p = skip_ws(p, end);
        const char *key_start = p;
        p = json_skip_string(p, end);
        if (!p) return 0;
        const size_t raw_len = static_cast<size_t>(p - key_start) - 2;
        p = skip_ws(p, end);
        if (p >= end || *p != ':') return 0;
        p = skip_ws(p + 1, end);
        if (p >= end) return 0;
        const int t = type_of_first_byte(*p);
        if (t == 0) return 0;
        const char *start = p;
        p = json_skip_value(p, end, 0);
        if (!p) return 0;
        if (raw_len == key_len && std::memcmp(key_start + 1, key, key_len) == 0) {
            if (type) *type = static_cast<json_type>(t);
            if (value) *value = value_span(start, p, t);
            return 1;
        }
        p = skip_ws(p, end);
        if (p >= end || *p != ',') return 0;
        p++;
    }
}

static int get_typed(const char *text, size_t text_size, const char *key, json_type want,
                     json_span *value) {
    json_type t;
    json_span s;
    if (!json_find_key(text, text_size, key, &t, &s) || t != want) return 0;
    if (value) *value = s;
    return 1;
}

int json_get_string_span(const char *text, size_t text_size, const char *key, json_span *value) {
    return get_typed(text, text_size, key, JSON_STRING, value);
}

int json_get_object(const char *text, size_t text_size, const char *key, json_span *value) {
    return get_typed(text, text_size, key, JSON_OBJECT, value);
}

int json_get_array(const char *text, size_t text_size, const char *key, json_span *value) {
    return get_typed(text, text_size, key, JSON_ARRAY, value);
}

int json_get_string(const char *text, size_t text_size, const char *key, char *buf, size_t buf_cap,
                    size_t *out_len) {
    json_span s;
    if (!json_get_string_span(text, text_size, key, &s)) return 0;
    const long n = json_unescape(s.ptr, s.len, buf, buf_cap);
    if (n < 0) return 0;
    if (std::memchr(buf, '\0', static_cast<size_t>(n)) != nullptr) {
        buf[0] = '\0';
        return 0;
    }
    if (out_len) *out_len = static_cast<size_t>(n);
    return 1;
}

// 1 read, 0 absent or no number, -1 a number outside 32 bits (saturated into *out), -2 a
// number text too long to read at all.
static int get_int_ranged(const char *text, size_t text_size, const char *key, int32_t *out) {
    json_span s;
    if (!get_typed(text, text_size, key, JSON_NUMBER, &s)) return 0;
    if (s.len > 63) return -2;
    size_t i = 0;
    const bool negative = s.ptr[0] == '-';
    if (negative) i++;
    if (i >= s.len || s.ptr[i] < '0' || s.ptr[i] > '9') return 0;
    // Accumulate in 64 bits and stop growing once past the 32-bit range, so that no digit
    // count can overflow the arithmetic.
    long long v = 0;
    for (; i < s.len && s.ptr[i] >= '0' && s.ptr[i] <= '9'; i++) {
        if (v <= 2147483648LL) v = v * 10 + (s.ptr[i] - '0');
    }
    if (negative) v = -v;
    int r = 1;
    if (v > 2147483647LL) {
        v = 2147483647LL;
        r = -1;
    }
    if (v < -2147483648LL) {
        v = -2147483648LL;
        r = -1;
    }
    if (out) *out = static_cast<int32_t>(v);
    return r;
}

int json_get_int(const char *text, size_t text_size, const char *key, int32_t *out) {
    const int r = get_int_ranged(text, text_size, key, out);
    return r == 1 || r == -1;
}

int json_get_int_in_range(const char *text, size_t text_size, const char *key, int32_t *out) {
    const int r = get_int_ranged(text, text_size, key, out);
    return r < 0 ? -1 : r;
}

int json_get_bool(const char *text, size_t text_size, const char *key, int32_t *out) {
    json_type t;
    json_span s;
    if (!json_find_key(text, text_size, key, &t, &s)) return 0;
    if (t != JSON_TRUE && t != JSON_FALSE) return 0;
    if (out) *out = t == JSON_TRUE ? 1 : 0;
    return 1;
}

static json_type element_type(char c) {
    const int t = type_of_first_byte(c);
    return t == 0 ? JSON_NUMBER : static_cast<json_type>(t);
}

int json_next_element(const char *array, size_t array_size, size_t *cursor, json_span *value,
                      json_type *type) {
    const char *end = array + array_size;
    const char *p = array + *cursor;
    if (*cursor == 0) {
        p = skip_ws(p, end);
        if (p >= end || *p != '[') return -1;
        p = skip_ws(p + 1, end);
        if (p >= end) return -1;
        if (*p == ']') return 0;
    } else {
        if (*cursor > array_size) return -1;
        p = skip_ws(p, end);
        if (p >= end) return -1;
        if (*p == ']') return 0;
        if (*p != ',') return -1;
        p = skip_ws(p + 1, end);
        if (p >= end) return -1;
    }
    const char *start = p;
    p = json_skip_value(p, end, 0);
    if (!p) return -1;
    const json_type t = element_type(*start);
    if (type) *type = t;
    if (value) *value = value_span(start, p, t);
    *cursor = static_cast<size_t>(p - array);
    return 1;
}

int json_next_member(const char *object, size_t object_size, size_t *cursor, json_span *key,
                     json_span *value, json_type *type) {
    const char *end = object + object_size;
    const char *p = object + *cursor;
    if (*cursor == 0) {
        p = skip_ws(p, end);
        if (p >= end || *p != '{') return 0;
        p = skip_ws(p + 1, end);
        if (p >= end || *p == '}') return 0;
    } else {
        if (*cursor > object_size) return 0;
        p = skip_ws(p, end);
        if (p >= end || *p != ',') return 0;
        p = skip_ws(p + 1, end);
    }
    const char *key_start = p;
    p = json_skip_string(p, end);
    if (!p) return 0;
    const char *key_end = p;
    p = skip_ws(p, end);
    if (p >= end || *p != ':') return 0;
    p = skip_ws(p + 1, end);
    if (p >= end) return 0;
    const char *start = p;
    p = json_skip_value(p, end, 0);
    if (!p) return 0;
    const json_type t = element_type(*start);
    if (key) *key = json_span{key_start + 1, static_cast<size_t>(key_end - key_start) - 2};
    if (type) *type = t;
    if (value) *value = value_span(start, p, t);
    *cursor = static_cast<size_t>(p - object);
    return 1;
}

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

long json_unescape(const char *s, size_t s_size, char *buf, size_t buf_cap) {
    size_t w = 0;
    auto put = [&](const char *piece, size_t n) {
        if (w + n >= buf_cap) return false;
        std::memcpy(buf + w, piece, n);
        w += n;
        return true;
    };
    for (size_t i = 0; i < s_size; i++) {
        if (s[i] != '\\') {
            if (!put(s + i, 1)) return -1;
            continue;
        }
        if (i + 1 >= s_size) return -1;
        const char e = s[++i];
        char one;
        switch (e) {
            case '"':
            case '/':
            case '\\':
                one = e;
                break;
            case 'b':
                one = '\b';
                break;
            case 'f':
                one = '\f';
                break;
            case 'n':
                one = '\n';
                break;
            case 'r':
                one = '\r';
                break;
            case 't':
                one = '\t';
                break;
            case 'u': {
                if (s_size - (i + 1) < 4) return -1;
                unsigned v = 0;
                for (int k = 1; k <= 4; k++) {
                    const int d = hex_digit(s[i + k]);
                    if (d < 0) return -1;
                    v = (v << 4) | static_cast<unsigned>(d);
                }
                i += 4;
                char u[3];
                size_t n;
                if (v < 0x80) {
                    u[0] = static_cast<char>(v);
                    n = 1;
                } else if (v < 0x800) {
                    u[0] = static_cast<char>(0xC0 | (v >> 6));
                    u[1] = static_cast<char>(0x80 | (v & 0x3F));
                    n = 2;
                } else {
                    u[0] = static_cast<char>(0xE0 | (v >> 12));
                    u[1] = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
                    u[2] = static_cast<char>(0x80 | (v & 0x3F));
                    n = 3;
                }
                if (!put(u, n)) return -1;
                continue;
            }
            default:
                return -1;
        }
        if (!put(&one, 1)) return -1;
    }
    if (buf_cap == 0) return -1;
    buf[w] = '\0';
    return static_cast<long>(w);
}

long json_unescape_into(const char *s, size_t s_size, char *buf, size_t buf_cap) {
    return json_unescape(s, s_size, buf, buf_cap);
}

bool json_is_single_document(const char *text, size_t text_size) {
    const char *end = text + text_size;
    const char *p = skip_ws(text, end);
    if (p >= end) return false;
    p = json_skip_value(p, end, 0);
    if (!p) return false;
    return skip_ws(p, end) == end;
}

int json_append_raw(char *buf, size_t cap, size_t *pos, const void *bytes, size_t count) {
    if (*pos >= cap || count >= cap - *pos) return -1;
    std::memcpy(buf + *pos, bytes, count);
    *pos += count;
    return 0;
}

// A piece of n bytes fits when one byte stays free after it and the closing quote.
static int put_piece(char *buf, size_t cap, size_t *pos, const char *piece, size_t n) {
    if (*pos >= cap || n + 1 >= cap - *pos) return -1;
    std::memcpy(buf + *pos, piece, n);
    *pos += n;
    return 0;
}

int json_append_string(char *buf, size_t cap, size_t *pos, const char *text, long len) {
    static const char HEX[] = "0123456789abcdef";
    const size_t n = len < 0 ? std::strlen(text) : static_cast<size_t>(len);
    if (*pos >= cap || 2 >= cap - *pos) return -1;
    buf[(*pos)++] = '"';
    for (size_t i = 0; i < n; i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char esc[6];
        size_t k;
        switch (c) {
            case '"':
                esc[0] = '\\', esc[1] = '"', k = 2;
                break;
            case '\\':
                esc[0] = '\\', esc[1] = '\\', k = 2;
                break;
            case 0x08:
                esc[0] = '\\', esc[1] = 'b', k = 2;
                break;
            case 0x09:
                esc[0] = '\\', esc[1] = 't', k = 2;
                break;
            case 0x0A:
                esc[0] = '\\', esc[1] = 'n', k = 2;
                break;
            case 0x0C:
                esc[0] = '\\', esc[1] = 'f', k = 2;
                break;
            case 0x0D:
                esc[0] = '\\', esc[1] = 'r', k = 2;
                break;
            default:
                if (c < 0x20) {
                    esc[0] = '\\', esc[1] = 'u', esc[2] = '0', esc[3] = '0';
                    esc[4] = HEX[c >> 4], esc[5] = HEX[c & 15], k = 6;
                } else {
                    esc[0] = static_cast<char>(c), k = 1;
                }
                break;
        }
        if (put_piece(buf, cap, pos, esc, k) != 0) return -1;
    }
    if (*pos >= cap || 1 >= cap - *pos) return -1;
    buf[(*pos)++] = '"';
    return 0;
}

int json_append_int(char *buf, size_t cap, size_t *pos, long long value) {
    char num[24];
    const int n = std::snprintf(num, sizeof num, "%lld", value);
    return json_append_raw(buf, cap, pos, num, static_cast<size_t>(n));
}

int json_append_bool(char *buf, size_t cap, size_t *pos, int value) {
    return value ? json_append_raw(buf, cap, pos, "true", 4)
                 : json_append_raw(buf, cap, pos, "false", 5);
}

json_writer &json_writer::raw(const char *text) {
    return raw(text, std::strlen(text));
}

json_writer &json_writer::raw(const char *text, size_t len) {
    if (ok) ok = json_append_raw(buf, cap, &pos, text, len) == 0;
    return *this;
}

json_writer &json_writer::str(const char *text, long len) {
    if (ok) ok = json_append_string(buf, cap, &pos, text ? text : "", text ? len : 0) == 0;
    return *this;
}

json_writer &json_writer::num(long long value) {
    if (ok) ok = json_append_int(buf, cap, &pos, value) == 0;
    return *this;
}

json_writer &json_writer::boolean(int value) {
    if (ok) ok = json_append_bool(buf, cap, &pos, value) == 0;
    return *this;
}

json_writer &json_writer::opt_str(const char *key, const char *text, size_t len) {
    if (text && len) raw(key).str(text, static_cast<long>(len));
    return *this;
}
