#pragma once
// Run mode: the bridge's role when no subcommand is named. Reads its options, logs in on
// first run, prepares the record and hands it to the daemon.

#include <cstdint>

// Run mode's values, all null or 0 at start.
struct run_options {
    const char *host;
    const char *port_text;
    const char *profile;
    int32_t kill;
    const char *vantrel_todo;
    const char *workspace;
    const char *session_token;
};

// The process exit code. `help` prints the help for -h / --help.
int run_mode(int argc, char **argv, void (*help)());
