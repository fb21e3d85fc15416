#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quellmoth::bridge_proc {

// A text in its debug form: in double quotes, with backslashes, double quotes and control
// characters escaped by a backslash ("\n", "\r", "\t", "\0", others as "\u{1b}").
std::string debug_quoted(std::string_view text);

// An optional text in its debug form: Some("...") or None.
std::string debug_optional(const std::optional<std::string> &text);

}  // namespace quellmoth::bridge_proc
