#pragma once

#include <string>
#include <string_view>

namespace quellmoth {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF): the test the entry applies to every process argument and to its own path.
bool utf8_valid(std::string_view bytes);

// The bytes as UTF-8 text, each maximal ill-formed subsequence replaced by one U+FFFD (the
// usual "lossy" decoding), so that output of unknown encoding can still be shown.
std::string utf8_lossy(std::string_view bytes);

}  // namespace quellmoth
