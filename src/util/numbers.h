// Writing whole numbers as text (never through the C locale).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace util {

// Decimal digits of a non-negative value, zero-padded to at least `width`
// (document numbers: "INV-2025-0007").
std::string zero_padded(int64_t value, size_t width);

}  // namespace util
