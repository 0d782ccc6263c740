// `update_credit_note`: the date and notes of a credit note that is not
// sent, and with them its lines when the editor changed those.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "database/database.h"
#include "types/json.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::credit_notes {

struct UpdateCreditNoteRequest {
    std::string id{};
    std::string credit_note_date{};
    types::OptText notes{};
};

// Absent notes clear the stored ones; number and status stay. Given lines
// replace the stored ones, with the amounts, in the same transaction and
// only once every check has passed, so a date and notes are never stored
// without the lines saved with them. Without lines, lines and amounts stay.
ledgrin::Status update_credit_note(database::DatabaseState& state, const UpdateCreditNoteRequest& request,
                                   const std::optional<std::vector<types::CreditNoteLine>>& lines = std::nullopt);

}  // namespace commands::credit_notes

template <>
struct types::RecordInfo<commands::credit_notes::UpdateCreditNoteRequest> {
    using R = commands::credit_notes::UpdateCreditNoteRequest;
    static constexpr const char* name = "UpdateCreditNoteRequest";
    static constexpr auto fields = std::make_tuple(field("id", &R::id), field("credit_note_date", &R::credit_note_date),
                                                   field("notes", &R::notes));
};
