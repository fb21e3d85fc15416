#include "base/url_scheme.h"

namespace quellmoth {

namespace {

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_scheme_char(char c) {
    return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

std::string url_scheme(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme(url.substr(0, colon));
    for (char &c : scheme) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return scheme;
}

bool is_http_url(std::string_view url) {
    const std::string scheme = url_scheme(url);
    return scheme == "http" || scheme == "https";
}

std::optional<std::string> parse_url_scheme(std::string_view text) {
    std::string scheme = url_scheme(text);
    if (scheme.empty() || !is_ascii_letter(scheme[0])) return std::nullopt;
    for (char c : scheme) {
        if (!is_scheme_char(c)) return std::nullopt;
    }
    for (char ch : text.substr(scheme.size() + 1)) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) return std::nullopt;
    }
    return scheme;
}

}  // namespace quellmoth
