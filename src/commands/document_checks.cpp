#include "commands/document_checks.h"

#include <cmath>

#include "util/clock.h"

namespace commands {

using ledgrin::Err;
using ledgrin::Ok;

ledgrin::Status require_real_date(std::string_view value, std::string_view label) {
    if (util::is_valid_date(value)) return Ok();
    return Err(std::string(label) + " is geen geldige datum (verwacht JJJJ-MM-DD): \"" + std::string(value) + "\".");
}

ledgrin::Status require_optional_real_date(const std::optional<std::string>& value, std::string_view label) {
    if (!value) return Ok();
    return require_real_date(*value, label);
}

ledgrin::Result<int64_t> checked_add_cents(int64_t a, int64_t b) {
    int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out)) return Err(kAmountTooLarge);
    return out;
}

ledgrin::Result<int64_t> round_to_cents(double value) {
    if (!std::isfinite(value)) return Err(kAmountTooLarge);
    const double r = std::round(value);  // half away from zero
    // 2^63 is exactly representable; anything at or beyond it doesn't fit.
    if (r >= 9223372036854775808.0 || r < -9223372036854775808.0) return Err(kAmountTooLarge);
    return static_cast<int64_t>(r);
}

}  // namespace commands
