#include "platform/ipc.h"

#include <mutex>

namespace quellmoth::platform {

struct Responder::State {
    explicit State(Sink s) : sink(std::move(s)) {}
    ~State() {
        if (!answered && sink) sink(CommandResult::err("the command ended without a reply"));
    }
    std::mutex mu;
    Sink sink;
    bool answered = false;
};

namespace {

// The deepest nesting of `text`, counting brackets outside strings; stops past `limit`.
size_t nesting(std::string_view text, size_t limit) {
    size_t depth = 0, deepest = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest && (deepest = depth) > limit) break;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

Result<Json> parse_ipc_message(std::string_view text) {
    if (nesting(text, kMaxIpcDepth) > kMaxIpcDepth) {
        return Result<Json>::err("IPC message nested deeper than " + std::to_string(kMaxIpcDepth) +
                                 " levels");
    }
    Json message = Json::parse(text, nullptr, false);
    if (message.is_discarded()) return Result<Json>::err("malformed IPC message");
    return message;
}

Responder::Responder(Sink sink) : state_(std::make_shared<State>(std::move(sink))) {}

void Responder::reply(CommandResult result) const {
    if (!state_) return;
    Sink sink;
    {
        std::lock_guard lock(state_->mu);
        if (state_->answered) return;
        state_->answered = true;
        sink = std::move(state_->sink);
    }
    if (sink) sink(std::move(result));
}

bool Responder::answered() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mu);
    return state_->answered;
}

std::string arg_error(const Invocation &inv, const char *key, const std::string &why) {
    return "invalid args `" + std::string(key) + "` for command `" + inv.name + "`: " + why;
}

namespace {

std::string missing(const Invocation &inv, const char *key) {
    return arg_error(inv, key, "command " + inv.name + " missing required key " + std::string(key));
}

std::string wrong_type(const Invocation &inv, const char *key, const char *expected) {
    return arg_error(inv, key, std::string("invalid type: expected ") + expected);
}

const Json *member(const Invocation &inv, const char *key) {
    if (!inv.args.is_object()) return nullptr;
    auto it = inv.args.find(key);
    return it == inv.args.end() ? nullptr : &*it;
}

}  // namespace

Result<Json> arg_json(const Invocation &inv, const char *key) {
    const Json *v = member(inv, key);
    if (!v) return Result<Json>::err(missing(inv, key));
    return *v;
}

Result<std::string> arg_string(const Invocation &inv, const char *key) {
    const Json *v = member(inv, key);
    if (!v) return Result<std::string>::err(missing(inv, key));
    if (!v->is_string()) return Result<std::string>::err(wrong_type(inv, key, "a string"));
    return v->get<std::string>();
}

Result<std::optional<std::string>> arg_optional_string(const Invocation &inv, const char *key) {
    using R = Result<std::optional<std::string>>;
    const Json *v = member(inv, key);
    if (!v || v->is_null()) return R(std::nullopt);
    if (!v->is_string()) return R::err(wrong_type(inv, key, "a string"));
    return R(v->get<std::string>());
}

Result<bool> arg_bool(const Invocation &inv, const char *key) {
    const Json *v = member(inv, key);
    if (!v) return Result<bool>::err(missing(inv, key));
    if (!v->is_boolean()) return Result<bool>::err(wrong_type(inv, key, "a boolean"));
    return v->get<bool>();
}

Result<uint64_t> arg_u64(const Invocation &inv, const char *key) {
    const Json *v = member(inv, key);
    if (!v) return Result<uint64_t>::err(missing(inv, key));
    if (!v->is_number_unsigned() && !(v->is_number_integer() && v->get<int64_t>() >= 0)) {
        return Result<uint64_t>::err(wrong_type(inv, key, "u64"));
    }
    return v->get<uint64_t>();
}

Result<int64_t> arg_i64(const Invocation &inv, const char *key) {
    const Json *v = member(inv, key);
    if (!v) return Result<int64_t>::err(missing(inv, key));
    if (v->is_number_unsigned() && v->get<uint64_t>() > uint64_t(INT64_MAX)) {
        return Result<int64_t>::err(wrong_type(inv, key, "i64"));
    }
    if (!v->is_number_integer()) return Result<int64_t>::err(wrong_type(inv, key, "i64"));
    return v->get<int64_t>();
}

Result<std::optional<int64_t>> arg_optional_i64(const Invocation &inv, const char *key) {
    using R = Result<std::optional<int64_t>>;
    const Json *v = member(inv, key);
    if (!v || v->is_null()) return R(std::nullopt);
    auto r = arg_i64(inv, key);
    if (!r) return R::err(r.error());
    return R(*r);
}

Result<std::vector<std::string>> arg_string_list(const Invocation &inv, const char *key) {
    using R = Result<std::vector<std::string>>;
    const Json *v = member(inv, key);
    if (!v) return R::err(missing(inv, key));
    if (!v->is_array()) return R::err(wrong_type(inv, key, "a sequence"));
    std::vector<std::string> out;
    for (const auto &item : *v) {
        if (!item.is_string()) return R::err(wrong_type(inv, key, "a sequence of strings"));
        out.push_back(item.get<std::string>());
    }
    return out;
}

}  // namespace quellmoth::platform
