// Scheme tests and the debug quoting used by the browser panes' address checks.
#pragma once

#include <string>
#include <string_view>

namespace quellmoth::browser {

// The text before the first ':', ASCII letters lower-cased and nothing else touched; empty when
// the text has no ':' or begins with one.
std::string url_scheme(std::string_view url);

// True when url_scheme(url) is exactly "http" or "https".
bool is_http_url(std::string_view url);

// The text in double quotes with quotes, backslashes, control, unprintable and combining
// characters escaped, as a developer would read it in an error message.
std::string debug_quote(std::string_view text);

}  // namespace quellmoth::browser
