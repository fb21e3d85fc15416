#include "browser/args.h"

#include "browser/json_errors.h"

namespace quellmoth::browser {

bool ArgReader::fail(const char *key, const std::string &reason) {
    error_ = "invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + reason;
    return false;
}

const nlohmann::json *ArgReader::member(const char *key, bool required) {
    if (args_.is_object()) {
        auto it = args_.find(key);
        if (it != args_.end()) return &*it;
    }
    if (required) fail(key, "command " + command_ + " missing required key " + key);
    return nullptr;
}

bool ArgReader::text(const char *key, std::string *out) {
    if (!ok()) return false;
    const nlohmann::json *v = member(key, true);
    if (!v) return false;
    if (!v->is_string()) return fail(key, invalid_type(*v, "a string"));
    *out = v->get<std::string>();
    return true;
}

bool ArgReader::optional_text(const char *key, std::optional<std::string> *out) {
    if (!ok()) return false;
    const nlohmann::json *v = member(key, false);
    out->reset();
    if (!v || v->is_null()) return true;
    if (!v->is_string()) return fail(key, invalid_type(*v, "a string"));
    *out = v->get<std::string>();
    return true;
}

bool ArgReader::boolean(const char *key, bool *out) {
    if (!ok()) return false;
    const nlohmann::json *v = member(key, true);
    if (!v) return false;
    if (!v->is_boolean()) return fail(key, invalid_type(*v, "a boolean"));
    *out = v->get<bool>();
    return true;
}

bool ArgReader::integer(const char *key, const nlohmann::json &v, int64_t min, uint64_t max,
                        const char *type, uint64_t *as_unsigned, int64_t *as_signed) {
    // Only integers written without a fraction or an exponent reach here as integers; the
    // reader keeps 5.0, 1e3 and numbers beyond 64 bits as floats, which are refused.
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        if (u > max) return fail(key, "invalid value: " + unexpected(v) + ", expected " + type);
        *as_unsigned = u;
        *as_signed = static_cast<int64_t>(u);
        return true;
    }
    if (v.is_number_integer()) {
        const int64_t s = v.get<int64_t>();
        if (s < min || (s >= 0 && static_cast<uint64_t>(s) > max))
            return fail(key, "invalid value: " + unexpected(v) + ", expected " + type);
        *as_unsigned = static_cast<uint64_t>(s);
        *as_signed = s;
        return true;
    }
    return fail(key, invalid_type(v, type));
}

bool ArgReader::u64(const char *key, uint64_t *out) {
    if (!ok()) return false;
    const nlohmann::json *v = member(key, true);
    if (!v) return false;
    int64_t s;
    return integer(key, *v, 0, UINT64_MAX, "u64", out, &s);
}

bool ArgReader::i32(const char *key, int32_t *out) {
    if (!ok()) return false;
    const nlohmann::json *v = member(key, true);
    if (!v) return false;
    uint64_t u;
    int64_t s;
    if (!integer(key, *v, INT32_MIN, INT32_MAX, "i32", &u, &s)) return false;
    *out = static_cast<int32_t>(s);
    return true;
}

bool ArgReader::optional_u8(const char *key, std::optional<uint8_t> *out) {
    if (!ok()) return false;
    const nlohmann::json *v = member(key, false);
    out->reset();
    if (!v || v->is_null()) return true;
    uint64_t u;
    int64_t s;
    if (!integer(key, *v, 0, UINT8_MAX, "u8", &u, &s)) return false;
    *out = static_cast<uint8_t>(u);
    return true;
}

bool ArgReader::bounds(const char *key, Bounds *out) {
    if (!ok()) return false;
    const nlohmann::json *v = member(key, true);
    if (!v) return false;
    std::string message;
    std::optional<Bounds> b = visit_bounds(*v, &message);
    if (!b) return fail(key, message);
    *out = *b;
    return true;
}

}  // namespace quellmoth::browser
