// Request ids of script evaluations: a keyed hash of a process-wide sequence number, then the
// number itself, so ids are unique in the process and cannot be guessed by a page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quellmoth::browser {

// 16 hex digits of SipHash-1-3 of n (8 bytes, little-endian) under the key, then n in hex.
std::string format_eval_id(uint64_t k0, uint64_t k1, uint64_t n);

// The next request id of this process; callable from any thread.
std::string next_eval_id();

}  // namespace quellmoth::browser
