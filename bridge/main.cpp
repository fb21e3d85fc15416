#include "bridge/main.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "bridge/account.h"
#include "bridge/agent.h"
#include "bridge/cloud_ssh.h"
#include "bridge/creds.h"
#include "bridge/daemon.h"
#include "bridge/dispatch.h"
#include "bridge/identity.h"
#include "bridge/jobs.h"
#include "bridge/jobs_link.h"
#include "bridge/policy.h"
#include "bridge/pool.h"
#include "bridge/run_link.h"
#include "bridge/secret_arg.h"
#include "bridge/session.h"
#include "bridge/update.h"

#ifndef QUELLMOTH_DOCS_URL
#define QUELLMOTH_DOCS_URL "https://docs.quellmoth.com/bridge"
#endif

static const char RUN_SHORTOPTS[] = "hH:p:P:A:";
static const long_option RUN_LONGOPTS[] = {
    {"help", 0, 'h'},      {"host", 1, 'H'},          {"port", 1, 'p'},
    {"profile", 1, 'P'},   {"kill", 0, 'K'},          {"vantrel", 1, 'M'},
    {"workspace", 1, 'W'}, {"session-token", 1, 'A'}, {nullptr, 0, 0},
};

static const char *const SCRUBBED_ENV[] = {
    "QUELLMOTH_VANTREL_TOKEN", "QUELLMOTH_VANTREL_API_KEY",       "QUELLMOTH_API_TOKEN",
    "QMOTH_VANTREL_TOKEN",     "QMOTH_VANTREL_API_KEY",           "QMOTH_API_TOKEN",
    "NODE_CHANNEL_FD",         "NODE_CHANNEL_SERIALIZATION_MODE", LOGIN_TOKEN_ENV,
};

static char g_env_session_token[256];

// ---- Option parser ------------------------------------------------------------------------

void getopt_rotate(char **argv, int index, int count) {
    char *moved = argv[index];
    for (int i = index; i > index - count; i--) argv[i] = argv[i - 1];
    argv[index - count] = moved;
}

// The current word is used up together with `extra` value words: move them in front of the
// skipped operands.
static void consume_words(getopt_state *st, int argc, char **argv, int words) {
    for (int i = 0; i < words && st->next < argc; i++) {
        getopt_rotate(argv, st->next, st->nonopts);
        st->next++;
    }
    st->charpos = 0;
    st->optind = st->next - st->nonopts;
}

static int parse_long(getopt_state *st, int argc, char **argv, const long_option *longopts) {
    char *word = argv[st->next];
    const char *name = word + 2;
    const char *eq = std::strchr(name, '=');
    const size_t name_len = eq ? static_cast<size_t>(eq - name) : std::strlen(name);
    int exact = -1, exact_count = 0, prefix = -1, prefix_count = 0;
    for (int i = 0; longopts[i].name; i++) {
        if (std::strncmp(longopts[i].name, name, name_len) != 0) continue;
        if (std::strlen(longopts[i].name) == name_len) {
            exact = i;
            exact_count++;
        } else {
            prefix = i;
            prefix_count++;
        }
    }
    int row = -1;
    if (exact_count == 1) {
        row = exact;
    } else if (exact_count == 0 && prefix_count == 1) {
        row = prefix;
    }
    if (row < 0) {
        st->optopt = 0;
        consume_words(st, argc, argv, 1);
        return '?';
    }
    st->optopt = longopts[row].letter;
    st->longindex = row;
    if (!longopts[row].has_arg) {
        consume_words(st, argc, argv, 1);
        return longopts[row].letter;
    }
    if (eq) {
        st->optarg = const_cast<char *>(eq + 1);
        consume_words(st, argc, argv, 1);
        return longopts[row].letter;
    }
    if (st->next + 1 < argc) {
        st->optarg = argv[st->next + 1];
        consume_words(st, argc, argv, 2);
        return longopts[row].letter;
    }
    consume_words(st, argc, argv, 1);
    return ':';
}

static int parse_short(getopt_state *st, int argc, char **argv, const char *shortopts) {
    char *word = argv[st->next];
    if (st->charpos <= 0) st->charpos = 1;
    const char letter = word[st->charpos];
    st->optopt = static_cast<unsigned char>(letter);
    const char *spec = letter != ':' ? std::strchr(shortopts, letter) : nullptr;
    st->charpos++;
    const bool at_end = word[st->charpos] == '\0';
    if (!spec || letter == '\0') {
        if (at_end) consume_words(st, argc, argv, 1);
        return '?';
    }
    if (spec[1] != ':') {
        if (at_end) consume_words(st, argc, argv, 1);
        return letter;
    }
    if (!at_end) {
        st->optarg = word + st->charpos;
        consume_words(st, argc, argv, 1);
        return letter;
    }
    if (st->next + 1 < argc) {
        st->optarg = argv[st->next + 1];
        consume_words(st, argc, argv, 2);
        return letter;
    }
    consume_words(st, argc, argv, 1);
    return ':';
}

int getopt_long_permute(getopt_state *st, int argc, char **argv, int permute, const char *shortopts,
                        const long_option *longopts) {
    st->optarg = nullptr;
    st->longindex = -1;
    if (st->charpos > 0 && st->next < argc) return parse_short(st, argc, argv, shortopts);
    if (permute) {
        while (st->next < argc &&
               (argv[st->next][0] != '-' || std::strcmp(argv[st->next], "-") == 0)) {
            st->next++;
            st->nonopts++;
        }
    }
    if (st->next >= argc || argv[st->next][0] != '-' || std::strcmp(argv[st->next], "-") == 0) {
        st->optind = st->next - st->nonopts;
        return -1;
    }
    if (std::strcmp(argv[st->next], "--") == 0) {
        consume_words(st, argc, argv, 1);
        return -1;
    }
    if (argv[st->next][1] == '-') return parse_long(st, argc, argv, longopts);
    return parse_short(st, argc, argv, shortopts);
}

void print_usage_line(FILE *stream, const char *prog, const char *usage) {
    std::fprintf(stream, "Usage: %s %s\n", prog, usage);
}

void option_error_exit(const char *prog, const char *usage, int argc, char **argv,
                       const getopt_state *st, int result) {
    // Inside a cluster the word has not been used up yet: it is the one being read.
    const int at = st->charpos > 0 ? st->next : st->optind - 1;
    const char *word = at >= 1 && at < argc ? argv[at] : "option";
    if (result == ':') {
        std::fprintf(stderr, "error: missing value for %s\n", word);
    } else {
        std::fprintf(stderr, "error: unknown option %s\n", word);
    }
    print_usage_line(stderr, prog, usage);
    std::exit(1);
}

void print_help() {
    struct row {
        int indent;
        const char *left;
        const char *text;
    };
    static const row rows[] = {
        {2, "(no args)", "run the bridge (logs in on first run)"},
        {2, "login", "log in this device  [--token T] [--device-name NAME] [--no-browser]"},
        {2, "logout", "remove credentials"},
        {2, "whoami", "show current user/device"},
        {2, "enroll", "print a token to provision another device"},
        {2, "update", "install the latest release"},
        {2, "policy", "confine the backend to listed workspaces on this device"},
        {0, nullptr, nullptr},
        {6, "--kill", "replace a bridge already running for this device"},
        {6, "--vantrel TODO", "ephemeral session scoped to that todo (used by qlm-cli --isolated)"},
        {6, "--workspace P", "workspace root for --vantrel (default: cwd)"},
        {6, "--session-token T", "authenticate --vantrel with a token instead of this"},
        {-1, "", "device's credentials (env: QUELLMOTH_VANTREL_TOKEN)"},
        {2, "-h, --help", "show this help"},
        {2, "-v, --version", "print version"},
    };
    std::printf("%s %s \xE2\x80\x94 Quellmoth bridge\n\nUsage: %s [command] [options]\n\n",
                BRIDGE_PROGRAM, BRIDGE_VERSION, BRIDGE_PROGRAM);
    for (const row &r : rows) {
        if (!r.left) {
            std::printf("\n");
            continue;
        }
        if (r.indent < 0) {
            std::printf("%24s%s\n", "", r.text);
            continue;
        }
        const int used = r.indent + static_cast<int>(std::strlen(r.left));
        // A left text that reaches the column keeps two blanks before its description.
        const int pad = 24 - used >= 2 ? 24 - used : 2;
        std::printf("%*s%s%*s%s\n", r.indent, "", r.left, pad, "", r.text);
    }
    std::printf("\nDocs: %s\n", QUELLMOTH_DOCS_URL);
}

// ---- Small parsers ------------------------------------------------------------------------

int is_local_host(const char *host) {
    if (!host) return 0;
    if (std::strcmp(host, "localhost") == 0 || std::strcmp(host, "::1") == 0 ||
        std::strcmp(host, "[::1]") == 0) {
        return 1;
    }
    if (std::strncmp(host, "127.", 4) == 0 || std::strncmp(host, "10.", 3) == 0 ||
        std::strncmp(host, "192.168.", 8) == 0) {
        return 1;
    }
    if (std::strncmp(host, "172.", 4) == 0) {
        const char *p = host + 4;
        if (*p < '0' || *p > '9') return 0;
        long n = 0;
        for (; *p >= '0' && *p <= '9'; p++) {
            if (n < 1000) n = n * 10 + (*p - '0');
        }
        return n >= 16 && n <= 31;
    }
    return 0;
}

long parse_decimal_prefix(const char *text) {
    if (!text) return 0;
    const char *p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        if (v <= INT_MAX) v = v * 10 + (*p - '0');
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return static_cast<long>(v);
}

int parse_hex_key(const char *text, uint8_t out[32]) {
    if (!text || std::strlen(text) != 64) return -1;
    auto nib = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (int i = 0; i < 32; i++) {
        const int hi = nib(text[2 * i]), lo = nib(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return -1;
        out[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return 0;
}

// ---- Roles --------------------------------------------------------------------------------

static uint16_t resolve_port(const char *port_text, const char *host) {
    const char *text = port_text ? port_text : std::getenv("BRIDGE_PORT");
    if (text) {
        const long v = parse_decimal_prefix(text);
        return v >= 1 && v <= 65535 ? static_cast<uint16_t>(v) : 80;
    }
    if (std::strcmp(host, "localhost") == 0 || std::strcmp(host, "127.0.0.1") == 0 ||
        std::strcmp(host, "::1") == 0 || std::strcmp(host, "[::1]") == 0) {
        return 4000;
    }
    return 80;
}

static int run_mode(int argc, char **argv) {
    run_options opt = {};
    getopt_state st = GETOPT_INIT;
    for (;;) {
        const int c = getopt_long_permute(&st, argc, argv, 1, RUN_SHORTOPTS, RUN_LONGOPTS);
        if (c == -1) break;
        switch (c) {
            case 'h':
                print_help();
                return 0;
            case 'H':
                opt.host = st.optarg;
                break;
            case 'p':
                opt.port_text = st.optarg;
                break;
            case 'P':
                opt.profile = st.optarg;
                break;
            case 'K':
                opt.kill = 1;
                break;
            case 'M':
                opt.vantrel_todo = st.optarg;
                break;
            case 'W':
                opt.workspace = st.optarg;
                break;
            case 'A':
                opt.session_token = secret_arg_take(st.optarg, nullptr);
                break;
            default:
                option_error_exit(BRIDGE_PROGRAM, "", argc, argv, &st, c);
        }
    }

    bool env_token_too_long = false;
    // An empty -A value leaves the token to the environment (a launcher's way to keep it off
    // the command line).
    if ((!opt.session_token || !*opt.session_token) && opt.vantrel_todo) {
        const char *env = std::getenv("QUELLMOTH_VANTREL_TOKEN");
        if (env && *env) {
            if (std::strlen(env) > 255) {
                env_token_too_long = true;
            } else {
                std::snprintf(g_env_session_token, sizeof g_env_session_token, "%s", env);
                opt.session_token = g_env_session_token;
            }
        }
    }
    for (const char *name : SCRUBBED_ENV) secret_env_drop(name);
    if (env_token_too_long) {
        std::fprintf(stderr, "error: QUELLMOTH_VANTREL_TOKEN is too long (max %zu bytes).\n",
                     static_cast<size_t>(255));
        return 2;
    }
    if (opt.session_token && !opt.vantrel_todo) {
        std::fprintf(stderr, "error: --session-token requires --vantrel.\n");
        return 2;
    }
    if (opt.profile) {
        if (creds_select_profile(opt.profile) != 0) return 2;
    } else if (is_local_host(opt.host)) {
        creds_select_profile("dev");
    }

    static creds_profile creds;
    creds_load_current(&creds);
    if (!opt.session_token && (!creds.deviceId[0] || !creds.deviceSecret[0])) {
        std::fprintf(stderr, "No device credentials found. Starting login...\n\n");
        if (const int r = login_first_run(nullptr, nullptr, opt.host, nullptr)) return r;
        if (creds_load_current(&creds) != 0 || !creds.deviceId[0] || !creds.deviceSecret[0]) {
            std::fprintf(stderr, "error: login completed but no credentials saved.\n");
            return 1;
        }
    }

    daemon_config cfg = {};
    cfg.creds = &creds;
    if (opt.host) {
        cfg.host = opt.host;
    } else if (creds.backendHost[0]) {
        cfg.host = creds.backendHost;
        cfg.host_from_profile = 1;
    } else if (const char *env = std::getenv("NOISE_BACKEND_HOST"); env && *env) {
        cfg.host = env;
    } else {
        cfg.host = QUELLMOTH_DEFAULT_API_HOST;
    }
    cfg.port = resolve_port(opt.port_text, cfg.host);

    if (creds.backendPubkey[0]) {
        cfg.key_pinned = parse_hex_key(creds.backendPubkey, cfg.key) == 0;
    }
    if (!opt.session_token) {
        if (!creds.backendPubkey[0]) {
            std::fprintf(stderr,
                         "error: credentials are missing the backend pubkey.\nRun `%s logout && "
                         "%s login` to refresh.\n",
                         BRIDGE_PROGRAM, BRIDGE_PROGRAM);
            return 1;
        }
        if (!cfg.key_pinned) {
            std::fprintf(stderr, "error: stored backend pubkey is corrupt (re-run `%s login`).\n",
                         BRIDGE_PROGRAM);
            return 1;
        }
    }

    if (!opt.vantrel_todo && daemon_take_lock(&creds, opt.kill) != 0) return 1;

    std::fprintf(stderr, "Connecting to %s:%u (device: %.8s\xE2\x80\xA6, bridge %s) ...\n",
                 cfg.host, static_cast<unsigned>(cfg.port), creds.deviceId, BRIDGE_VERSION);
    policy_load();
    policy_print_status();
    pool_init(nullptr, SESSION_POSIX_INIT_LINE, std::strlen(SESSION_POSIX_INIT_LINE));

    bridge_ctx *ctx = static_cast<bridge_ctx *>(std::calloc(1, sizeof(bridge_ctx)));
    if (!ctx) return 1;
    ctx->local_listener = -1;
    ctx->user_label = creds.userEmail;
    ctx->session_token = opt.session_token;

    if (opt.vantrel_todo) {
        if (!uuid_text_valid(opt.vantrel_todo, std::strlen(opt.vantrel_todo))) {
            std::fprintf(stderr, "error: --vantrel requires a uuid todo id.\n");
            std::free(ctx);
            return 1;
        }
        ctx->vantrel = 1;
        std::snprintf(ctx->todo_id, sizeof ctx->todo_id, "%s", opt.vantrel_todo);
        if (opt.workspace) {
            if (std::strlen(opt.workspace) >= sizeof ctx->workspace) {
                std::fprintf(stderr, "error: --workspace path too long (max %zu bytes).\n",
                             sizeof ctx->workspace - 1);
                std::free(ctx);
                return 1;
            }
            std::snprintf(ctx->workspace, sizeof ctx->workspace, "%s", opt.workspace);
        } else if (!getcwd(ctx->workspace, sizeof ctx->workspace)) {
            std::fprintf(stderr, "error: --vantrel could not resolve cwd (pass --workspace).\n");
            std::free(ctx);
            return 1;
        }
        std::fprintf(stderr, "vantrel session for todo %s (workspace: %s)\n", ctx->todo_id,
                     ctx->workspace);
    }
    // Cloud SSH also needs the platform's support, which this one does not have: always off.
    const char *cloud_env = std::getenv("QUELLMOTH_CLOUD_SSH");
    ctx->cloud_ssh_enabled = !ctx->vantrel && cfg.key_pinned && !policy_get()->present &&
                             !(cloud_env && std::strcmp(cloud_env, "0") == 0) &&
                             cloud_ssh_platform_supported();
    identity_cloud_ssh = ctx->cloud_ssh_enabled;
    if (run_link_init(ctx) != 0) {
        std::fprintf(stderr, "error: out of memory allocating the session table\n");
        std::free(ctx);
        return 1;
    }
    jobs_link_init(ctx);
    return daemon_run(ctx, &cfg);
}

int bridge_main(int argc, char **argv) {
    if (argc >= 3 && std::strcmp(argv[1], "__job") == 0) {
        policy_load();
        return job_worker_run(argv[2]);
    }
    jobs_guard_and_locate_exe(argv[0]);
    if (argc >= 2) {
        const char *cmd = argv[1];
        if (std::strcmp(cmd, "login") == 0) {
            // A successful login goes on into run mode without reading its options again.
            const int r = cmd_login(argc - 1, argv + 1);
            if (r != LOGIN_CONTINUE) return r;
            return run_mode(1, argv);
        }
        if (std::strcmp(cmd, "logout") == 0) return cmd_logout(argc - 1, argv + 1);
        if (std::strcmp(cmd, "enroll") == 0) return cmd_enroll(argc - 1, argv + 1);
        if (std::strcmp(cmd, "whoami") == 0) return cmd_whoami(argc - 1, argv + 1);
        if (std::strcmp(cmd, "policy") == 0) return cmd_policy(argc - 1, argv + 1);
        if (std::strcmp(cmd, "update") == 0 || std::strcmp(cmd, "--update") == 0) {
            return cmd_update(argc - 1, argv + 1);
        }
        if (std::strcmp(cmd, "--version") == 0 || std::strcmp(cmd, "-v") == 0 ||
            std::strcmp(cmd, "version") == 0) {
            std::printf("%s\n", BRIDGE_VERSION);
            return 0;
        }
    }
    return run_mode(argc, argv);
}
