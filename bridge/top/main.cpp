#include "bridge/top/main.h"

#include <cstdio>
#include <cstring>

#include "bridge/base/version.h"
#include "bridge/device/policy.h"
#include "bridge/device/update.h"
#include "bridge/jobs/jobs.h"
#include "bridge/top/account.h"
#include "bridge/top/run_mode.h"

#ifndef QUELLMOTH_DOCS_URL
#define QUELLMOTH_DOCS_URL "https://docs.quellmoth.com/bridge"
#endif

namespace {

void print_help();

// A successful login goes on into run mode without reading its options again.
int login_then_run(int argc, char **argv) {
    const int r = cmd_login(argc, argv);
    if (r != LOGIN_CONTINUE) return r;
    return run_mode(1, argv - 1, print_help);
}

int print_version(int, char **) {
    std::printf("%s\n", BRIDGE_VERSION);
    return 0;
}

struct subcommand {
    const char *words[3];               // the words that select it as argv[1]
    int (*run)(int argc, char **argv);  // argv starts at the subcommand's word
    bool option;                        // listed among the options, after run mode's
    const char *help_left;
    const char *help_text;
};

// Every subcommand, in the order of the help text.
constexpr subcommand SUBCOMMANDS[] = {
    {{"login"},
     login_then_run,
     false,
     "login",
     "log in this device  [--token T] [--device-name NAME] [--no-browser]"},
    {{"logout"}, cmd_logout, false, "logout", "remove credentials"},
    {{"whoami"}, cmd_whoami, false, "whoami", "show current user/device"},
    {{"enroll"}, cmd_enroll, false, "enroll", "print a token to provision another device"},
    {{"update", "--update"}, cmd_update, false, "update", "install the latest release"},
    {{"policy"},
     cmd_policy,
     false,
     "policy",
     "confine the backend to listed workspaces on this device"},
    {{"--version", "-v", "version"}, print_version, true, "-v, --version", "print version"},
};

struct help_row {
    int indent;  // -1: a continuation line of the row before
    const char *left;
    const char *text;
};

// Run mode's options, which the subcommands do not take.
constexpr help_row RUN_MODE_HELP[] = {
    {6, "--kill", "replace a bridge already running for this device"},
    {6, "--vantrel TODO", "ephemeral session scoped to that todo (used by qlm-cli --isolated)"},
    {6, "--workspace P", "workspace root for --vantrel (default: cwd)"},
    {6, "--session-token T", "authenticate --vantrel with a token instead of this"},
    {-1, "", "device's credentials (env: QUELLMOTH_VANTREL_TOKEN)"},
    {2, "-h, --help", "show this help"},
};

void print_row(const help_row &r) {
    if (r.indent < 0) {
        std::printf("%24s%s\n", "", r.text);
        return;
    }
    const int used = r.indent + static_cast<int>(std::strlen(r.left));
    // A left text that reaches the column keeps two blanks before its description.
    const int pad = 24 - used >= 2 ? 24 - used : 2;
    std::printf("%*s%s%*s%s\n", r.indent, "", r.left, pad, "", r.text);
}

void print_help() {
    std::printf("%s %s \xE2\x80\x94 Quellmoth bridge\n\nUsage: %s [command] [options]\n\n",
                BRIDGE_PROGRAM, BRIDGE_VERSION, BRIDGE_PROGRAM);
    print_row({2, "(no args)", "run the bridge (logs in on first run)"});
    for (const subcommand &c : SUBCOMMANDS) {
        if (!c.option) print_row({2, c.help_left, c.help_text});
    }
    std::printf("\n");
    for (const help_row &r : RUN_MODE_HELP) print_row(r);
    for (const subcommand &c : SUBCOMMANDS) {
        if (c.option) print_row({2, c.help_left, c.help_text});
    }
    std::printf("\nDocs: %s\n", QUELLMOTH_DOCS_URL);
}

const subcommand *find_subcommand(const char *word) {
    for (const subcommand &c : SUBCOMMANDS) {
        for (const char *w : c.words) {
            if (w && std::strcmp(w, word) == 0) return &c;
        }
    }
    return nullptr;
}

}  // namespace

int bridge_main(int argc, char **argv) {
    if (argc >= 3 && std::strcmp(argv[1], "__job") == 0) {
        policy_load();
        return job_worker_run(argv[2], JOB_KINDS);
    }
    jobs_guard_and_locate_exe(argv[0]);
    if (argc >= 2) {
        if (const subcommand *c = find_subcommand(argv[1])) return c->run(argc - 1, argv + 1);
    }
    return run_mode(argc, argv, print_help);
}
