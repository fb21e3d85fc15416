#include "bridge/base/test_hooks.h"

#include <cstdlib>

const char *test_hook_backoff_scale() {
#ifdef QUELLMOTH_TEST_HOOKS
    return std::getenv("BRIDGE_TEST_BACKOFF_SCALE");
#else
    return nullptr;
#endif
}
