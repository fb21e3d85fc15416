#include "browser/args.h"

#include "browser/json_errors.h"

namespace quellmoth::browser {

ArgReader::ArgReader(std::string_view command, const nlohmann::json &args) {
    inv_.name = std::string(command);
    inv_.args = args;
}

template <class T, class Out>
bool ArgReader::take(platform::Result<T> r, Out *out) {
    if (!r) {
        error_ = r.error();
        return false;
    }
    *out = std::move(*r);
    return true;
}

bool ArgReader::text(const char *key, std::string *out) {
    return ok() && take(platform::arg_string(inv_, key), out);
}

bool ArgReader::optional_text(const char *key, std::optional<std::string> *out) {
    return ok() && take(platform::arg_optional_string(inv_, key), out);
}

bool ArgReader::boolean(const char *key, bool *out) {
    return ok() && take(platform::arg_bool(inv_, key), out);
}

bool ArgReader::u64(const char *key, uint64_t *out) {
    return ok() && take(platform::arg_u64(inv_, key), out);
}

bool ArgReader::i32(const char *key, int32_t *out) {
    int64_t v = 0;
    if (!(ok() && take(platform::arg_i64(inv_, key), &v))) return false;
    if (v < INT32_MIN || v > INT32_MAX) {
        error_ = platform::arg_error(
            inv_, key, "invalid value: integer `" + std::to_string(v) + "`, expected i32");
        return false;
    }
    *out = static_cast<int32_t>(v);
    return true;
}

bool ArgReader::optional_u8(const char *key, std::optional<uint8_t> *out) {
    std::optional<int64_t> v;
    out->reset();
    if (!(ok() && take(platform::arg_optional_i64(inv_, key), &v))) return false;
    if (!v) return true;
    if (*v < 0 || *v > UINT8_MAX) {
        error_ = platform::arg_error(
            inv_, key, "invalid value: integer `" + std::to_string(*v) + "`, expected u8");
        return false;
    }
    *out = static_cast<uint8_t>(*v);
    return true;
}

bool ArgReader::bounds(const char *key, Bounds *out) {
    nlohmann::json value;
    if (!(ok() && take(platform::arg_json(inv_, key), &value))) return false;
    std::string message;
    std::optional<Bounds> b = visit_bounds(value, &message);
    if (!b) {
        error_ = platform::arg_error(inv_, key, message);
        return false;
    }
    *out = *b;
    return true;
}

bool ArgReader::optional_json(const char *key, std::optional<nlohmann::json> *out) {
    out->reset();
    if (!ok()) return false;
    if (inv_.args.is_object()) {
        auto it = inv_.args.find(key);
        if (it != inv_.args.end() && !it->is_null()) *out = *it;
    }
    return true;
}

bool ArgReader::fail(const char *key, const std::string &why) {
    if (ok()) error_ = platform::arg_error(inv_, key, why);
    return false;
}

}  // namespace quellmoth::browser
