#pragma once

#include <string>
#include <vector>

namespace quellmoth {

enum class Role { App, Bridge, JobWorker };

// Only the second process argument decides, compared exactly.
Role pick_role(const std::vector<std::string> &args);

// What the role hands to run_bridge: from "__job" on for a job worker, what follows "bridge"
// for the agent, nothing for the application.
std::vector<std::string> forwarded_args(Role role, const std::vector<std::string> &args);

}  // namespace quellmoth
