#include "browser/bounds.h"

#include "browser/json_errors.h"

namespace quellmoth::browser {

namespace {

bool read_number(const nlohmann::json &v, double *out, std::string *error) {
    if (!v.is_number()) {
        *error = invalid_type(v, "f64");
        return false;
    }
    *out = v.get<double>();
    return true;
}

}  // namespace

std::optional<Bounds> visit_bounds(const nlohmann::json &value, std::string *error) {
    Bounds b;
    if (value.is_object()) {
        // The reader keeps an object's keys sorted, so members are seen in ascending byte
        // order: height, width, x, y.
        bool seen[4] = {false, false, false, false};
        double *fields[4] = {&b.x, &b.y, &b.width, &b.height};
        static const char *const names[4] = {"x", "y", "width", "height"};
        for (const auto &[key, member] : value.items()) {
            for (int i = 0; i < 4; ++i) {
                if (key != names[i]) continue;
                if (!read_number(member, fields[i], error)) return std::nullopt;
                seen[i] = true;
            }
        }
        for (int i = 0; i < 4; ++i) {
            if (!seen[i]) {
                *error = std::string("missing field `") + names[i] + "`";
                return std::nullopt;
            }
        }
        return b;
    }
    if (value.is_array()) {
        double *fields[4] = {&b.x, &b.y, &b.width, &b.height};
        const size_t n = value.size();
        for (size_t i = 0; i < 4; ++i) {
            if (i >= n) {
                *error = "invalid length " + std::to_string(n) +
                         ", expected struct Bounds with 4 elements";
                return std::nullopt;
            }
            if (!read_number(value[i], fields[i], error)) return std::nullopt;
        }
        if (n > 4) {
            *error = "invalid length " + std::to_string(n) + ", expected fewer elements in array";
            return std::nullopt;
        }
        return b;
    }
    *error = invalid_type(value, "struct Bounds");
    return std::nullopt;
}

Bounds applied_rect(const Bounds &b) {
    return Bounds{b.x, b.y, b.width > 1 ? b.width : 1, b.height > 1 ? b.height : 1};
}

}  // namespace quellmoth::browser
