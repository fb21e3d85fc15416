#include "platform/core/test_hooks.h"

#include <cstdlib>

namespace quellmoth::platform {

#ifdef QUELLMOTH_TEST_HOOKS

std::string test_hook(TestHook hook) {
    // In the order of TestHook.
    static const char *const kNames[] = {"QUELLMOTH_TEST_WEBUI_DIR", "QUELLMOTH_TEST_TRACE",
                                         "QUELLMOTH_BENCH_IPC", "QUELLMOTH_SPEECH_TEST_WAV",
                                         "QUELLMOTH_TEST_DIALOG_WINDOW_S"};
    const char *v = std::getenv(kNames[static_cast<int>(hook)]);
    return v ? v : "";
}

#else

std::string test_hook(TestHook) {
    return {};
}

#endif

}  // namespace quellmoth::platform
