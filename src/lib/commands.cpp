#include "src/lib/commands.h"

namespace quellmoth::lib {

bool dispatch_command(platform::App &, platform::Invocation &) {
    return false;
}

}  // namespace quellmoth::lib
