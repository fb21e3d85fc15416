#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace quellmoth::platform::plugins {

// The program `name` on PATH (or `name` itself when it holds a slash and can be run); none
// when there is no such program.
std::optional<std::string> find_program(const std::string &name);

struct ToolRun {
    int exit_code = -1;  // -1 when a signal ended it
    std::string out;     // standard output, at most the first 64 KiB
    std::string err;     // standard error, likewise
};

// Runs a desktop tool to its end without a shell: `argv[0]` is the program's path, standard
// input is the null device, the tool and its children form a process group of their own and
// start with default signal dispositions and an empty mask. A tool still running after
// `limit`, or when `stop_fd` becomes readable, is killed with its group and the run fails.
Result<ToolRun> run_desktop_tool(const std::vector<std::string> &argv,
                                 std::chrono::milliseconds limit, int stop_fd = -1);

}  // namespace quellmoth::platform::plugins
