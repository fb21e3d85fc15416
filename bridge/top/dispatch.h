#pragma once

#include <cstddef>

// Inbound messages: every decrypted message from the backend is validated here and routed to
// the run engine, or answered directly (ping), or stored (subagent_token). Every outcome the
// backend sees is a frame; malformed messages get error frames, unknown ones nothing.

struct run_ctx;

enum { INPUT_MAX = 4096 };

void agent_dispatch(run_ctx *ctx, const char *text, size_t len);

// 36 characters, "-" at 8, 13, 18 and 23, hexadecimal digits of either case elsewhere.
int uuid_text_valid(const char *s, size_t len);

// Whether a received message's "type" is the string `name`.
bool message_type_is(const char *text, size_t len, const char *name);
