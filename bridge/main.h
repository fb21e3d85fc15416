#pragma once
// The bridge agent's command line: the role choice, the option parser shared with the
// subcommands, and run mode's preparation before the daemon takes over.

#include <cstdint>
#include <cstdio>

constexpr const char *BRIDGE_VERSION = "d1d7fa9";
constexpr const char *BRIDGE_PROGRAM = "quellmoth-bridge";

// The backend host when neither an option, the profile nor NOISE_BACKEND_HOST names one.
#ifndef QUELLMOTH_DEFAULT_API_HOST
#define QUELLMOTH_DEFAULT_API_HOST "api.quellmoth.com"
#endif

// The entry: argv[1] "__job" selects a job worker; otherwise a subcommand, the version, or
// run mode. The result is the process exit code.
int bridge_main(int argc, char **argv);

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

// A long-option row; a row with a null name ends the table.
struct long_option {
    const char *name;
    int has_arg;  // 0 or 1
    int letter;
};

struct getopt_state {
    int optind;     // first word not yet consumed, counting the moved non-options out
    int optopt;     // the option letter last seen
    char *optarg;   // the value of the option just returned, or null
    int longindex;  // row of the long option just returned, -1 otherwise
    int next;       // next word to examine
    int charpos;    // position inside a cluster of short options; 0 at a word's start
    int nonopts;    // non-option words skipped so far
};
constexpr getopt_state GETOPT_INIT = {1, 0, nullptr, -1, 1, 0, 0};

// One option per call: its letter, ':' for a missing value, '?' for an unknown or
// ambiguous one, -1 when none is left. With `permute`, options move in front of the
// operands, which keep their order.
int getopt_long_permute(getopt_state *st, int argc, char **argv, int permute, const char *shortopts,
                        const long_option *longopts);
// Moves argv[index] in front of the `count` words before it.
void getopt_rotate(char **argv, int index, int count);
// Prints the error and the usage line to standard error and exits with code 1.
[[noreturn]] void option_error_exit(const char *prog, const char *usage, int argc, char **argv,
                                    const getopt_state *st, int result);
void print_usage_line(FILE *stream, const char *prog, const char *usage);
void print_help();

// 1 for a loopback or private host (by its text alone), else 0.
int is_local_host(const char *host);
// The leading decimal number of a text (optional blanks and sign), saturated to 32 bits;
// 0 when there is none.
long parse_decimal_prefix(const char *text);
// 64 hexadecimal characters into 32 bytes. 0, or -1.
int parse_hex_key(const char *text, uint8_t out[32]);
