#pragma once
// Connects the run engine to the agent: its frames go out through the agent's frame senders,
// its token and API URL are the agent's, a received device token is saved to the profile.

struct bridge_ctx;

// Allocates the session table and links it; 0, or -1 when out of memory.
int run_link_init(bridge_ctx *ctx);
