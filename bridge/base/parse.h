#pragma once
// Small parsers of option and profile values.

#include <cstdint>

// True for a loopback or private host (by its text alone).
bool is_local_host(const char *host);
// The leading decimal number of a text (optional blanks and sign), saturated to 32 bits;
// 0 when there is none.
long parse_decimal_prefix(const char *text);
// 64 hexadecimal characters into 32 bytes. 0, or -1.
int parse_hex_key(const char *text, uint8_t out[32]);
