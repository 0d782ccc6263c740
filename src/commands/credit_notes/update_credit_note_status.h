// `update_credit_note_status`: 'draft' or 'sent', in either direction. The
// first sending stamps sent_at; reopening keeps the stamp.
#pragma once

#include <string>

#include "database/database.h"
#include "util/result.h"

namespace commands::credit_notes {

// A credit note no longer stored is refused with kCreditNoteGone; any other
// status is refused by the table's check.
ledgrin::Status update_credit_note_status(database::DatabaseState& state, const std::string& credit_note_id,
                                          const std::string& status);

}  // namespace commands::credit_notes
