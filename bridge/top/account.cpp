#include "bridge/top/account.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/cli.h"
#include "bridge/base/json.h"
#include "bridge/base/net.h"
#include "bridge/base/parse.h"
#include "bridge/base/secret_arg.h"
#include "bridge/base/version.h"
#include "bridge/device/creds.h"
#include "bridge/device/identity.h"

extern char **environ;

namespace {

constexpr size_t ADDRESS_CAP = 280;
// The identity travels with login and enrolment requests. Its buffer is the one that always
// holds it (a long working folder or home makes it grow past a kilobyte), and the requests
// that carry it leave that much room, so enrolling never fails for where it was started.
constexpr size_t IDENTITY_CAP = IDENTITY_JSON_CAP;
constexpr size_t IDENTITY_REQUEST_CAP = 2048 + IDENTITY_JSON_CAP;
constexpr size_t DEVICE_NAME_ESCAPED_CAP = 256;

// Cleared by --no-browser.
int g_open_browser = 1;

void fill_request_id(char out[9]) {
    uint8_t raw[4] = {0, 0, 0, 0};
    random_bytes(raw, sizeof raw);
    std::snprintf(out, 9, "%02x%02x%02x%02x", raw[0], raw[1], raw[2], raw[3]);
}

// The request's opening: {"id":"…","type":"…","payload":{
json_writer &begin_request(json_writer &w, const char *type) {
    char id[9];
    fill_request_id(id);
    return w.raw("{\"id\":").str(id).raw(",\"type\":").str(type).raw(",\"payload\":{");
}

// Closes the payload and the request and terminates the text (the writer leaves a byte free).
// Whether it all fitted.
bool end_request(json_writer &w) {
    if (w.raw("}}").done() < 0) return false;
    w.buf[w.pos] = '\0';
    return true;
}

// The text from the first '{' after the key `"name"`, so that a nested object's members can
// be looked up from there; null when the key or the brace is missing.
const char *object_after(const char *reply, const char *name) {
    char pattern[32];
    std::snprintf(pattern, sizeof pattern, "\"%s\"", name);
    const char *at = std::strstr(reply, pattern);
    if (!at) return nullptr;
    return std::strchr(at + std::strlen(pattern), '{');
}

void read_member(const char *object, const char *key, char *buf, size_t size) {
    buf[0] = '\0';
    if (object) creds_json_get(object, key, buf, size);
}

// Device and user fields of a login or enrolment reply into a profile.
void read_account(const char *reply, creds_profile *p) {
    const char *device = object_after(reply, "device");
    const char *user = object_after(reply, "user");
    read_member(device, "id", p->deviceId, sizeof p->deviceId);
    read_member(device, "secret", p->deviceSecret, sizeof p->deviceSecret);
    read_member(device, "name", p->deviceName, sizeof p->deviceName);
    read_member(user, "id", p->userId, sizeof p->userId);
    read_member(user, "email", p->userEmail, sizeof p->userEmail);
    read_member(user, "name", p->userName, sizeof p->userName);
}

void sleep_ms(int ms) {
    struct timespec ts = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Hands an http(s) URL to the desktop's handler: xdg-open with the URL as its one argument,
// never through a shell. An intermediate child is reaped at once, so the handler is not left
// as this process's zombie.
void open_url(const char *url) {
    if (std::strncmp(url, "http://", 7) != 0 && std::strncmp(url, "https://", 8) != 0) return;
    const pid_t mid = fork();
    if (mid < 0) return;
    if (mid == 0) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        char *const argv[] = {const_cast<char *>("xdg-open"), const_cast<char *>(url), nullptr};
        pid_t pid;
        const int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
        _exit(rc == 0 ? 0 : 1);
    }
    int status;
    while (waitpid(mid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool browser_allowed() {
    const char *b = std::getenv("BROWSER");
    return g_open_browser && !(b && std::strcmp(b, "none") == 0);
}

}  // namespace

// ---- Address ------------------------------------------------------------------------------

void rpc_backend_address(const char *host, const char *port, char *buf, size_t size) {
    creds_profile p;
    creds_load_current(&p);
    const char *h = host;
    if (!h || !*h) h = p.backendHost[0] ? p.backendHost : nullptr;
    if (!h) h = std::getenv("NOISE_BACKEND_HOST");
    if (!h || !*h) h = QUELLMOTH_DEFAULT_API_HOST;
    const char *pt = port;
    if (!pt || !*pt) pt = std::getenv("NOISE_BACKEND_PORT");
    if (!pt || !*pt) {
        pt = is_local_host(h) ? "14100" : "4100";
        std::fprintf(stderr,
                     "[bridge] no port specified for host=%s, defaulting to %s (set "
                     "NOISE_BACKEND_PORT or --port to override)\n",
                     h, pt);
    }
    std::snprintf(buf, size, "%s:%s", h, pt);
}

// ---- Login by device approval -------------------------------------------------------------

int login_device_approval(const char *address, const char *client_name, const char *device_name,
                          const char *identity) {
    char host[RPC_HOST_CAP], port[RPC_PORT_CAP];
    const int split = rpc_split_address(address, host, port);
    if (split != 0) {
        std::fprintf(stderr, split == 1 ? "error: invalid backend address (missing port)\n"
                                        : "error: host too long\n");
        return -1;
    }
    rpc_conn c;
    uint8_t server_key[32];
    int rc = rpc_connect(&c, host, port, nullptr, server_key);
    if (rc != 0) {
        rpc_print_connect_failure(rc, address, host, port, true);
        return -1;
    }

    char request[IDENTITY_REQUEST_CAP];
    json_writer w = json_writer_at(request, sizeof request);
    begin_request(w, "cli.login.init").raw("\"clientName\":").str(client_name);
    if (w.ok && device_name && *device_name) {
        char escaped[DEVICE_NAME_ESCAPED_CAP + 2];
        json_writer e = json_writer_at(escaped, sizeof escaped);
        if (e.str(device_name).done() < 0) {
            std::fprintf(stderr, "error: device name too long\n");
            rpc_close(&c);
            return -1;
        }
        w.raw(",\"deviceName\":").raw(escaped, e.pos);
    }
    if (w.ok && identity && *identity) {
        if (std::strlen(identity) >= IDENTITY_CAP) {
            std::fprintf(stderr, "error: identity payload too long\n");
            rpc_close(&c);
            return -1;
        }
        w.raw(",\"identity\":").raw(identity);
    }
    if (!end_request(w)) {
        std::fprintf(stderr, "error: init request too long\n");
        rpc_close(&c);
        return -1;
    }

    char *reply = nullptr;
    if (rpc_call(&c, request, w.pos, &reply) < 0) {
        std::fprintf(stderr, "error: init request failed\n");
        rpc_close(&c);
        return -1;
    }
    char reason[RPC_REPLY_CAP];
    char code[256], url[1024];
    reply[std::min(std::strlen(reply), RPC_REPLY_CAP - 1)] = '\0';
    if (rpc_reply_failed(reply, reason, sizeof reason)) {
        std::fprintf(stderr, "error: init failed: %s\n", reason);
        std::free(reply);
        rpc_close(&c);
        return -1;
    }
    if (creds_json_get(reply, "code", code, sizeof code) != 1 || !*code ||
        creds_json_get(reply, "url", url, sizeof url) != 1 || !*url) {
        std::fprintf(stderr, "error: unexpected init response: %s\n", reply);
        std::free(reply);
        rpc_close(&c);
        return -1;
    }
    std::free(reply);

    std::fprintf(stderr, "\n\033[1m🔑 Open this URL to authorize:\033[0m\n\033[36m%s\033[0m\n\n",
                 url);
    if (browser_allowed()) open_url(url);
    std::fprintf(stderr, "Waiting for approval (expires in 10min)...\n");

    for (int cycle = 0; cycle < LOGIN_POLL_CYCLES; ++cycle) {
        sleep_ms(LOGIN_POLL_INTERVAL_MS);
        char poll[512];
        json_writer pw = json_writer_at(poll, sizeof poll);
        if (!end_request(begin_request(pw, "cli.login.poll").raw("\"code\":").str(code))) {
            std::fprintf(stderr, "error: poll request too long\n");
            rpc_close(&c);
            return -1;
        }
        char *answer = nullptr;
        if (rpc_call(&c, poll, pw.pos, &answer) < 0) {
            rpc_close(&c);
            std::fprintf(stderr, "Reconnecting...\n");
            if (rpc_connect(&c, host, port, server_key, nullptr) != 0) {
                std::fprintf(stderr, "error: reconnect failed\n");
                return -1;
            }
            continue;
        }
        answer[std::min(std::strlen(answer), RPC_REPLY_CAP - 1)] = '\0';
        if (rpc_reply_failed(answer, reason, sizeof reason)) {
            std::fprintf(stderr, "\033[31merror: poll failed: %s\033[0m\n", reason);
            std::free(answer);
            rpc_close(&c);
            return -1;
        }
        char status[32];
        creds_json_get(answer, "status", status, sizeof status);
        if (std::strcmp(status, "expired") == 0) {
            std::fprintf(stderr, "\033[31mLogin expired.\033[0m\n");
            std::free(answer);
            rpc_close(&c);
            return -1;
        }
        if (std::strcmp(status, "complete") != 0) {
            std::free(answer);
            continue;
        }
        rpc_close(&c);
        creds_profile p;
        std::memset(&p, 0, sizeof p);
        read_account(answer, &p);
        std::free(answer);
        if (!p.deviceId[0]) {
            std::fprintf(stderr, "error: approved but no device credentials in response\n");
            return -1;
        }
        std::snprintf(p.backendHost, sizeof p.backendHost, "%s", host);
        rpc_key_to_hex(server_key, p.backendPubkey);
        const int saved = creds_save_profile(creds_current_profile(), &p);
        secure_wipe(&p, sizeof p);
        if (saved != 0) {
            std::fprintf(stderr, "error: failed to save credentials\n");
            return -1;
        }
        char path[1024] = "";
        creds_path(path, sizeof path);
        std::fprintf(stderr, "\033[32m✅ Login successful! Credentials saved to %s\033[0m\n", path);
        return 0;
    }
    rpc_close(&c);
    return -1;
}

// ---- Enrolment with a token ---------------------------------------------------------------

static bool device_name_char(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

int enroll_redeem(const char *token, const char *device_name, const char *host, const char *port) {
    char address[ADDRESS_CAP];
    rpc_backend_address(host, port, address, sizeof address);
    char identity[IDENTITY_CAP];
    if (identity_json(identity, sizeof identity, 1) < 0) {
        std::fprintf(stderr, "error: failed to gather identity\n");
        return -1;
    }
    if (device_name && *device_name) {
        if (std::strlen(device_name) > 64 || !device_name_char(device_name[0])) {
            std::fprintf(
                stderr,
                "error: device name must start with a letter or number and be <=64 chars\n");
            return -1;
        }
        for (const char *q = device_name; *q; ++q) {
            if (!device_name_char(*q) && *q != '_') {
                std::fprintf(
                    stderr,
                    "error: device name can only contain letters, numbers and underscores\n");
                return -1;
            }
        }
    }
    char request[IDENTITY_REQUEST_CAP];
    json_writer w = json_writer_at(request, sizeof request);
    begin_request(w, "cli.enroll.redeem").raw("\"token\":").str(token);
    if (device_name && *device_name) w.raw(",\"deviceName\":").str(device_name);
    if (!end_request(w.raw(",\"identity\":").raw(identity))) {
        std::fprintf(stderr, "error: payload too long\n");
        return -1;
    }
    char reply[RPC_REPLY_CAP];
    char learned[65] = "";
    if (rpc_request(address, nullptr, request, w.pos, reply, sizeof reply, learned) < 0) {
        std::fprintf(stderr, "error: enroll redeem request failed\n");
        return -1;
    }
    char reason[RPC_REPLY_CAP];
    if (rpc_reply_failed(reply, reason, sizeof reason)) {
        std::fprintf(stderr, "error: %s\n", reason);
        return -1;
    }
    creds_profile p;
    std::memset(&p, 0, sizeof p);
    read_account(reply, &p);
    creds_json_get(reply, "apiToken", p.apiToken, sizeof p.apiToken);
    if (!p.deviceId[0] || !p.deviceSecret[0]) {
        std::fprintf(stderr, "error: unexpected response: %s\n", reply);
        secure_wipe(&p, sizeof p);
        return -1;
    }
    secure_wipe(reply, sizeof reply);
    const char *colon = std::strrchr(address, ':');
    const size_t hl = colon ? static_cast<size_t>(colon - address) : std::strlen(address);
    std::snprintf(p.backendHost, sizeof p.backendHost, "%.*s", static_cast<int>(hl), address);
    std::snprintf(p.backendPubkey, sizeof p.backendPubkey, "%s", learned);
    const int saved = creds_save_profile(creds_current_profile(), &p);
    char name[128], id[128];
    std::snprintf(name, sizeof name, "%s", p.deviceName);
    std::snprintf(id, sizeof id, "%s", p.deviceId);
    secure_wipe(&p, sizeof p);
    if (saved != 0) {
        std::fprintf(stderr, "error: failed to save credentials\n");
        return -1;
    }
    char path[1024] = "";
    creds_path(path, sizeof path);
    std::fprintf(stderr, "\033[32m✅ Enrolled as %s (device %s). Credentials saved to %s\033[0m\n",
                 name, id, path);
    return 0;
}

// ---- The shared login step ----------------------------------------------------------------

int login_first_run(const char *device_name, const char *token, const char *host,
                    const char *port) {
    creds_profile p;
    if (creds_load_current(&p) == 0 && p.deviceId[0] && p.deviceSecret[0]) {
        const char *who = p.userEmail[0]  ? p.userEmail
                          : p.userName[0] ? p.userName
                                          : "(unknown user)";
        std::fprintf(
            stderr,
            "\033[33mAlready logged in as %s (device %s). Reusing existing credentials.\033[0m\n",
            who, p.deviceId);
        std::fprintf(stderr, "Run `%s logout` first to switch user/device.\n", BRIDGE_PROGRAM);
        secure_wipe(&p, sizeof p);
        return 0;
    }
    secure_wipe(&p, sizeof p);
    if (token && *token) return enroll_redeem(token, device_name, host, port) == 0 ? 0 : 1;
    char address[ADDRESS_CAP];
    rpc_backend_address(host, port, address, sizeof address);
    char identity[IDENTITY_CAP];
    const bool have_identity = identity_json(identity, sizeof identity, 1) >= 0;
    return login_device_approval(address, "bridge", device_name,
                                 have_identity ? identity : nullptr) == 0
               ? 0
               : 1;
}

// ---- Subcommands --------------------------------------------------------------------------

enum { OPT_NO_BROWSER = 1000 };

int cmd_login(int argc, char **argv) {
    static const long_option options[] = {
        {"help", 0, 'h'},
        {"device-name", 1, 'n'},
        {"token", 1, 't'},
        {"host", 1, 'H'},
        {"port", 1, 'p'},
        {"profile", 1, 'P'},
        {"no-browser", 0, OPT_NO_BROWSER},
        {nullptr, 0, 0},
    };
    const char *usage = "login [--device-name NAME] [--token TOKEN] [--no-browser]";
    const char *device_name = nullptr, *token = nullptr, *host = nullptr, *port = nullptr,
               *profile = nullptr;
    g_open_browser = 1;
    getopt_state st = GETOPT_INIT;
    int ch;
    while ((ch = getopt_long_permute(&st, argc, argv, 1, "hn:t:H:p:P:", options)) != -1) {
        switch (ch) {
            case 'h':
                print_usage_line(stdout, BRIDGE_PROGRAM, usage);
                return 0;
            case 'n':
                device_name = st.optarg;
                break;
            case 't':
                token = secret_arg_take(st.optarg, LOGIN_TOKEN_ENV);
                break;
            case 'H':
                host = st.optarg;
                break;
            case 'p':
                port = st.optarg;
                break;
            case 'P':
                profile = st.optarg;
                break;
            case OPT_NO_BROWSER:
                g_open_browser = 0;
                break;
            default:
                option_error_exit(BRIDGE_PROGRAM, usage, argc, argv, &st, ch);
        }
    }
    // Shells and workers started later never inherit it.
    secret_env_drop(LOGIN_TOKEN_ENV);
    if (profile) {
        if (creds_select_profile(profile) != 0) return 2;
    } else if (is_local_host(host)) {
        if (creds_select_profile("dev") != 0) return 2;
    }
    return login_first_run(device_name, token, host, port) == 0 ? LOGIN_CONTINUE : 1;
}

int cmd_enroll(int argc, char **argv) {
    static const long_option options[] = {
        {"help", 0, 'h'}, {"ttl", 1, 'T'}, {"host", 1, 'H'}, {"port", 1, 'p'}, {nullptr, 0, 0},
    };
    const char *host = nullptr, *port = nullptr;
    long ttl = 300;
    getopt_state st = GETOPT_INIT;
    int ch;
    while ((ch = getopt_long_permute(&st, argc, argv, 1, "hT:H:p:", options)) != -1) {
        switch (ch) {
            case 'h':
                print_usage_line(stdout, BRIDGE_PROGRAM, "enroll");
                return 0;
            case 'T':
                ttl = parse_decimal_prefix(st.optarg);
                break;
            case 'H':
                host = st.optarg;
                break;
            case 'p':
                port = st.optarg;
                break;
            default:
                option_error_exit(BRIDGE_PROGRAM, "enroll", argc, argv, &st, ch);
        }
    }
    creds_profile p;
    if (creds_load_current(&p) != 0 || !p.deviceId[0] || !p.deviceSecret[0]) {
        std::fprintf(stderr, "error: no device credentials found. Run `%s login` first.\n",
                     BRIDGE_PROGRAM);
        return 1;
    }
    if (!p.backendPubkey[0]) {
        std::fprintf(stderr,
                     "error: credentials are missing backend pubkey. Run `%s logout && %s login` "
                     "to refresh.\n",
                     BRIDGE_PROGRAM, BRIDGE_PROGRAM);
        secure_wipe(&p, sizeof p);
        return 1;
    }
    char address[ADDRESS_CAP];
    rpc_backend_address(host, port, address, sizeof address);
    char request[1024];
    json_writer w = json_writer_at(request, sizeof request);
    begin_request(w, "cli.enroll.mint")
        .raw("\"deviceId\":")
        .str(p.deviceId)
        .raw(",\"secret\":")
        .str(p.deviceSecret)
        .raw(",\"ttlSec\":")
        .num(ttl);
    if (!end_request(w)) {
        std::fprintf(stderr, "error: request too long\n");
        secure_wipe(&p, sizeof p);
        return 1;
    }
    char reply[RPC_REPLY_CAP];
    const long n =
        rpc_request(address, p.backendPubkey, request, w.pos, reply, sizeof reply, nullptr);
    secure_wipe(request, sizeof request);
    secure_wipe(&p, sizeof p);
    if (n < 0) {
        std::fprintf(stderr, "error: mint request failed\n");
        return 1;
    }
    char reason[RPC_REPLY_CAP];
    if (rpc_reply_failed(reply, reason, sizeof reason)) {
        std::fprintf(stderr, "error: %s\n", reason);
        return 1;
    }
    char token[256], expires[32];
    if (creds_json_get(reply, "token", token, sizeof token) != 1 || !*token) {
        std::fprintf(stderr, "error: no token in response: %s\n", reply);
        return 1;
    }
    creds_json_get(reply, "expiresIn", expires, sizeof expires);
    std::fprintf(stderr, "\033[1m🔑 Enrollment token (expires in %s s):\033[0m\n",
                 expires[0] ? expires : "?");
    std::fprintf(stdout, "%s\n", token);
    std::fflush(stdout);
    std::fprintf(stderr, "\n\033[2mRun on the new host:\033[0m\n  %s login --token %s\n",
                 BRIDGE_PROGRAM, token);
    return 0;
}

// -h and --profile, shared by whoami and logout. 0 to go on, else the exit code + 1.
static int parse_profile_options(int argc, char **argv, const char *usage) {
    static const long_option options[] = {
        {"help", 0, 'h'},
        {"profile", 1, 'P'},
        {nullptr, 0, 0},
    };
    const char *profile = nullptr;
    getopt_state st = GETOPT_INIT;
    int ch;
    while ((ch = getopt_long_permute(&st, argc, argv, 1, "hP:", options)) != -1) {
        switch (ch) {
            case 'h':
                print_usage_line(stdout, BRIDGE_PROGRAM, usage);
                return 1;
            case 'P':
                profile = st.optarg;
                break;
            default:
                option_error_exit(BRIDGE_PROGRAM, usage, argc, argv, &st, ch);
        }
    }
    if (profile && creds_select_profile(profile) != 0) return 3;
    return 0;
}

int cmd_whoami(int argc, char **argv) {
    if (const int r = parse_profile_options(argc, argv, "whoami")) return r - 1;
    creds_profile p;
    if (creds_load_current(&p) != 0 || !p.deviceId[0] || !p.deviceSecret[0]) {
        std::fprintf(stderr, "Not logged in. Run `%s login` first.\n", BRIDGE_PROGRAM);
        return 1;
    }
    if (p.userName[0] && p.userEmail[0]) {
        std::printf("User:   %s <%s>\n", p.userName, p.userEmail);
    } else if (p.userEmail[0] || p.userName[0]) {
        std::printf("User:   %s\n", p.userEmail[0] ? p.userEmail : p.userName);
    } else {
        std::printf("User:   (unknown — log in again to refresh identity)\n");
    }
    std::printf("Device: %s (id: %s)\n", p.deviceName[0] ? p.deviceName : "(unnamed)", p.deviceId);
    char path[1024] = "";
    creds_path(path, sizeof path);
    std::printf("Config: %s\n", path);
    secure_wipe(&p, sizeof p);
    return 0;
}

int cmd_logout(int argc, char **argv) {
    if (const int r = parse_profile_options(argc, argv, "logout")) return r - 1;
    return creds_logout_profile();
}
