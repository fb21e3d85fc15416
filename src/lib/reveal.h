#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace quellmoth::lib {

// Shows `paths` selected in the desktop's file manager (the FileManager1 service of the
// session bus); where none answers, opens the folder of the first path with the default
// handler instead. `done` runs once, on the calling (UI) thread's main context.
void reveal_in_file_manager(const std::vector<std::string> &paths,
                            std::function<void(platform::Status)> done);

// The folder a fallback opens for `path`: the path itself for a folder, else its parent.
std::string reveal_folder(const std::string &path);

}  // namespace quellmoth::lib
