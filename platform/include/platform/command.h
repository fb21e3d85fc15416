#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/result.h"

namespace quellmoth::platform {

class App;
struct Invocation;

// A command's handler. It answers the invocation's responder exactly once, at once or later
// from any thread; the framework has already checked who is calling.
using CommandFn = std::function<void(App &, Invocation &)>;

// One row of a command table.
struct Command {
    std::string name;
    CommandFn handler;
};
using CommandTable = std::vector<Command>;

// Every command the application answers, by its IPC name.
using CommandMap = std::unordered_map<std::string, CommandFn>;

// The IPC name of a plugin's command: "plugin:<plugin>|<command>".
std::string plugin_command_name(std::string_view plugin, std::string_view command);

// Adds `table`'s rows to `map`, each under its name with `prefix` before it. A name already in
// the map is refused with "duplicate command {name}" and nothing of the table is added.
Status add_commands(CommandMap &map, const CommandTable &table, std::string_view prefix = {});

}  // namespace quellmoth::platform
