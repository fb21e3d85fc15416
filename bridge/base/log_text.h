#pragma once
// Bytes from outside (a shell's output, a server's status line or close reason) as they may
// appear on standard error: ESC as "\e", every other control byte as "\xNN", the rest as it is,
// so that no peer can move the cursor, recolour or rewrite the agent's log.

#include <cstddef>
#include <cstdint>

// Appends the escaped form of `n` bytes at out[*pos], stopping before `limit` (at most
// limit - 1 bytes are used, and a NUL follows). The number of input bytes taken.
size_t log_escape_append(char *out, size_t limit, size_t *pos, const uint8_t *bytes, size_t n);
