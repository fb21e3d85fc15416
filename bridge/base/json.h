#pragma once
// The agent's JSON codec. The reader never builds a tree and never allocates: it looks
// members up by key in the received text and hands back spans into it. The writer appends
// into a fixed buffer and always leaves one byte free; it writes no terminating NUL.

#include <cstddef>
#include <cstdint>

enum json_type {
    JSON_STRING = 1,
    JSON_NUMBER = 2,
    JSON_TRUE = 3,
    JSON_FALSE = 4,
    JSON_NULL = 5,
    JSON_OBJECT = 6,
    JSON_ARRAY = 7,
};

// A value inside the caller's text. For a string the bytes between the quotes, still
// escaped; for anything else the whole value, brackets and braces included.
struct json_span {
    const char *ptr;
    size_t len;
};

// Deepest nesting a value may have; the value handed in is depth 0.
constexpr int JSON_MAX_DEPTH = 128;

// ---- Reader -------------------------------------------------------------------------------
// Lookups search only the members of the top-level object, first match wins, keys compared
// raw (an escaped key never matches). 1 found, 0 not found or malformed.
int json_find_key(const char *text, size_t text_size, const char *key, json_type *type,
                  json_span *value);
int json_get_string_span(const char *text, size_t text_size, const char *key, json_span *value);
// Unescaped into buf with a NUL; *out_len excludes it. A value whose unescaped text holds a
// zero byte is refused, so that it cannot be cut short when later used as a C string.
int json_get_string(const char *text, size_t text_size, const char *key, char *buf, size_t buf_cap,
                    size_t *out_len);
// Signed decimal prefix of the number text ("12.9" gives 12), saturated to 32 bits.
int json_get_int(const char *text, size_t text_size, const char *key, int32_t *out);
// json_get_int that tells a number it had to saturate: 1 read, 0 absent or no number, -1 out
// of the 32-bit range.
int json_get_int_in_range(const char *text, size_t text_size, const char *key, int32_t *out);
int json_get_bool(const char *text, size_t text_size, const char *key, int32_t *out);
int json_get_object(const char *text, size_t text_size, const char *key, json_span *value);
int json_get_array(const char *text, size_t text_size, const char *key, json_span *value);

// Iteration: *cursor starts at 0 and is kept by the caller between calls.
// 1 one element, 0 end of the array, -1 malformed.
int json_next_element(const char *array, size_t array_size, size_t *cursor, json_span *value,
                      json_type *type);
// 1 one member, 0 end of the object or malformed.
int json_next_member(const char *object, size_t object_size, size_t *cursor, json_span *key,
                     json_span *value, json_type *type);

// Unescapes a raw string span into buf (cap includes the NUL). Returns the length written
// without the NUL, or -1. \u0000 yields a zero byte; callers that need a C string check it.
long json_unescape(const char *s, size_t s_size, char *buf, size_t buf_cap);
long json_unescape_into(const char *s, size_t s_size, char *buf, size_t buf_cap);

// True when the text is exactly one well-formed value with only whitespace around it.
bool json_is_single_document(const char *text, size_t text_size);

// The grammar's pieces: the position just past the value, or nullptr when it is malformed.
const char *json_skip_value(const char *p, const char *end, int depth);
const char *json_skip_string(const char *p, const char *end);
const char *json_skip_object(const char *p, const char *end, int depth);

// ---- Writer -------------------------------------------------------------------------------
// Each append returns 0, or -1 when it does not fit; on -1 the caller drops the whole text.
int json_append_raw(char *buf, size_t cap, size_t *pos, const void *bytes, size_t count);
// A NUL-terminated text copied as it is (the literal pieces of a frame).
inline int json_append_text(char *buf, size_t cap, size_t *pos, const char *text) {
    size_t n = 0;
    while (text[n] != '\0') n++;
    return json_append_raw(buf, cap, pos, text, n);
}
// Quoted and escaped; a negative len means the text runs to its NUL.
int json_append_string(char *buf, size_t cap, size_t *pos, const char *text, long len);
// Decimal text of a signed integer.
int json_append_int(char *buf, size_t cap, size_t *pos, long long value);
// true or false.
int json_append_bool(char *buf, size_t cap, size_t *pos, int value);

// The appends as one chain, the way every JSON text the agent writes is built: once a piece
// does not fit, the rest are skipped and done() is -1, so the caller drops the whole text.
struct json_writer {
    char *buf;
    size_t cap;
    size_t pos;
    bool ok;

    // Literal text, copied as it is (the fixed pieces: braces, keys with their quotes).
    json_writer &raw(const char *text);
    json_writer &raw(const char *text, size_t len);
    // Quoted and escaped; NULL writes "" and a negative len means the text runs to its NUL.
    json_writer &str(const char *text, long len = -1);
    json_writer &num(long long value);
    json_writer &boolean(int value);
    // The literal key piece (",\"key\":") and the value, only when the value is present
    // (not NULL, len not 0).
    json_writer &opt_str(const char *key, const char *text, size_t len);
    // The text's length, or -1 when a piece did not fit.
    long done() const { return ok ? static_cast<long>(pos) : -1; }
};

// A writer that starts at pos of buf (0: a new text).
inline json_writer json_writer_at(char *buf, size_t cap, size_t pos = 0) {
    return json_writer{buf, cap, pos, true};
}
