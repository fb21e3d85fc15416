#pragma once
// Test hooks, not features: settings the end-to-end tests give the agent through the
// environment. Read only in builds configured with -DQUELLMOTH_TEST_HOOKS=ON (the tests'
// builds); in any other build, a user's included, a hook is unset and its name is not in the
// program.

// BRIDGE_TEST_BACKOFF_SCALE: the factor the reconnect waits are shortened by (text as given);
// NULL when unset or compiled out.
const char *test_hook_backoff_scale();

// QUELLMOTH_UPDATE_URL and QUELLMOTH_UPDATE_PUBKEY: the release installer's address and the
// minisign key it must be signed with, in place of the built-in ones (a loopback server and a
// key made for the test); NULL when unset or compiled out.
const char *test_hook_update_url();
const char *test_hook_update_pubkey();

// QUELLMOTH_TEST_PROBE_STALL: a FIFO the prompt probe's child opens before each pass, which
// waits there until a writer comes, as a read of a process in an exec waits; NULL when unset
// or compiled out.
const char *test_hook_probe_stall();

// QUELLMOTH_TEST_START_HOLD_MS: how long a starting shell holds the next start back, in place of
// the second a busy test machine's slow starts outlast (text as given); NULL when unset or
// compiled out.
const char *test_hook_start_hold_ms();
