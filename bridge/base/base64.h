#pragma once
// Standard base64 (RFC 4648 alphabet, "=" padding) into caller buffers. Nothing allocates.

#include <cstddef>
#include <cstdint>

// Decodes `text`; blanks, tabs, CR and LF are skipped anywhere and the first "=" ends the
// input. Returns the bytes written, or 0 for an empty result and for every failure (a byte
// outside the alphabet, one dangling character, output too small). Not NUL-terminated.
size_t b64_decode(const char *text, size_t text_size, uint8_t *out, size_t out_cap);

// Encodes with padding and a terminating NUL. Returns the text length, or 0 (nothing
// written) when out_cap < 4 * ceil(size / 3) + 1.
size_t b64_encode(const uint8_t *in, size_t in_size, char *out, size_t out_cap);

// The capacity b64_encode needs for `in_size` bytes, NUL included; 0 when it would overflow.
size_t b64_encoded_cap(size_t in_size);
