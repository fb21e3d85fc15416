#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.h"

namespace quellmoth::platform {

using Json = nlohmann::json;
// A command's answer keeps the order its keys were written in, as the web UI reads them.
using ReplyJson = nlohmann::ordered_json;
using CommandResult = Result<ReplyJson>;

// Answers one IPC call exactly once, from any thread. A responder destroyed without answering
// rejects the call, so a page never waits forever on a lost reply.
class Responder {
  public:
    using Sink = std::function<void(CommandResult)>;
    explicit Responder(Sink sink);
    Responder() = default;

    void resolve(ReplyJson value) const { reply(CommandResult(std::move(value))); }
    void reject(std::string text) const { reply(CommandResult::err(std::move(text))); }
    void reply(CommandResult result) const;
    bool answered() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

// The deepest nesting of arrays and objects a message from the page may have. The web UI's
// deepest argument is a few levels; a message nested 200,000 levels deep once ended the
// application (a JSON value is copied and torn down recursively).
constexpr size_t kMaxIpcDepth = 128;

// The page's message `text` as JSON. Errors: "malformed IPC message", or "IPC message nested
// deeper than 128 levels", for which nothing is built.
Result<Json> parse_ipc_message(std::string_view text);

// One call of the web UI: a command name and one JSON object of named arguments.
struct Invocation {
    std::string name;
    Json args = Json::object();
    std::string window_label;  // the window whose web view sent the call
    Responder responder;
};

// Argument decoding shared by every command, so that every command words a missing or
// ill-typed argument the same way.
// "invalid args `name` for command `get_env_var`: command get_env_var missing required key name"
Result<std::string> arg_string(const Invocation &inv, const char *key);
Result<std::optional<std::string>> arg_optional_string(const Invocation &inv, const char *key);
Result<bool> arg_bool(const Invocation &inv, const char *key);
Result<uint64_t> arg_u64(const Invocation &inv, const char *key);
Result<int64_t> arg_i64(const Invocation &inv, const char *key);
Result<std::optional<int64_t>> arg_optional_i64(const Invocation &inv, const char *key);
Result<std::vector<std::string>> arg_string_list(const Invocation &inv, const char *key);
// The raw member (for structured arguments such as bounds); an error when it is missing.
Result<Json> arg_json(const Invocation &inv, const char *key);
// The same error text, for decoders of structured arguments.
std::string arg_error(const Invocation &inv, const char *key, const std::string &why);

}  // namespace quellmoth::platform
