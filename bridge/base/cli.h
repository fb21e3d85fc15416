#pragma once
// The option parser shared by run mode and the subcommands: GNU getopt_long's behaviour
// (clusters, "--name=value", unique prefixes, permutation) without its global state.

#include <cstdio>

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
