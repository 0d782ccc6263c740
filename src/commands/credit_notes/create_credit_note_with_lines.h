// `create_credit_note_with_lines`: a draft credit note against one invoice,
// with the invoice's company, relation and contact, computed amounts within
// the invoice's remaining amount, and the next number of its company's year.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "database/database.h"
#include "types/json.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::credit_notes {

struct CreateCreditNoteRequest {
    std::string original_invoice_id{};
    std::string credit_note_date{};
    types::OptText notes{};
    std::vector<types::CreditNoteLine> lines{};
};

// All or nothing: a refusal or failure leaves no note, no line and no used
// number behind.
ledgrin::Result<types::CreditNote> create_credit_note_with_lines(database::DatabaseState& state,
                                                                 const CreateCreditNoteRequest& request);

}  // namespace commands::credit_notes

template <>
struct types::RecordInfo<commands::credit_notes::CreateCreditNoteRequest> {
    using R = commands::credit_notes::CreateCreditNoteRequest;
    static constexpr const char* name = "CreateCreditNoteRequest";
    static constexpr auto fields =
        std::make_tuple(field("original_invoice_id", &R::original_invoice_id),
                        field("credit_note_date", &R::credit_note_date), field("notes", &R::notes),
                        field("lines", &R::lines));
};
