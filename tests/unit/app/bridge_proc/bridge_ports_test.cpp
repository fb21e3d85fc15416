// The agent's ports follow the API address the application was pointed at, where that address
// says anything about them; a port set in the environment is left as it is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "src/bridge_proc/bridge_command.h"
#include "src/bridge_proc/bridge_ports.h"

using namespace quellmoth::bridge_proc;
using Words = std::vector<std::string>;

TEST(BridgePorts, FromTheApiAddress) {
    struct Case {
        const char *url;
        Words env;
    } cases[] = {
        {"http://127.0.0.1:4000", {"BRIDGE_PORT=4000", "NOISE_BACKEND_PORT=14100"}},
        {"http://localhost:40123/base/", {"BRIDGE_PORT=40123", "NOISE_BACKEND_PORT=50223"}},
        {"HTTP://[::1]:8080", {"BRIDGE_PORT=8080", "NOISE_BACKEND_PORT=18180"}},
        {"http://192.168.1.20:3001?x", {"BRIDGE_PORT=3001", "NOISE_BACKEND_PORT=13101"}},
        // no RPC port above the last one
        {"http://127.0.0.1:60000", {"BRIDGE_PORT=60000"}},
        // a remote backend's RPC port is not guessed
        {"http://backend.example:8080", {"BRIDGE_PORT=8080"}},
        {"http://172.32.0.1:8080", {"BRIDGE_PORT=8080"}},
        // the agent speaks no TLS; the service's own ports are the agent's defaults
        {"https://127.0.0.1:4443", {}},
        {"https://api.quellmoth.com", {}},
        {"http://127.0.0.1", {}},
        {"http://127.0.0.1:", {}},
        {"http://127.0.0.1:0", {}},
        {"http://127.0.0.1:65536", {}},
        {"http://127.0.0.1:4000x", {}},
        {"http://user@127.0.0.1:4000", {}},
        {"http://::1:4000", {}},
        {"ws://127.0.0.1:4000", {}},
        {"", {}},
    };
    for (const Case &c : cases) EXPECT_EQ(derived_port_env(c.url), c.env) << c.url;
}

class ScopedEnv {
  public:
    ScopedEnv(const char *name, const char *value) : name_(name) {
        if (const char *old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

  private:
    const char *name_;
    std::optional<std::string> old_;
};

TEST(BridgePorts, TheChildGetsThemUnlessTheEnvironmentSetsThem) {
    const ScopedEnv api(API_URL_ENV, "http://127.0.0.1:4100");
    const Words args{"--kill", "--host", "127.0.0.1"};
    {
        const ScopedEnv ws("BRIDGE_PORT", nullptr), rpc("NOISE_BACKEND_PORT", nullptr);
        const auto command = build_bridge_command("/bin/true", args).value();
        EXPECT_EQ(command.env, (Words{"BRIDGE_PORT=4100", "NOISE_BACKEND_PORT=14200"}));
    }
    {
        // An explicit setting wins, an empty one too.
        const ScopedEnv ws("BRIDGE_PORT", "4999"), rpc("NOISE_BACKEND_PORT", "");
        const auto command = build_bridge_command("/bin/true", args).value();
        EXPECT_EQ(command.env, Words{});
    }
    {
        const ScopedEnv none(API_URL_ENV, nullptr), ws("BRIDGE_PORT", nullptr);
        const auto command = build_bridge_command("/bin/true", args).value();
        EXPECT_EQ(command.env, Words{});
    }
}
