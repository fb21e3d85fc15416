// Secret option values leave the child's command line for its environment; every other word
// stays where it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/bridge_proc/bridge_command.h"
#include "src/bridge_proc/bridge_secrets.h"

using namespace quellmoth::bridge_proc;
using Words = std::vector<std::string>;

TEST(BridgeSecrets, ValuesMoveToTheEnvironment) {
    struct Case {
        Words args, out, env;
    } cases[] = {
        {{"login", "--token", "T0K", "--host", "h"},
         {"login", "--token", "", "--host", "h"},
         {"QUELLMOTH_LOGIN_TOKEN=T0K"}},
        {{"login", "--token=T0K"}, {"login", "--token="}, {"QUELLMOTH_LOGIN_TOKEN=T0K"}},
        {{"--vantrel", "u", "-A", "S"},
         {"--vantrel", "u", "-A", ""},
         {"QUELLMOTH_VANTREL_TOKEN=S"}},
        {{"--session-token=S=x"}, {"--session-token="}, {"QUELLMOTH_VANTREL_TOKEN=S=x"}},
        {{"--session-token", "S"}, {"--session-token", ""}, {"QUELLMOTH_VANTREL_TOKEN=S"}},
        // no value to move: the agent reports the missing value as typed
        {{"login", "--token"}, {"login", "--token"}, {}},
        // after "--" every word is an operand
        {{"--", "--token", "T"}, {"--", "--token", "T"}, {}},
        // names that only look alike stay
        {{"--tokens", "x", "--token-file", "y"}, {"--tokens", "x", "--token-file", "y"}, {}},
    };
    for (const Case &c : cases) {
        const auto got = hand_over_secrets(c.args);
        EXPECT_EQ(got.args, c.out) << c.args.size();
        EXPECT_EQ(got.env, c.env) << c.args.size();
    }
}

TEST(BridgeSecrets, TheCommandCarriesThemToTheChild) {
    auto built = build_bridge_command("/bin/prog", {"login", "--token", "T0K"});
    const auto &command = built.value();
    EXPECT_EQ(command.argv, (Words{"/bin/prog", "bridge", "login", "--token", ""}));
    EXPECT_EQ(command.env, (Words{"QUELLMOTH_LOGIN_TOKEN=T0K"}));
}
