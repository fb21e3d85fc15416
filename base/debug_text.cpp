#include "base/debug_text.h"

#include <glib.h>

#include <cstdio>

namespace quellmoth {

namespace {

// Combining marks and the few other characters that attach to the one before them.
bool is_grapheme_extender(gunichar c) {
    switch (g_unichar_type(c)) {
        case G_UNICODE_NON_SPACING_MARK:
        case G_UNICODE_ENCLOSING_MARK:
            return true;
        default:
            break;
    }
    return c == 0x200C || (c >= 0x1F3FB && c <= 0x1F3FF) || c == 0xFF9E || c == 0xFF9F;
}

bool is_printable(gunichar c) {
    switch (g_unichar_type(c)) {
        case G_UNICODE_CONTROL:
        case G_UNICODE_FORMAT:
        case G_UNICODE_UNASSIGNED:
        case G_UNICODE_PRIVATE_USE:
        case G_UNICODE_SURROGATE:
        case G_UNICODE_LINE_SEPARATOR:
        case G_UNICODE_PARAGRAPH_SEPARATOR:
            return false;
        case G_UNICODE_SPACE_SEPARATOR:
            return c == ' ';
        default:
            return true;
    }
}

}  // namespace

std::string debug_quote(std::string_view text) {
    std::string out = "\"";
    const char *p = text.data();
    const char *end = text.data() + text.size();
    while (p < end) {
        if (*p == '\0') {  // GLib's validating reader refuses NUL, so it is taken here
            out += "\\0";
            ++p;
            continue;
        }
        gunichar c = g_utf8_get_char_validated(p, end - p);
        size_t len;
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
            c = 0xFFFD;  // not UTF-8: shown as the replacement character
            len = 1;
        } else {
            len = static_cast<size_t>(g_utf8_next_char(p) - p);
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                if (c != 0xFFFD && (is_grapheme_extender(c) || !is_printable(c))) {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "\\u{%x}", c);
                    out += buf;
                } else if (c == 0xFFFD && len == 1 && static_cast<unsigned char>(*p) >= 0x80) {
                    out += "\xEF\xBF\xBD";
                } else {
                    out.append(p, len);
                }
        }
        p += len;
    }
    out += '"';
    return out;
}

std::string debug_optional(const std::optional<std::string> &text) {
    return text ? "Some(" + debug_quote(*text) + ")" : "None";
}

std::string escape_control(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

}  // namespace quellmoth
