// The messages that pages in panes post through window.ipc.postMessage.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quellmoth::browser {

struct Msg {
    std::string t;                 // "nav", "r"; any other kind is ignored by the handler
    std::optional<std::string> i;  // the request id an "r" message answers
};

// Deeper values than this make a message unreadable; pages are outside input.
constexpr int kMsgMaxDepth = 64;

// An object with a string "t" (once) and an optional string-or-null "i" (once), other members
// skipped; or an array [t] or [t, i]. Anything else, trailing text included, gives nullopt.
std::optional<Msg> parse_msg(std::string_view text);

}  // namespace quellmoth::browser
