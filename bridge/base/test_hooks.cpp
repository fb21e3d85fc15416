#include "bridge/base/test_hooks.h"

#include <cstdlib>

const char *test_hook_backoff_scale() {
#ifdef QUELLMOTH_TEST_HOOKS
    return std::getenv("BRIDGE_TEST_BACKOFF_SCALE");
#else
    return nullptr;
#endif
}

const char *test_hook_update_url() {
#ifdef QUELLMOTH_TEST_HOOKS
    return std::getenv("QUELLMOTH_UPDATE_URL");
#else
    return nullptr;
#endif
}

const char *test_hook_update_pubkey() {
#ifdef QUELLMOTH_TEST_HOOKS
    return std::getenv("QUELLMOTH_UPDATE_PUBKEY");
#else
    return nullptr;
#endif
}

const char *test_hook_start_hold_ms() {
#ifdef QUELLMOTH_TEST_HOOKS
    return std::getenv("QUELLMOTH_TEST_START_HOLD_MS");
#else
    return nullptr;
#endif
}

const char *test_hook_probe_stall() {
#ifdef QUELLMOTH_TEST_HOOKS
    return std::getenv("QUELLMOTH_TEST_PROBE_STALL");
#else
    return nullptr;
#endif
}
