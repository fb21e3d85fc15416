// The web UI's native contract names exactly the commands the application answers: a fake typed
// from the contract then cannot answer what the native side would refuse.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "context/capability.h"
#include "src/lib/run_app.h"

namespace {

using namespace quellmoth;

std::set<std::string> contract_commands() {
    std::ifstream in(std::string(QUELLMOTH_SOURCE_DIR) +
                     "/webui/src/lib/desktop/native-contract.ts");
    EXPECT_TRUE(in) << "native-contract.ts not found";
    std::set<std::string> out;
    std::string line;
    bool inside = false;
    int depth = 0;
    const std::regex key(R"(^\s+(?:'([^']+)'|([A-Za-z_][A-Za-z0-9_]*))\??:)");
    while (std::getline(in, line)) {
        if (!inside) {
            inside = line.rfind("export interface NativeCommands {", 0) == 0;
            continue;
        }
        if (line.rfind("}", 0) == 0) break;
        // Only the interface's own keys name commands, not those of an entry spread over lines.
        std::smatch m;
        if (depth == 0 && std::regex_search(line, m, key))
            out.insert(m[1].matched ? m[1].str() : m[2].str());
        for (char c : line) depth += c == '{' ? 1 : c == '}' ? -1 : 0;
    }
    return out;
}

std::set<std::string> native_commands() {
    auto map = lib::app_builder({"/usr/bin/quellmoth"}).command_map();
    EXPECT_TRUE(map.ok()) << map.error();
    std::set<std::string> out;
    if (map) {
        for (const auto &[name, fn] : *map) out.insert(name);
    }
    return out;
}

TEST(CommandList, TheContractNamesExactlyTheNativeCommands) {
    const auto contract = contract_commands();
    const auto native = native_commands();
    ASSERT_FALSE(native.empty());
    for (const auto &n : native)
        EXPECT_TRUE(contract.count(n)) << n << " is missing in the contract";
    for (const auto &c : contract)
        EXPECT_TRUE(native.count(c))
            << c << " is in the contract but the application has no such command";
}

TEST(CommandList, EveryPluginCommandTheApplicationAnswersIsGranted) {
    const auto cap = context::main_window_capability();
    const std::set<std::string> granted(cap.granted.begin(), cap.granted.end());
    EXPECT_EQ(granted.size(), 146u);
    EXPECT_EQ(cap.granted.size(), 156u);  // ten commands are granted twice
    for (const auto &n : native_commands()) {
        if (n.rfind("plugin:", 0) == 0) {
            EXPECT_TRUE(granted.count(n)) << n;
        }
    }
    EXPECT_FALSE(granted.count("plugin:os|hostname"));
    EXPECT_FALSE(granted.count("plugin:window|maximize"));
}

}  // namespace
