#include <charconv>

#include "platform/context.h"

namespace quellmoth::platform {
namespace {

bool numeric(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::optional<uint64_t> number(std::string_view s) {
    if (!numeric(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    uint64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

bool valid_identifiers(std::string_view s) {
    if (s.empty()) return false;
    size_t start = 0;
    while (true) {
        const size_t dot = s.find('.', start);
        const std::string_view id = s.substr(start, dot == s.npos ? s.npos : dot - start);
        if (id.empty()) return false;
        for (char c : id) {
            const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                            (c >= 'A' && c <= 'Z') || c == '-';
            if (!ok) return false;
        }
        if (dot == s.npos) return true;
        start = dot + 1;
    }
}

// Pre-release precedence: identifiers left to right, numbers numerically and below words.
int compare_pre(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1);
    while (true) {
        const size_t da = a.find('.'), db = b.find('.');
        const std::string_view ia = a.substr(0, da), ib = b.substr(0, db);
        const bool na = numeric(ia), nb = numeric(ib);
        int c = 0;
        if (na && nb) {
            c = ia.size() != ib.size() ? (ia.size() < ib.size() ? -1 : 1) : ia.compare(ib);
        } else if (na != nb) {
            c = na ? -1 : 1;
        } else {
            c = ia.compare(ib);
        }
        if (c != 0) return c < 0 ? -1 : 1;
        if (da == a.npos || db == b.npos) return da == db ? 0 : (da == a.npos ? -1 : 1);
        a.remove_prefix(da + 1);
        b.remove_prefix(db + 1);
    }
}

}  // namespace

std::string SemVer::text() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

std::string Version::text() const {
    return pre.empty() ? core.text() : core.text() + "-" + pre;
}

std::optional<Version> parse_version(std::string_view text) {
    if (!text.empty() && text[0] == 'v') text.remove_prefix(1);
    if (const size_t plus = text.find('+'); plus != text.npos) {
        if (!valid_identifiers(text.substr(plus + 1))) return std::nullopt;
        text = text.substr(0, plus);
    }
    Version v;
    if (const size_t dash = text.find('-'); dash != text.npos) {
        v.pre = std::string(text.substr(dash + 1));
        if (!valid_identifiers(v.pre)) return std::nullopt;
        text = text.substr(0, dash);
    }
    const size_t a = text.find('.');
    const size_t b = a == text.npos ? a : text.find('.', a + 1);
    if (b == text.npos) return std::nullopt;
    const auto major = number(text.substr(0, a));
    const auto minor = number(text.substr(a + 1, b - a - 1));
    const auto patch = number(text.substr(b + 1));
    if (!major || !minor || !patch) return std::nullopt;
    v.core = {*major, *minor, *patch};
    return v;
}

int compare_versions(const Version &va, const Version &vb) {
    const SemVer &a = va.core, &b = vb.core;
    if (a.major != b.major) return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
    return compare_pre(va.pre, vb.pre);
}

}  // namespace quellmoth::platform
