#pragma once

#include <string_view>

namespace quellmoth {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF): the test the entry applies to every process argument and to its own path.
bool utf8_valid(std::string_view bytes);

}  // namespace quellmoth
