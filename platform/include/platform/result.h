#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quellmoth::platform {

// A value or an error text. Errors cross the IPC channel as plain text, so that is all they are.
template <class T>
class Result {
  public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    static Result err(std::string text) { return Result(Error{std::move(text)}); }

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T &value() & { return std::get<0>(v_); }
    const T &value() const & { return std::get<0>(v_); }
    T &&value() && { return std::get<0>(std::move(v_)); }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    const std::string &error() const { return std::get<1>(v_).text; }

  private:
    struct Error {
        std::string text;
    };
    explicit Result(Error e) : v_(std::in_place_index<1>, std::move(e)) {}
    std::variant<T, Error> v_;
};

// Success or an error text.
class Status {
  public:
    Status() = default;
    static Status err(std::string text) { return Status(std::move(text)); }
    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    const std::string &error() const { return *error_; }

  private:
    explicit Status(std::string text) : error_(std::move(text)) {}
    std::optional<std::string> error_;
};

}  // namespace quellmoth::platform
