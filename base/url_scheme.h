// The scheme of a URL, read two ways: as the address checks of the panes see it, and strictly,
// as a link handed to the application from outside must spell it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quellmoth {

// The text before the first ':', ASCII letters lower-cased and nothing else touched; empty when
// the text has no ':' or begins with one.
std::string url_scheme(std::string_view url);

// True when url_scheme(url) is exactly "http" or "https".
bool is_http_url(std::string_view url);

// The lower-cased scheme when the text is a well-formed absolute URL: a letter, then letters,
// digits, '+', '-' or '.', a ':', and no blank or control character after it.
std::optional<std::string> parse_url_scheme(std::string_view text);

}  // namespace quellmoth
