#include "commands/document_checks.h"

#include "util/clock.h"

namespace commands {

ledgrin::Status require_payment_term(std::optional<int32_t> days) {
    if (days && *days < 0) return ledgrin::Err(kNegativePaymentTerm);
    return ledgrin::Ok();
}

using ledgrin::Err;
using ledgrin::Ok;

ledgrin::Status require_real_date(std::string_view value, std::string_view label) {
    // A year below 1900 is one typed without its century ("26" kept as 0026),
    // which would put the document outside every period.
    if (util::is_valid_date(value) && value >= std::string_view("1900-01-01")) return Ok();
    return Err(std::string(label) + " is geen geldige datum (verwacht JJJJ-MM-DD): \"" + std::string(value) + "\".");
}

}  // namespace commands
