// `update_credit_note_lines`: replaces every line of a credit note that is
// not sent, with computed amounts within the invoice's remaining amount.
#pragma once

#include <string>
#include <vector>

#include "database/database.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::credit_notes {

// The note's old total does not count against itself; every other note of
// the invoice, draft or sent, does. All or nothing.
ledgrin::Status update_credit_note_lines(database::DatabaseState& state, const std::string& credit_note_id,
                                         const std::vector<types::CreditNoteLine>& lines);

}  // namespace commands::credit_notes
