#include "browser/scripts.h"

namespace quellmoth::browser {

std::string eval_wrapper(std::string_view request_id, std::string_view expr) {
    std::string s;
    s.reserve(EVAL_WRAPPER_HEAD.size() + request_id.size() + EVAL_WRAPPER_MIDDLE.size() +
              expr.size() + 1 + EVAL_WRAPPER_TAIL.size());
    s.append(EVAL_WRAPPER_HEAD);
    s.append(request_id);
    s.append(EVAL_WRAPPER_MIDDLE);
    s.append(expr);
    s.push_back('\n');  // so that an expression ending in a line comment still closes
    s.append(EVAL_WRAPPER_TAIL);
    return s;
}

std::string history_script(int delta) {
    if (delta == 0) return "window.stop()";
    return "history.go(" + std::to_string(delta) + ")";
}

}  // namespace quellmoth::browser
