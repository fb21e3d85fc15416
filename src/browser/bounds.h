// A browser pane's rectangle, its JSON forms and the rectangle a pane really gets.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace quellmoth::browser {

// Logical pixels of the main window's client area; any value is accepted.
struct Bounds {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Reads a Bounds from an object {x, y, width, height} or an array of four numbers. On failure
// returns nullopt and sets *error to the reader's message.
std::optional<Bounds> visit_bounds(const nlohmann::json &value, std::string *error);

// What a pane is given: the position as it is, each size below 1 (or not a number) raised to 1.
Bounds applied_rect(const Bounds &b);

}  // namespace quellmoth::browser
