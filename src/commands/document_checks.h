// Checks of dates and payment terms, shared by the commands.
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

// A term in days gives the due date; a negative one would put it before the
// document date.
inline constexpr const char* kNegativePaymentTerm = "De betalingstermijn mag niet negatief zijn.";
ledgrin::Status require_payment_term(std::optional<int32_t> days);

}  // namespace commands
