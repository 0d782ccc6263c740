// UTF-8 checks shared by everything that takes text from outside.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace util {

// Length of the valid UTF-8 sequence at s[i] (overlong forms, surrogates and
// code points above U+10FFFF are invalid), or minus the length of the
// longest invalid prefix there, which counts as one bad character.
int utf8_sequence_length(std::string_view s, size_t i);

// The code point of the valid sequence of `length` bytes at s[i] (as
// utf8_sequence_length measured it).
char32_t utf8_code_point(std::string_view s, size_t i, int length);

bool is_valid_utf8(std::string_view bytes);
// Every invalid sequence becomes one U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace util
