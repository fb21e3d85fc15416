#include "src/role.h"

namespace quellmoth {

Role pick_role(const std::vector<std::string> &args) {
    if (args.size() >= 2 && args[1] == "__job") return Role::JobWorker;
    if (args.size() >= 2 && args[1] == "bridge") return Role::Bridge;
    return Role::App;
}

std::vector<std::string> forwarded_args(Role role, const std::vector<std::string> &args) {
    switch (role) {
        case Role::JobWorker:
            return {args.begin() + 1, args.end()};
        case Role::Bridge:
            return {args.begin() + 2, args.end()};
        case Role::App:
            break;
    }
    return {};
}

}  // namespace quellmoth
