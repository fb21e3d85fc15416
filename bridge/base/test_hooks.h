#pragma once
// Test hooks, not features: settings the end-to-end tests give the agent through the
// environment. Read only in builds configured with -DQUELLMOTH_TEST_HOOKS=ON (the tests'
// builds); in any other build, a user's included, a hook is unset and its name is not in the
// program.

// BRIDGE_TEST_BACKOFF_SCALE: the factor the reconnect waits are shortened by (text as given);
// NULL when unset or compiled out.
const char *test_hook_backoff_scale();
