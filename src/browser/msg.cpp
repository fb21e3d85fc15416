#include "browser/msg.h"

#include <nlohmann/json.hpp>

namespace quellmoth::browser {

namespace {

// Reads the message as a stream of events, so that neither a deep value nor a large skipped
// member is ever built in memory, and so that repeated keys can be told apart.
class MsgReader : public nlohmann::json_sax<nlohmann::json> {
  public:
    enum class Shape { none, object, array };
    enum class Role { skip, t, i };

    bool null() override { return scalar(Kind::null, nullptr); }
    bool boolean(bool) override { return scalar(Kind::other, nullptr); }
    bool number_integer(number_integer_t) override { return scalar(Kind::other, nullptr); }
    bool number_unsigned(number_unsigned_t) override { return scalar(Kind::other, nullptr); }
    bool number_float(number_float_t, const string_t &) override {
        return scalar(Kind::other, nullptr);
    }
    bool string(string_t &s) override { return scalar(Kind::string, &s); }
    bool binary(binary_t &) override { return false; }

    bool start_object(std::size_t) override { return open(Shape::object); }
    bool start_array(std::size_t) override { return open(Shape::array); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t &k) override {
        if (depth_ != 1) return true;
        if (k == "t") {
            if (seen_t_) return false;
            seen_t_ = true;
            role_ = Role::t;
        } else if (k == "i") {
            if (seen_i_) return false;
            seen_i_ = true;
            role_ = Role::i;
        } else {
            role_ = Role::skip;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string &,
                     const nlohmann::detail::exception &) override {
        return false;
    }

    std::optional<Msg> result() const {
        if (shape_ == Shape::object && has_t_) return msg_;
        if (shape_ == Shape::array && elements_ >= 1 && elements_ <= 2) return msg_;
        return std::nullopt;
    }

  private:
    enum class Kind { null, string, other };

    // What the member or element that a value at depth 1 stands for.
    Role role_at_top() {
        if (shape_ == Shape::object) return role_;
        const int index = elements_++;
        if (index == 0) return Role::t;
        if (index == 1) return Role::i;
        bad_ = true;  // a third element
        return Role::skip;
    }

    bool accept(Role role, Kind kind, std::string *s) {
        if (bad_) return false;
        if (role == Role::t) {
            if (kind != Kind::string) return false;
            msg_.t = std::move(*s);
            has_t_ = true;
        } else if (role == Role::i) {
            if (kind == Kind::string) {
                msg_.i = std::move(*s);
            } else if (kind != Kind::null) {
                return false;
            }
        }
        return true;
    }

    bool scalar(Kind kind, std::string *s) {
        if (depth_ == 0) return false;  // a bare string, number, true, false or null
        if (depth_ > 1) return true;
        return accept(role_at_top(), kind, s);
    }

    bool open(Shape shape) {
        if (depth_ == 0) {
            shape_ = shape;
        } else if (depth_ == 1) {
            // A nested value is fine under a skipped member, never as "t", "i" or an element.
            if (role_at_top() != Role::skip || bad_) return false;
        }
        return ++depth_ <= kMsgMaxDepth;
    }

    bool close() {
        --depth_;
        return true;
    }

    Shape shape_ = Shape::none;
    Role role_ = Role::skip;
    int depth_ = 0;
    int elements_ = 0;
    bool seen_t_ = false;
    bool seen_i_ = false;
    bool has_t_ = false;
    bool bad_ = false;
    Msg msg_;
};

}  // namespace

std::optional<Msg> parse_msg(std::string_view text) {
    MsgReader reader;
    const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &reader,
                                              nlohmann::json::input_format_t::json, true);
    if (!ok) return std::nullopt;
    return reader.result();
}

}  // namespace quellmoth::browser
