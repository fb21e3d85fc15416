// Test hooks, not features: settings the GUI tests and benchmarks give through the
// environment. A build reads them only when configured with -DQUELLMOTH_TEST_HOOKS=ON (the
// tests' builds); in any other build, a user's included, every hook is unset and its name
// is not in the program.
#pragma once

#include <string>

namespace quellmoth::platform {

enum class TestHook {
    webui_dir,   // QUELLMOTH_TEST_WEBUI_DIR: a folder served as the main view's pages
    trace,       // QUELLMOTH_TEST_TRACE=1: milestones on standard error
    bench_ipc,   // QUELLMOTH_BENCH_IPC=1: each IPC call's arrival time on standard error
    speech_wav,  // QUELLMOTH_SPEECH_TEST_WAV: a recording the recogniser hears
    // QUELLMOTH_TEST_DIALOG_WINDOW_S: the seconds within which a burst of content dialogs is
    // counted, so that a test's answers on a slow machine still fall in one burst
    dialog_window,
};

// The hook's value; empty when it is unset or the build has no hooks.
std::string test_hook(TestHook hook);

}  // namespace quellmoth::platform
