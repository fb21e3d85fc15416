#include "bridge/device/creds.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <cstdio>
#include <cstring>

#include "bridge/base/json.h"
#include "bridge/base/paths.h"
#include "bridge/base/private_file.h"

static char g_profile[CREDS_NAME_MAX + 1] = "default";

struct creds_field {
    const char *key;
    size_t offset;
    size_t size;
};

#define CREDS_FIELD(name) \
    { #name, offsetof(creds_profile, name), sizeof(creds_profile::name) }
static const creds_field CREDS_FIELDS[] = {
    CREDS_FIELD(apiToken),    CREDS_FIELD(deviceId),      CREDS_FIELD(deviceSecret),
    CREDS_FIELD(deviceName),  CREDS_FIELD(userId),        CREDS_FIELD(userEmail),
    CREDS_FIELD(userName),    CREDS_FIELD(backendHost),   CREDS_FIELD(backendPubkey),
    CREDS_FIELD(browserHost), CREDS_FIELD(browserPubkey),
};
#undef CREDS_FIELD

static char *field_of(creds_profile *p, const creds_field &f) {
    return reinterpret_cast<char *>(p) + f.offset;
}
static const char *field_of(const creds_profile *p, const creds_field &f) {
    return reinterpret_cast<const char *>(p) + f.offset;
}

int creds_dir(char *buf, size_t size) {
    return config_dir(buf, size);
}

int creds_path(char *buf, size_t size) {
    char dir[1024];
    if (creds_dir(dir, sizeof dir) != 0) return -1;
    const int n = std::snprintf(buf, size, "%s/credentials.json", dir);
    return n < 0 || static_cast<size_t>(n) >= size ? -1 : 0;
}

const char *creds_current_profile() {
    return g_profile;
}

bool creds_profile_name_valid(const char *name) {
    const size_t n = std::strlen(name);
    if (n < 1 || n > CREDS_NAME_MAX) return false;
    for (size_t i = 0; i < n; i++) {
        const char c = name[i];
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

int creds_select_profile(const char *name) {
    if (!name || !*name) {
        std::snprintf(g_profile, sizeof g_profile, "default");
        return 0;
    }
    if (!creds_profile_name_valid(name)) {
        std::fprintf(stderr, "error: invalid profile name '%s' (allowed: A-Z a-z 0-9 . _ -)\n",
                     name);
        return -1;
    }
    std::snprintf(g_profile, sizeof g_profile, "%s", name);
    return 0;
}

bool creds_is_known_key(const char *key, size_t len) {
    if (len == 4 && std::memcmp(key, "sets", 4) == 0) return true;
    for (const auto &f : CREDS_FIELDS) {
        if (std::strlen(f.key) == len && std::memcmp(f.key, key, len) == 0) return true;
    }
    return false;
}

int creds_json_get(const char *text, const char *key, char *buf, size_t size) {
    if (size) buf[0] = '\0';
    char pattern[64];
    const int pn = std::snprintf(pattern, sizeof pattern, "\"%s\"", key);
    if (pn < 0 || static_cast<size_t>(pn) >= sizeof pattern) return 0;
    const char *p = std::strstr(text, pattern);
    if (!p) return 0;
    p += pn;
    while (*p == '\t' || *p == ' ' || *p == ':') p++;
    if (std::strncmp(p, "null", 4) == 0) return 1;
    if (*p != '"') return 0;
    p++;
    size_t w = 0;
    while (*p && *p != '"') {
        char c = *p++;
        if (c == '\\' && *p) {
            const char e = *p++;
            switch (e) {
                case 'b':
                    c = '\b';
                    break;
                case 'f':
                    c = '\f';
                    break;
                case 'n':
                    c = '\n';
                    break;
                case 'r':
                    c = '\r';
                    break;
                case 't':
                    c = '\t';
                    break;
                default:
                    c = e;  // \" \\ \/ and any other letter stand for themselves
                    break;
            }
        }
        if (w + 1 < size) buf[w++] = c;
    }
    if (size) buf[w] = '\0';
    return 1;
}

int creds_json_escape(char *buf, size_t size, const char *text) {
    size_t w = 0;
    for (const char *p = text; *p; p++) {
        char esc[2] = {*p, 0};
        size_t n = 1;
        switch (*p) {
            case '\t':
                esc[0] = '\\', esc[1] = 't', n = 2;
                break;
            case '\n':
                esc[0] = '\\', esc[1] = 'n', n = 2;
                break;
            case '\r':
                esc[0] = '\\', esc[1] = 'r', n = 2;
                break;
            case '"':
                esc[0] = '\\', esc[1] = '"', n = 2;
                break;
            case '\\':
                esc[0] = '\\', esc[1] = '\\', n = 2;
                break;
            default:
                break;
        }
        if (w + n >= size) return -1;
        std::memcpy(buf + w, esc, n);
        w += n;
    }
    if (size == 0) return -1;
    buf[w] = '\0';
    return 0;
}

static bool is_scan_ws(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// The position just past the '}' that matches the '{' at p, counting braces outside
// strings; nullptr when it is never closed.
static const char *creds_json_object_end(const char *p) {
    int depth = 0;
    bool in_string = false;
    for (; *p; p++) {
        if (in_string) {
            if (*p == '\\' && p[1]) {
                p++;
            } else if (*p == '"') {
                in_string = false;
            }
        } else if (*p == '"') {
            in_string = true;
        } else if (*p == '{') {
            depth++;
        } else if (*p == '}') {
            if (--depth == 0) return p + 1;
        }
    }
    return nullptr;
}

// The '{' that opens the value of the first "sets", or nullptr.
static const char *sets_open(const char *text) {
    const char *p = std::strstr(text, "\"sets\"");
    if (!p) return nullptr;
    p += 6;
    while (is_scan_ws(*p) || *p == ':') p++;
    return *p == '{' ? p : nullptr;
}

// Walks the members of "sets"; for each calls fn(key, key_len, value, value_end) with the
// value's object span (nullptr when the value is no object). fn returns false to stop.
template <typename Fn>
static void walk_sets(const char *text, Fn fn) {
    const char *open = sets_open(text);
    if (!open) return;
    const char *close = creds_json_object_end(open);
    if (!close) return;
    const char *end = close - 1;
    const char *p = open + 1;
    for (;;) {
        while (p < end && (is_scan_ws(*p) || *p == ',')) p++;
        if (p >= end || *p != '"') return;
        const char *key = p + 1;
        const char *q = key;
        while (q < end && *q != '"') q += (*q == '\\' && q + 1 < end) ? 2 : 1;
        if (q >= end) return;
        const size_t key_len = static_cast<size_t>(q - key);
        p = q + 1;
        while (p < end && (is_scan_ws(*p) || *p == ':')) p++;
        if (p >= end || *p != '{') {
            fn(key, key_len, nullptr, nullptr);
            return;
        }
        const char *obj_end = creds_json_object_end(p);
        if (!obj_end || obj_end > end) return;
        if (!fn(key, key_len, p, obj_end)) return;
        p = obj_end;
    }
}

int creds_list_profiles(const char *text, char names[][CREDS_NAME_MAX + 1], int cap) {
    int count = 0;
    bool overflow = false;
    walk_sets(text, [&](const char *key, size_t len, const char *obj, const char *) {
        if (!obj) return false;
        if (count >= cap) {
            overflow = true;
            return false;
        }
        if (len >= 1 && len <= CREDS_NAME_MAX) {
            std::memcpy(names[count], key, len);
            names[count][len] = '\0';
            count++;
        }
        return true;
    });
    return overflow ? -1 : count;
}

int creds_find_profile_object(const char *text, const char *name, char *buf, size_t size) {
    int result = -1;
    const size_t name_len = std::strlen(name);
    walk_sets(text, [&](const char *key, size_t len, const char *obj, const char *obj_end) {
        if (!obj) return false;
        if (len != name_len || std::memcmp(key, name, len) != 0) return true;
        const size_t n = static_cast<size_t>(obj_end - obj);
        if (n < size) {
            std::memcpy(buf, obj, n);
            buf[n] = '\0';
            result = 0;
        }
        return false;
    });
    return result;
}

// Reads at most CREDS_MAX_FILE bytes. The count read, or -1 when the file cannot be opened.
static long read_creds_file(const char *path, char *buf) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    size_t have = 0;
    while (have < CREDS_MAX_FILE) {
        const ssize_t n = read(fd, buf + have, CREDS_MAX_FILE - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        have += static_cast<size_t>(n);
    }
    close(fd);
    buf[have] = '\0';
    return static_cast<long>(have);
}

static bool is_default_name(const char *name) {
    return !name || !*name || std::strcmp(name, "default") == 0;
}

static void load_fields(const char *text, creds_profile *out) {
    for (const auto &f : CREDS_FIELDS) creds_json_get(text, f.key, field_of(out, f), f.size);
    if (!out->apiToken[0]) creds_json_get(text, "apiKey", out->apiToken, sizeof out->apiToken);
}

int creds_load_profile(const char *name, creds_profile *out) {
    std::memset(out, 0, sizeof *out);
    char path[1280];
    if (creds_path(path, sizeof path) != 0) return -1;
    char text[CREDS_MAX_FILE + 1];
    if (read_creds_file(path, text) < 0) return -1;
    if (is_default_name(name)) {
        char *open = const_cast<char *>(sets_open(text));
        if (open) *open = '\0';
        load_fields(text, out);
    } else {
        char obj[CREDS_MAX_OBJECT];
        if (creds_find_profile_object(text, name, obj, sizeof obj) != 0) return -1;
        load_fields(obj, out);
    }
    return out->deviceId[0] ? 0 : -1;
}

int creds_load_current(creds_profile *out) {
    return creds_load_profile(g_profile, out);
}

static bool write_profile(FILE *f, const creds_profile *p, const char *indent, bool *first) {
    for (const auto &fd : CREDS_FIELDS) {
        const char *v = field_of(p, fd);
        if (!*v) continue;
        char esc[1024];
        if (creds_json_escape(esc, sizeof esc, v) != 0) return false;
        std::fprintf(f, "%s%s\"%s\": \"%s\"", *first ? "" : ",\n", indent, fd.key, esc);
        *first = false;
    }
    return true;
}

static void copy_unknown_keys(FILE *f, const char *text, size_t len, bool *first) {
    size_t cursor = 0;
    json_span key, value;
    json_type type;
    while (json_next_member(text, len, &cursor, &key, &value, &type) == 1) {
        if (creds_is_known_key(key.ptr, key.len)) continue;
        const char *v = type == JSON_STRING ? value.ptr - 1 : value.ptr;
        const size_t vlen = type == JSON_STRING ? value.len + 2 : value.len;
        std::fprintf(f, "%s  \"%.*s\": %.*s", *first ? "" : ",\n", static_cast<int>(key.len),
                     key.ptr, static_cast<int>(vlen), v);
        *first = false;
    }
}

struct named_entry {
    char name[CREDS_NAME_MAX + 1];
    creds_profile profile;
};

int creds_rewrite(const char *name, const creds_profile *p) {
    if (name && *name && !creds_profile_name_valid(name)) return -1;
    char path[1280];
    if (creds_path(path, sizeof path) != 0) return -1;
    creds_profile kept_default;
    creds_load_profile("default", &kept_default);
    char text[CREDS_MAX_FILE + 1] = "";
    long text_len = read_creds_file(path, text);
    char names[CREDS_MAX_PROFILES][CREDS_NAME_MAX + 1];
    int count = 0;
    if (text_len >= 0) {
        if (static_cast<size_t>(text_len) >= CREDS_MAX_FILE) {
            std::fprintf(stderr, "error: %s exceeds %d bytes — refusing to rewrite\n", path,
                         static_cast<int>(CREDS_MAX_OBJECT));
            return -1;
        }
        count = creds_list_profiles(text, names, CREDS_MAX_PROFILES);
        if (count < 0) {
            std::fprintf(stderr, "error: %s holds too many profiles — refusing to rewrite\n", path);
            return -1;
        }
    } else {
        text_len = 0;
    }
    const bool target_default = is_default_name(name);
    const creds_profile *def = target_default ? p : &kept_default;

    static named_entry list[CREDS_MAX_PROFILES];
    int listed = 0;
    bool placed = false;
    for (int i = 0; i < count; i++) {
        named_entry &e = list[listed];
        std::memcpy(e.name, names[i], sizeof e.name);
        if (!target_default && std::strcmp(names[i], name) == 0) {
            e.profile = *p;
            placed = true;
        } else if (creds_load_profile(names[i], &e.profile) != 0) {
            continue;
        }
        if (e.profile.deviceId[0]) listed++;
    }
    if (!target_default && !placed && p->deviceId[0]) {
        if (listed >= CREDS_MAX_PROFILES) {
            std::fprintf(stderr, "error: too many profiles (max %d)\n", CREDS_MAX_PROFILES);
            return -1;
        }
        std::snprintf(list[listed].name, sizeof list[listed].name, "%s", name);
        list[listed].profile = *p;
        listed++;
    }

    private_parents_make(path);  // failures are left to the open
    // The folder holds the device secret: private even when something else created it.
    char dir[1024];
    if (creds_dir(dir, sizeof dir) == 0) chmod(dir, 0700);
    char tmp[1300];
    const int fd = private_temp_open(path, tmp, sizeof tmp);
    if (fd < 0) return -1;
    FILE *f = fdopen(fd, "w");
    if (!f) {
        close(fd);
        private_temp_commit(tmp, path, false);
        return -1;
    }
    bool ok = true;
    bool first = true;
    std::fputs("{\n", f);
    if (def->deviceId[0]) ok = write_profile(f, def, "  ", &first) && ok;
    copy_unknown_keys(f, text, static_cast<size_t>(text_len), &first);
    if (listed > 0) {
        std::fprintf(f, "%s  \"sets\": {\n", first ? "" : ",\n");
        first = false;
        for (int i = 0; i < listed; i++) {
            std::fprintf(f, "    \"%s\": {\n", list[i].name);
            bool inner_first = true;
            ok = write_profile(f, &list[i].profile, "      ", &inner_first) && ok;
            std::fprintf(f, "\n    }%s\n", i + 1 < listed ? "," : "");
        }
        std::fputs("  }", f);
    }
    std::fputs("\n}\n", f);
    const bool stream_ok = !std::ferror(f);
    const bool closed_ok = std::fclose(f) == 0;
    for (auto &e : list) explicit_bzero(&e.profile, sizeof e.profile);
    explicit_bzero(&kept_default, sizeof kept_default);
    return private_temp_commit(tmp, path, ok && stream_ok && closed_ok);
}

int creds_save_profile(const char *name, const creds_profile *p) {
    creds_profile merged;
    creds_load_profile(name, &merged);
    for (const auto &f : CREDS_FIELDS) {
        const char *v = field_of(p, f);
        if (*v) std::snprintf(field_of(&merged, f), f.size, "%s", v);
    }
    const int r = creds_rewrite(name, &merged);
    explicit_bzero(&merged, sizeof merged);
    return r;
}

int creds_save_device_token(const char *token) {
    creds_profile p;
    std::memset(&p, 0, sizeof p);
    std::snprintf(p.apiToken, sizeof p.apiToken, "%s", token);
    const int r = creds_save_profile(g_profile, &p);
    explicit_bzero(&p, sizeof p);
    return r;
}

int creds_logout_profile() {
    char path[1280];
    if (creds_path(path, sizeof path) != 0) {
        std::fprintf(stderr, "error: failed to resolve config path\n");
        return 1;
    }
    creds_profile p;
    if (creds_load_current(&p) != 0) {
        std::fprintf(stderr, "Not logged in (profile '%s').\n", g_profile);
        return 0;
    }
    explicit_bzero(&p, sizeof p);
    const creds_profile empty{};
    if (creds_rewrite(g_profile, &empty) != 0) {
        std::fprintf(stderr, "error: failed to update %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    char text[CREDS_MAX_FILE + 1];
    const long n = read_creds_file(path, text);
    if (n >= 0) {
        char names[CREDS_MAX_PROFILES][CREDS_NAME_MAX + 1];
        creds_profile def;
        const bool has_default = creds_load_profile("default", &def) == 0;
        explicit_bzero(&def, sizeof def);
        const int named = creds_list_profiles(text, names, CREDS_MAX_PROFILES);
        bool only_known = true;
        size_t cursor = 0;
        json_span key, value;
        json_type type;
        while (json_next_member(text, static_cast<size_t>(n), &cursor, &key, &value, &type) == 1) {
            if (!creds_is_known_key(key.ptr, key.len)) only_known = false;
        }
        if (!has_default && named == 0 && only_known) unlink(path);
    }
    if (is_default_name(g_profile)) {
        std::fprintf(stderr, "\033[32m✅ Logged out. (%s)\033[0m\n", path);
    } else {
        std::fprintf(stderr, "\033[32m✅ Logged out profile '%s'.\033[0m\n", g_profile);
    }
    return 0;
}
