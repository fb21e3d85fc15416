#pragma once
// Text handed to a POSIX shell as one word.

#include <cstddef>

// Appends `text` (len bytes) single-quoted at buf[*pos], each "'" written as '\'', and keeps
// buf NUL-terminated. -1 when it does not fit, with *pos and the text before it as they were.
int shell_quote_append(char *buf, size_t cap, size_t *pos, const char *text, size_t len);
