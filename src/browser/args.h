// Reads a browser command's JSON arguments key by key, in the command's order, with the
// framework's argument decoding. The first key that fails sets the argument error and every
// later read is skipped.
#pragma once

#include "browser/bounds.h"

#include "platform/ipc.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quellmoth::browser {

class ArgReader {
  public:
    ArgReader(std::string_view command, const nlohmann::json &args);

    bool text(const char *key, std::string *out);
    bool optional_text(const char *key, std::optional<std::string> *out);
    bool boolean(const char *key, bool *out);
    bool u64(const char *key, uint64_t *out);
    bool i32(const char *key, int32_t *out);
    bool optional_u8(const char *key, std::optional<uint8_t> *out);
    bool bounds(const char *key, Bounds *out);
    // The raw member; none when it is absent or null.
    bool optional_json(const char *key, std::optional<nlohmann::json> *out);
    // Sets the argument error for key (a structured argument's decoder found it wrong).
    bool fail(const char *key, const std::string &why);

    bool ok() const { return error_.empty(); }
    // "invalid args `key` for command `name`: reason"
    const std::string &error() const { return error_; }

  private:
    template <class T, class Out>
    bool take(platform::Result<T> r, Out *out);

    platform::Invocation inv_;
    std::string error_;
};

}  // namespace quellmoth::browser
