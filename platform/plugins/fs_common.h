#pragma once

#include <cstring>
#include <string>

#include "platform/app.h"

namespace quellmoth::platform::plugins {

// The system's error text as the file-system commands word it: "No such file or directory
// (os error 2)".
inline std::string fs_os_error(int err) {
    return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

// The file-system writes (write_file, write_text_file, mkdir, remove, rename, truncate,
// copy_file) inside the drop scope; added to the fs plugin's table.
void add_fs_write_commands(CommandTable &table);

}  // namespace quellmoth::platform::plugins
