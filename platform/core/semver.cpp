#include "platform/context.h"

namespace quellmoth::platform {

std::string SemVer::text() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

}  // namespace quellmoth::platform
