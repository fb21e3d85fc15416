#include "platform/assets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "platform/log.h"

namespace quellmoth::platform {
namespace {

constexpr const char *kTarget = "quellmoth_platform::assets";

int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string lower_extension(std::string_view path) {
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    std::string ext(path.substr(dot + 1));
    for (auto &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

struct ExtType {
    const char *ext;
    const char *mime;
};

constexpr std::array kTypes = {
    ExtType{"html", "text/html"},       ExtType{"htm", "text/html"},
    ExtType{"js", "text/javascript"},   ExtType{"mjs", "text/javascript"},
    ExtType{"css", "text/css"},         ExtType{"json", "application/json"},
    ExtType{"map", "application/json"}, ExtType{"txt", "text/plain"},
    ExtType{"svg", "image/svg+xml"},    ExtType{"png", "image/png"},
    ExtType{"jpg", "image/jpeg"},       ExtType{"jpeg", "image/jpeg"},
    ExtType{"gif", "image/gif"},        ExtType{"webp", "image/webp"},
    ExtType{"avif", "image/avif"},      ExtType{"ico", "image/vnd.microsoft.icon"},
    ExtType{"woff", "font/woff"},       ExtType{"woff2", "font/woff2"},
    ExtType{"ttf", "font/ttf"},         ExtType{"otf", "font/otf"},
    ExtType{"mp3", "audio/mpeg"},       ExtType{"wav", "audio/wav"},
    ExtType{"ogg", "audio/ogg"},        ExtType{"mp4", "video/mp4"},
    ExtType{"webm", "video/webm"},      ExtType{"wasm", "application/wasm"},
    ExtType{"xml", "application/xml"},  ExtType{"webmanifest", "application/manifest+json"},
};

std::string sniff(const Bytes &b) {
    auto starts = [&](const char *magic, size_t n) {
        return b.size() >= n && std::memcmp(b.data(), magic, n) == 0;
    };
    if (starts("\x89PNG", 4)) return "image/png";
    if (starts("\xff\xd8\xff", 3)) return "image/jpeg";
    if (starts("GIF8", 4)) return "image/gif";
    if (starts("\0asm", 4)) return "application/wasm";
    size_t i = 0;
    while (i < b.size() && (b[i] == ' ' || b[i] == '\n' || b[i] == '\r' || b[i] == '\t')) ++i;
    if (i < b.size() && b[i] == '<') return "text/html";
    return "application/octet-stream";
}

std::optional<ResolvedAsset> attempt(const AssetProvider &assets, const std::string &key) {
    auto bytes = assets.get(key);
    if (!bytes) return std::nullopt;
    ResolvedAsset r{key, mime_type_for(key, *bytes), std::move(*bytes)};
    return r;
}

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string mime_type_for(std::string_view path, const Bytes &content) {
    const std::string ext = lower_extension(path);
    for (const auto &t : kTypes) {
        if (ext == t.ext) return t.mime;
    }
    return sniff(content);
}

std::optional<ResolvedAsset> resolve_asset(const AssetProvider &assets, std::string_view request) {
    std::string_view p = request;
    if (ends_with(p, "/")) p.remove_suffix(1);
    std::string path = percent_decode(p);
    if (!path.empty() && path[0] == '/') path.erase(0, 1);
    if (path.empty()) path = "index.html";
    const std::string key = (!path.empty() && is_separator(path[0])) ? path : "/" + path;

    if (auto r = attempt(assets, key)) return r;
    const std::string with_html = path + ".html";
    log_debug(kTarget, "Asset `" + path + "` not found; fallback to " + with_html);
    if (auto r = attempt(assets, key + ".html")) return r;
    const std::string with_index = path + "/index.html";
    log_debug(kTarget, "Asset `" + path + "` not found; fallback to " + with_index);
    if (auto r = attempt(assets, key + "/index.html")) return r;
    log_debug(kTarget, "Asset `" + path + "` not found; fallback to index.html");
    if (auto r = attempt(assets, "/index.html")) return r;
    log_error(kTarget, "Asset `" + path + "` not found, and no index.html to fall back to");
    return std::nullopt;
}

std::optional<Bytes> DirectoryAssets::get(std::string_view key) const {
    // Keys are URL paths: no parent steps, no backslashes, nothing outside the root.
    if (key.empty() || key[0] != '/' || key.find("..") != std::string_view::npos ||
        key.find('\\') != std::string_view::npos || key.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string path = root_ + std::string(key);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return std::nullopt;
    }
    Bytes out(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = read(fd, out.data() + done, out.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    out.resize(done);
    return out;
}

}  // namespace quellmoth::platform
