#include "browser/json_errors.h"

#include "base/debug_text.h"

namespace quellmoth::browser {

std::string unexpected(const nlohmann::json &value) {
    using t = nlohmann::json::value_t;
    switch (value.type()) {
        case t::null:
            return "null";
        case t::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case t::number_unsigned:
        case t::number_integer:
            return "integer `" + value.dump() + "`";
        case t::number_float: {
            std::string text = value.dump();
            if (text.find_first_of(".eE") == std::string::npos) text += ".0";
            return "floating point `" + text + "`";
        }
        case t::string:
            return "string " + debug_quote(value.get_ref<const std::string &>());
        case t::array:
            return "sequence";
        case t::object:
            return "map";
        default:
            return "a value";
    }
}

std::string invalid_type(const nlohmann::json &value, const std::string &expected) {
    return "invalid type: " + unexpected(value) + ", expected " + expected;
}

}  // namespace quellmoth::browser
