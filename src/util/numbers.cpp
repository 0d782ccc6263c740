/*
 * Writes the number with std::to_chars, then adds zeros on the left: 7 at width 4 gives 0007.
 */
#include "util/numbers.h"

#include <charconv>

namespace util {

std::string zero_padded(int64_t value, size_t width) {
    // The longest int64_t takes 20 characters with its sign, so to_chars always has room.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    std::string s(buf, res.ptr);
    if (s.size() < width) s.insert(0, width - s.size(), '0');
    return s;
}

}  // namespace util
