// Checks of dates and money in cents, shared by the document commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace commands {

// Refuses anything but a real calendar date "YYYY-MM-DD":
// "<label> is geen geldige datum (verwacht JJJJ-MM-DD): "<value>"."
ledgrin::Status require_real_date(std::string_view value, std::string_view label);
// The same for an optional date; absent passes.
ledgrin::Status require_optional_real_date(const std::optional<std::string>& value, std::string_view label);

inline constexpr const char* kAmountTooLarge = "Het bedrag is te groot om te verwerken.";

// Money in cents never wraps: an overflow is refused with kAmountTooLarge.
ledgrin::Result<int64_t> checked_add_cents(int64_t a, int64_t b);
// Rounds half away from zero to whole cents; refuses non-finite values and
// values outside the 64-bit range.
ledgrin::Result<int64_t> round_to_cents(double value);

}  // namespace commands
