// The wording of the argument reader's messages, shared by the command arguments and Bounds.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace quellmoth::browser {

// How a JSON value is named in a message: "null", "integer `5`", "string \"a\"", "map" ...
std::string unexpected(const nlohmann::json &value);

std::string invalid_type(const nlohmann::json &value, const std::string &expected);

}  // namespace quellmoth::browser
