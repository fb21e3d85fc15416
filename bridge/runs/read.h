#pragma once
// The read from a session's shell that feeds its output pipeline.

struct run_ctx;
struct session;

// Reads once from the shell (never waits) and feeds what was read; returns the bytes read.
long session_read_pty(run_ctx *ctx, session *s);
