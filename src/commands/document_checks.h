// Checks of dates, payment terms and money in cents, shared by the commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace commands {

// Refuses anything but a real calendar date "YYYY-MM-DD" from 1900-01-01 on:
// "<label> is geen geldige datum (verwacht JJJJ-MM-DD): "<value>"."
ledgrin::Status require_real_date(std::string_view value, std::string_view label);
// The same for an optional date; absent passes.
ledgrin::Status require_optional_real_date(const std::optional<std::string>& value, std::string_view label);

// A term in days gives the due date; a negative one would put it before the
// document date.
inline constexpr const char* kNegativePaymentTerm = "De betalingstermijn mag niet negatief zijn.";
ledgrin::Status require_payment_term(std::optional<int32_t> days);

inline constexpr const char* kAmountTooLarge = "Het bedrag is te groot om te verwerken.";

// Money in cents never wraps: an overflow is refused with kAmountTooLarge.
ledgrin::Result<int64_t> checked_add_cents(int64_t a, int64_t b);

}  // namespace commands
