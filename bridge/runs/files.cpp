#include "bridge/runs/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/base64.h"
#include "bridge/base/json.h"
#include "bridge/base/paths.h"
#include "bridge/device/policy.h"

static const size_t WRITE_PIECE_MAX = size_t{1} << 30;

char *expand_home_tilde(const char *path) {
    const char *home = user_profile_dir();
    if (!home || !path_has_home_tilde(path)) return nullptr;
    size_t cap = std::strlen(home) + std::strlen(path) + 1;
    char *out = static_cast<char *>(std::malloc(cap));
    if (out && path_expand_tilde(path, home, out, cap) != 1) {
        std::free(out);
        out = nullptr;
    }
    return out;
}

static int fail(char *err, size_t cap, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(err, cap, fmt, ap);
    va_end(ap);
    return -1;
}

// The call's path argument, unescaped and with its tilde expanded; malloc'd. nullptr after
// writing the failure text (`fn` names the function in it).
static char *path_argument(const char *args, size_t args_size, const char *fn, char *err,
                           size_t err_cap) {
    json_span raw;
    if (!args || !json_get_string_span(args, args_size, "path", &raw) || raw.len == 0) {
        fail(err, err_cap, "%s requires args.path", fn);
        return nullptr;
    }
    char *path = static_cast<char *>(std::malloc(raw.len + 1));
    if (!path) {
        fail(err, err_cap, "out of memory");
        return nullptr;
    }
    long n = json_unescape(raw.ptr, raw.len, path, raw.len + 1);
    // An escaped NUL would cut the path short of what the backend named.
    if (n <= 0 || std::memchr(path, '\0', static_cast<size_t>(n))) {
        std::free(path);
        fail(err, err_cap, "%s: malformed args.path", fn);
        return nullptr;
    }
    if (char *expanded = expand_home_tilde(path)) {
        std::free(path);
        path = expanded;
    }
    return path;
}

// An optional integer argument (left as it is when absent). A number the 32-bit getter would
// have to saturate is refused, never moved to the nearest value it can hold. 0, or -1 after
// writing the failure text.
static int int_argument(const char *args, size_t args_size, const char *key, int32_t *out,
                        const char *fn, char *err, size_t err_cap) {
    if (!args || json_get_int_in_range(args, args_size, key, out) >= 0) return 0;
    return fail(err, err_cap, "%s: malformed args.%s", fn, key);
}

// The failure text of a refused open.
static void open_failure(const char *fn, const char *path, int error, char *err, size_t cap) {
    if (error == EACCES && policy_get()->present) {
        policy_denial_text(path, err, cap);
    } else if (error == ENOENT && std::strcmp(fn, "read_file_b64") == 0) {
        fail(err, cap, "read_file_b64: not found");
    } else {
        fail(err, cap, "%s: open failed", fn);
    }
}

static char *format_result(size_t cap, size_t *size, const char *fmt, ...) {
    char *out = static_cast<char *>(std::malloc(cap));
    if (!out) return nullptr;
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(out, cap, fmt, ap);
    va_end(ap);
    if (n < 0 || static_cast<size_t>(n) >= cap) {
        std::free(out);
        return nullptr;
    }
    *size = static_cast<size_t>(n);
    return out;
}

int file_write_b64(const char *args, size_t args_size, char **result, size_t *result_size,
                   char *err, size_t err_cap) {
    static const char *const FN = "write_file_b64";
    *result = nullptr;
    char *path = path_argument(args, args_size, FN, err, err_cap);
    if (!path) return -1;
    uint8_t *data = nullptr;
    int fd = -1;
    int r = -1;
    json_span b64;
    int32_t offset = 0, truncate_flag = 0;
    size_t count = 0, written = 0;
    struct stat st;
    long long total;

    if (!json_get_string_span(args, args_size, "dataB64", &b64)) {
        fail(err, err_cap, "write_file_b64 requires args.dataB64");
        goto done;
    }
    if (int_argument(args, args_size, "offset", &offset, FN, err, err_cap) != 0) goto done;
    if (offset < -1) {
        fail(err, err_cap, "write_file_b64: offset must be >= -1");
        goto done;
    }
    if (!json_get_bool(args, args_size, "truncate", &truncate_flag)) truncate_flag = offset == 0;
    if (offset == -1 && truncate_flag) {
        fail(err, err_cap, "write_file_b64: cannot combine offset=-1 (append) with truncate=true");
        goto done;
    }
    data = static_cast<uint8_t *>(std::malloc(b64.len / 4 * 3 + 4));
    if (!data) {
        fail(err, err_cap, "out of memory");
        goto done;
    }
    count = b64_decode(b64.ptr, b64.len, data, b64.len / 4 * 3 + 4);
    if (b64.len > 0 && count == 0) {
        fail(err, err_cap, "write_file_b64: invalid base64");
        goto done;
    }

    fd = policy_open(
        path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | (offset == -1 ? O_APPEND : 0), 0600);
    if (fd < 0) {
        open_failure(FN, path, errno, err, err_cap);
        goto done;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fail(err, err_cap, "write_file_b64: not a regular file");
        goto done;
    }
    if (count > 0 && offset > 0 && lseek(fd, offset, SEEK_SET) < 0) {
        fail(err, err_cap, "write_file_b64: seek failed");
        goto done;
    }
    while (written < count) {
        size_t piece = count - written < WRITE_PIECE_MAX ? count - written : WRITE_PIECE_MAX;
        ssize_t n = write(fd, data + written, piece);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(err, err_cap, "write_file_b64: write failed");
            goto done;
        }
        written += static_cast<size_t>(n);
    }
    if (truncate_flag && ftruncate(fd, static_cast<off_t>(offset > 0 ? offset : 0) +
                                           static_cast<off_t>(written)) != 0) {
        fail(err, err_cap, "write_file_b64: truncate failed");
        goto done;
    }
    total = fstat(fd, &st) == 0
                ? static_cast<long long>(st.st_size)
                : static_cast<long long>(offset > 0 ? offset : 0) + static_cast<long long>(written);
    *result =
        format_result(96, result_size, "{\"bytesWritten\":%zu,\"totalSize\":%lld}", written, total);
    if (!*result) {
        fail(err, err_cap, "out of memory");
        goto done;
    }
    r = 0;
done:
    if (fd >= 0) close(fd);
    std::free(data);
    std::free(path);
    return r;
}

int file_read_b64(const char *args, size_t args_size, char **result, size_t *result_size, char *err,
                  size_t err_cap) {
    static const char *const FN = "read_file_b64";
    *result = nullptr;
    char *path = path_argument(args, args_size, FN, err, err_cap);
    if (!path) return -1;
    uint8_t *data = nullptr;
    char *b64 = nullptr;
    int fd = -1;
    int r = -1;
    int32_t offset = 0, length = 0;
    size_t got = 0, b64_cap = 0, b64_len = 0;
    struct stat st;

    if (int_argument(args, args_size, "offset", &offset, FN, err, err_cap) != 0) goto done;
    if (offset < 0) {
        fail(err, err_cap, "read_file_b64: offset must be >= 0");
        goto done;
    }
    if (int_argument(args, args_size, "length", &length, FN, err, err_cap) != 0) goto done;
    if (length < 1 || static_cast<size_t>(length) > FILE_READ_MAX) {
        length = static_cast<int32_t>(FILE_READ_MAX);
    }
    fd = policy_open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0);
    if (fd < 0) {
        open_failure(FN, path, errno, err, err_cap);
        goto done;
    }
    if (fstat(fd, &st) != 0) {
        fail(err, err_cap, "read_file_b64: stat failed");
        goto done;
    }
    if (!S_ISREG(st.st_mode)) {
        fail(err, err_cap, "read_file_b64: not a regular file");
        goto done;
    }
    if (st.st_size > FILE_READ_SIZE_MAX) {
        fail(err, err_cap, "read_file_b64: file too large (max 200MB)");
        goto done;
    }
    data = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(length)));
    if (!data) {
        fail(err, err_cap, "out of memory");
        goto done;
    }
    while (got < static_cast<size_t>(length)) {
        ssize_t n = pread(fd, data + got, static_cast<size_t>(length) - got,
                          static_cast<off_t>(offset) + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            fail(err, err_cap, "read_file_b64: read failed");
            goto done;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    b64_cap = (got + 2) / 3 * 4 + 1;
    b64 = static_cast<char *>(std::malloc(b64_cap));
    if (!b64) {
        fail(err, err_cap, "out of memory");
        goto done;
    }
    b64_len = b64_encode(data, got, b64, b64_cap);
    if (got > 0 && b64_len == 0) {
        fail(err, err_cap, "read_file_b64: encode failed");
        goto done;
    }
    *result = format_result(b64_len + 128, result_size,
                            "{\"bytesRead\":%zu,\"totalSize\":%lld,\"eof\":%s,\"dataB64\":\"%s\"}",
                            got, static_cast<long long>(st.st_size),
                            static_cast<long long>(offset) + static_cast<long long>(got) >=
                                    static_cast<long long>(st.st_size)
                                ? "true"
                                : "false",
                            b64);
    if (!*result) {
        fail(err, err_cap, "read_file_b64: result overflow");
        goto done;
    }
    r = 0;
done:
    if (fd >= 0) close(fd);
    std::free(b64);
    std::free(data);
    std::free(path);
    return r;
}
