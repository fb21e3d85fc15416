#include "platform/plugins/desktop_entry.h"

namespace quellmoth::platform::plugins {
namespace {

constexpr std::string_view kGroup = "[Desktop Entry]";

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Calls `fn(line, key, raw value)` for every key line of the Desktop Entry group, with the
// line's offset and length in `text`; stops when `fn` returns true. Returns the offset just
// past the group's last line (where a new key goes), or npos when the group is absent.
template <class Fn>
size_t for_each_key(std::string_view text, Fn fn) {
    bool in_group = false;
    size_t group_end = std::string_view::npos;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = trim(text.substr(pos, next - pos));
        if (!line.empty() && line.front() == '[') {
            if (in_group) return group_end;
            in_group = line == kGroup;
            if (in_group) group_end = next;
        } else if (in_group) {
            const size_t eq = line.find('=');
            if (!line.empty() && line.front() != '#' && eq != std::string_view::npos) {
                if (fn(pos, next - pos, trim(line.substr(0, eq)), trim(line.substr(eq + 1))))
                    return group_end;
            }
            if (!line.empty()) group_end = next;
        }
        pos = next;
    }
    return group_end;
}

std::string unescape(std::string_view raw) {
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        switch (raw[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                out += '\\', out += raw[i];
        }
    }
    return out;
}

std::string escape(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == ' ' && i == 0)
            out += "\\s";
        else
            out += c;
    }
    return out;
}

}  // namespace

std::optional<std::string> desktop_entry_get(std::string_view text, std::string_view key) {
    std::optional<std::string> found;
    for_each_key(text, [&](size_t, size_t, std::string_view k, std::string_view raw) {
        if (k != key) return false;
        found = unescape(raw);
        return true;
    });
    return found;
}

std::string desktop_entry_set(std::string_view text, std::string_view key, std::string_view value) {
    const std::string line = std::string(key) + "=" + escape(value) + "\n";
    size_t at = std::string_view::npos, length = 0;
    const size_t group_end =
        for_each_key(text, [&](size_t pos, size_t len, std::string_view k, std::string_view) {
            if (k != key) return false;
            at = pos, length = len;
            return true;
        });
    std::string out(text);
    if (at != std::string_view::npos) return out.replace(at, length, line);
    if (group_end == std::string_view::npos) {
        if (!out.empty() && out.back() != '\n') out += '\n';
        return out + std::string(kGroup) + "\n" + line;
    }
    if (group_end > 0 && out[group_end - 1] != '\n') return out.insert(group_end, "\n" + line);
    return out.insert(group_end, line);
}

std::string desktop_exec_quote(std::string_view arg) {
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string body;
    for (const char c : arg) {
        if (c == '%') {
            body += "%%";
            continue;
        }
        if (c == '"' || c == '`' || c == '$' || c == '\\') body += '\\';
        body += c;
    }
    if (!arg.empty() && arg.find_first_of(kReserved) == std::string_view::npos) return body;
    return "\"" + body + "\"";
}

std::optional<std::vector<std::string>> desktop_exec_split(std::string_view value) {
    std::vector<std::string> args;
    std::string current;
    bool in_word = false, quoted = false;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < value.size()) {
                current += value[++i];
            } else if (c == '%' && i + 1 < value.size() && value[i + 1] == '%') {
                current += value[++i];
            } else {
                current += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (in_word) args.push_back(std::move(current));
            current.clear();
            in_word = false;
        } else {
            in_word = true;
            if (c == '"')
                quoted = true;
            else if (c == '%' && i + 1 < value.size() && value[i + 1] == '%')
                current += value[++i];
            else
                current += c;
        }
    }
    if (quoted) return std::nullopt;
    if (in_word) args.push_back(std::move(current));
    return args;
}

bool desktop_list_has(std::string_view list, std::string_view item) {
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t end = list.find(';', pos);
        if (end == std::string_view::npos) end = list.size();
        if (trim(list.substr(pos, end - pos)) == item && !item.empty()) return true;
        pos = end + 1;
    }
    return false;
}

}  // namespace quellmoth::platform::plugins
