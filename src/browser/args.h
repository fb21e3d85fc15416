// Reads a browser command's JSON arguments key by key, in the command's order. The first key
// that fails sets the command layer's argument error and every later read is skipped.
#pragma once

#include "browser/bounds.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quellmoth::browser {

class ArgReader {
  public:
    ArgReader(std::string_view command, const nlohmann::json &args)
        : command_(command), args_(args) {}

    bool text(const char *key, std::string *out);
    bool optional_text(const char *key, std::optional<std::string> *out);
    bool boolean(const char *key, bool *out);
    bool u64(const char *key, uint64_t *out);
    bool i32(const char *key, int32_t *out);
    bool optional_u8(const char *key, std::optional<uint8_t> *out);
    bool bounds(const char *key, Bounds *out);

    bool ok() const { return error_.empty(); }
    // "invalid args `key` for command `name`: reason"
    const std::string &error() const { return error_; }

  private:
    // The member under key; null when absent. Sets the missing-key error for a required key.
    const nlohmann::json *member(const char *key, bool required);
    bool fail(const char *key, const std::string &reason);
    bool integer(const char *key, const nlohmann::json &v, int64_t min, uint64_t max,
                 const char *type, uint64_t *as_unsigned, int64_t *as_signed);

    std::string command_;
    const nlohmann::json &args_;
    std::string error_;
};

}  // namespace quellmoth::browser
