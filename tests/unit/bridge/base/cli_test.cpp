// The option parser shared by run mode and the subcommands, and the small text tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/base/cli.h"
#include "bridge/base/parse.h"

namespace {

const long_option kLong[] = {
    {"help", 0, 'h'},      {"host", 1, 'H'},          {"port", 1, 'p'},
    {"profile", 1, 'P'},   {"kill", 0, 'K'},          {"vantrel", 1, 'M'},
    {"workspace", 1, 'W'}, {"session-token", 1, 'A'}, {nullptr, 0, 0},
};

struct Parsed {
    std::string seen;  // letter=value;... in order
    std::vector<std::string> argv_after;
    int optind;
    int last;
};

Parsed parse(std::vector<std::string> words) {
    words.insert(words.begin(), "prog");
    std::vector<char *> argv;
    for (auto &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    getopt_state st = GETOPT_INIT;
    Parsed p;
    const int argc = static_cast<int>(words.size());
    for (;;) {
        const int c = getopt_long_permute(&st, argc, argv.data(), 1, "hH:p:P:A:", kLong);
        p.last = c;
        if (c == -1) break;
        p.seen += static_cast<char>(c);
        if (st.optarg) p.seen += "=" + std::string(st.optarg);
        p.seen += ";";
        if (c == '?' || c == ':') break;
    }
    for (int i = 1; i < argc; i++) p.argv_after.push_back(argv[i]);
    p.optind = st.optind;
    return p;
}

TEST(Getopt, Table) {
    struct Case {
        std::vector<std::string> words;
        std::string seen;
    } cases[] = {
        {{"--ho", "x"}, "H=x;"},
        {{"--p", "5"}, "?;"},
        {{"--port"}, ":;"},
        {{"--port=4001"}, "p=4001;"},
        {{"-p4001"}, "p=4001;"},
        {{"-p", "4001"}, "p=4001;"},
        {{"--port", "--kill"}, "p=--kill;"},
        {{"--kill=yes"}, "K;"},
        {{"op", "--kill", "op2"}, "K;"},
        {{"--", "--kill"}, ""},
        {{"--versions"}, "?;"},
        {{"-x"}, "?;"},
        {{"-hH", "h"}, "h;H=h;"},
        {{"-Hhost"}, "H=host;"},
        {{"-A"}, ":;"},
        {{"--session-token", "t", "--vantrel=u"}, "A=t;M=u;"},
        {{"--s", "t"}, "A=t;"},
        {{"-", "--kill"}, "K;"},
    };
    for (const auto &c : cases) {
        const Parsed p = parse(c.words);
        std::string joined;
        for (const auto &w : c.words) joined += w + " ";
        EXPECT_EQ(p.seen, c.seen) << joined;
    }
}

TEST(Getopt, OptionsMoveInFrontAndOperandsKeepTheirOrder) {
    const Parsed p = parse({"a", "--host", "h", "b", "-p", "1", "c", "--kill"});
    EXPECT_EQ(p.seen, "H=h;p=1;K;");
    EXPECT_EQ(p.argv_after,
              (std::vector<std::string>{"--host", "h", "-p", "1", "--kill", "a", "b", "c"}));
    EXPECT_EQ(p.optind, 6);
    const Parsed q = parse({"a", "--", "--kill", "b"});
    EXPECT_EQ(q.argv_after, (std::vector<std::string>{"--", "a", "--kill", "b"}));
    EXPECT_EQ(q.optind, 2);
}

void run_error(std::vector<std::string> words) {
    words.insert(words.begin(), "prog");
    std::vector<char *> argv;
    for (auto &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    getopt_state st = GETOPT_INIT;
    const int argc = static_cast<int>(words.size());
    for (;;) {
        const int c = getopt_long_permute(&st, argc, argv.data(), 1, "hH:p:P:A:", kLong);
        if (c == -1) break;
        if (c == '?' || c == ':')
            option_error_exit("quellmoth-bridge", "", argc, argv.data(), &st, c);
    }
    std::exit(0);
}

TEST(Getopt, ErrorsNameTheWordAndExitOne) {
    EXPECT_EXIT(run_error({"op", "--p", "5"}), testing::ExitedWithCode(1),
                "error: unknown option --p\nUsage: quellmoth-bridge \n");
    EXPECT_EXIT(run_error({"--kill", "--port"}), testing::ExitedWithCode(1),
                "error: missing value for --port\n");
    EXPECT_EXIT(run_error({"-Kz"}), testing::ExitedWithCode(1), "error: unknown option -Kz\n");
}

TEST(CommandLineText, LocalHostAndUuidAndNumbers) {
    struct {
        const char *host;
        int local;
    } hosts[] = {
        {"172.15.0.1", 0},  {"172.16.0.1", 1},  {"172.31.9.9", 1},
        {"172.32.0.1", 0},  {"127.example", 1}, {"LOCALHOST", 0},
        {nullptr, 0},       {"localhost", 1},   {"[::1]", 1},
        {"::1", 1},         {"10.0.0.5", 1},    {"192.168.1.1", 1},
        {"192.169.1.1", 0}, {"172.", 0},        {"172.99999999999999999999", 0},
    };
    for (const auto &h : hosts)
        EXPECT_EQ(is_local_host(h.host), h.local) << (h.host ? h.host : "null");
    EXPECT_EQ(parse_decimal_prefix("4001"), 4001);
    EXPECT_EQ(parse_decimal_prefix("70000"), 70000);
    EXPECT_EQ(parse_decimal_prefix("abc"), 0);
    EXPECT_EQ(parse_decimal_prefix("99999999999999999999"), 2147483647);
    EXPECT_EQ(parse_decimal_prefix("-99999999999999999999"), -2147483648L);
    uint8_t key[32];
    EXPECT_EQ(parse_hex_key(std::string(64, 'a').c_str(), key), 0);
    EXPECT_EQ(key[0], 0xaa);
    EXPECT_EQ(parse_hex_key(std::string(63, 'a').c_str(), key), -1);
    EXPECT_EQ(parse_hex_key((std::string(62, 'a') + "zz").c_str(), key), -1);
}

}  // namespace
