#include "platform/command.h"

#include <algorithm>

#include "platform/ipc.h"

namespace quellmoth::platform {

std::string plugin_command_name(std::string_view plugin, std::string_view command) {
    return "plugin:" + std::string(plugin) + "|" + std::string(command);
}

Status add_commands(CommandMap &map, const CommandTable &table, std::string_view prefix) {
    std::vector<std::string> names;
    for (const auto &row : table) {
        std::string name = std::string(prefix) + row.name;
        if (map.count(name) || std::find(names.begin(), names.end(), name) != names.end())
            return Status::err("duplicate command " + name);
        names.push_back(std::move(name));
    }
    for (size_t i = 0; i < table.size(); ++i) map.emplace(std::move(names[i]), table[i].handler);
    return {};
}

}  // namespace quellmoth::platform
