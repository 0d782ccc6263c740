// `update_credit_note`: the date and notes of a credit note that is not sent.
#pragma once

#include <string>
#include <tuple>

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

// Absent notes clear the stored ones. Amounts, lines, number and status stay.
ledgrin::Status update_credit_note(database::DatabaseState& state, const UpdateCreditNoteRequest& request);

}  // namespace commands::credit_notes

template <>
struct types::RecordInfo<commands::credit_notes::UpdateCreditNoteRequest> {
    using R = commands::credit_notes::UpdateCreditNoteRequest;
    static constexpr const char* name = "UpdateCreditNoteRequest";
    static constexpr auto fields = std::make_tuple(field("id", &R::id), field("credit_note_date", &R::credit_note_date),
                                                   field("notes", &R::notes));
};
