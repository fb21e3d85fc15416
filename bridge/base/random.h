#pragma once
// The agent's one source of randomness, and the wipe for secrets that leave memory.

#include <cstddef>

// getrandom(2). 0, or -1 on failure.
int random_bytes(void *buf, size_t count);
void secure_wipe(void *buf, size_t count);
