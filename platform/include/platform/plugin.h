#pragma once

#include <functional>
#include <string>

#include "platform/command.h"
#include "platform/result.h"

namespace quellmoth::platform {

class App;
class Window;

enum class RunEventKind {
    Ready,          // the event loop runs; windows are created next
    WindowClosing,  // a window is about to close (label set)
    PageLoaded,     // the main window's document has finished loading (label set), each time
    Exit,           // the event loop is ending; the process ends after the callbacks
};

struct RunEvent {
    RunEventKind kind;
    std::string window_label;
    int exit_code = 0;
};

// A plugin: set up in the order plugins were added, its window hook called for every created
// window in the same order, its event hook for every run event. Its commands are called by
// the web UI as "plugin:<name>|<command>", and only when the capability grants them.
struct Plugin {
    std::string name;
    CommandTable commands;
    std::function<Status(App &)> setup;
    std::function<void(App &, Window &)> on_window_ready;
    std::function<void(App &, const RunEvent &)> on_event;
};

}  // namespace quellmoth::platform
