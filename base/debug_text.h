// Texts shown to a developer: in error messages, in the log, in lists of arguments.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quellmoth {

// The text in double quotes with quotes, backslashes, control, unprintable and combining
// characters escaped ("\n", "\0", "\u{1b}", "\u{200b}"), and each byte that is not UTF-8 shown
// as U+FFFD, so that nothing invisible or ill-formed passes unmarked.
std::string debug_quote(std::string_view text);

// An optional text in its debug form: Some("...") or None.
std::string debug_optional(const std::optional<std::string> &text);

// The text with \n \r \t written as such and other control bytes as \xNN, so that it always
// stays on one line; everything else, UTF-8 included, is left as it is.
std::string escape_control(std::string_view text);

}  // namespace quellmoth
