#include "bridge/base/cli.h"

#include <cstdlib>
#include <cstring>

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
