#include "bridge/top/run_mode.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/cli.h"
#include "bridge/base/parse.h"
#include "bridge/base/secret_arg.h"
#include "bridge/base/shells.h"
#include "bridge/base/stop.h"
#include "bridge/base/version.h"
#include "bridge/device/creds.h"
#include "bridge/device/identity.h"
#include "bridge/device/policy.h"
#include "bridge/jobs/cloud_ssh.h"
#include "bridge/runs/pool.h"
#include "bridge/runs/probe_link.h"
#include "bridge/runs/session.h"
#include "bridge/top/account.h"
#include "bridge/top/agent.h"
#include "bridge/top/daemon.h"
#include "bridge/top/dispatch.h"
#include "bridge/top/jobs_link.h"
#include "bridge/top/run_link.h"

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

int run_mode(int argc, char **argv, void (*help)()) {
    run_options opt = {};
    getopt_state st = GETOPT_INIT;
    for (;;) {
        const int c = getopt_long_permute(&st, argc, argv, 1, RUN_SHORTOPTS, RUN_LONGOPTS);
        if (c == -1) break;
        switch (c) {
            case 'h':
                help();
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
    // Forked once a token given on the command line or in the environment is blanked there (a
    // child forked earlier kept it readable in its own /proc cmdline) and before the device's
    // secret is read from its file.
    probe_link_start();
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
    stop_install();
    policy_load();
    policy_print_status();
    const char *spare_init = session_posix_init_line(shell_find(nullptr));
    pool_init(nullptr, spare_init, std::strlen(spare_init));

    bridge_ctx *ctx = static_cast<bridge_ctx *>(std::calloc(1, sizeof(bridge_ctx)));
    if (!ctx) return 1;
    local_endpoint_init(&ctx->local);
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
