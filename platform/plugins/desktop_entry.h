#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellmoth::platform::plugins {

// The value of `key` in the "Desktop Entry" group of a desktop entry, with the key-file
// escapes (\s \n \t \r \\) undone; none when the key is absent.
std::optional<std::string> desktop_entry_get(std::string_view text, std::string_view key);

// `text` with `key` of the "Desktop Entry" group set to `value` (escaped here): its line
// replaced, or added at the end of the group.
std::string desktop_entry_set(std::string_view text, std::string_view key, std::string_view value);

// One argument of an Exec value: quoted when it holds a reserved character, "%" doubled.
std::string desktop_exec_quote(std::string_view arg);

// An Exec value split into its arguments with the quoting undone (field codes kept as they
// stand); none when a quote is left open.
std::optional<std::vector<std::string>> desktop_exec_split(std::string_view value);

// Whether a ";"-separated list value holds `item`.
bool desktop_list_has(std::string_view list, std::string_view item);

}  // namespace quellmoth::platform::plugins
