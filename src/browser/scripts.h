// Scripts that the native browser runs in its panes' pages.
#pragma once

#include <string>
#include <string_view>

#include "browser/page_scripts.h"

namespace quellmoth::browser {

// The page scripts are files of their own, embedded by the build (scripts/embed.cmake):
// NAV_REPORT_SCRIPT (scripts/nav_report.js) reports same-document navigations of the top window
// as {"t":"nav"} page messages; the evaluation wrapper (scripts/eval_wrapper.js) is
// EVAL_WRAPPER_HEAD, the request id, EVAL_WRAPPER_MIDDLE, the expression, a line feed and
// EVAL_WRAPPER_TAIL.

// The evaluation wrapper filled with a request id and an expression.
std::string eval_wrapper(std::string_view request_id, std::string_view expr);

// history.go(delta), or window.stop() for 0.
std::string history_script(int delta);

}  // namespace quellmoth::browser
