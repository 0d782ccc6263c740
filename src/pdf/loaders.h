// Reading one document with everything it prints: its row, its company,
// its relation, its contact person's name and its lines, through the one row
// reader (database/row_reader.h): each record by its description's column
// list, the contact's name a column at a time. Nothing is written.
//
// A required column that is NULL or of another kind fails the load with the
// reader's text; an optional column that is NULL or of another kind reads as
// absent. A missing document, company or relation answers "Query returned no
// rows".
//
// Thread safety: the caller holds the database lock for the connection.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "database/sqlite.h"
#include "pdf/render_data.h"
#include "types/records.h"
#include "util/result.h"

namespace pdf {

ledgrin::Result<InvoiceRenderData> load_invoice_render_data(db::Connection& conn, const std::string& invoice_id);
ledgrin::Result<CreditNoteRenderData> load_credit_note_render_data(db::Connection& conn,
                                                                   const std::string& credit_note_id);
// The quote with the effective status of the quote screens (a sent quote
// past its last valid day, by the local calendar, reads 'verlopen').
ledgrin::Result<OfferteRenderData> load_offerte_render_data(db::Connection& conn, const std::string& offerte_id);

// The full name of the document's own contact person; none when there is no
// contact id, no such person, or only white space to print. Never fails.
std::optional<std::string> resolve_contact_name(db::Connection& conn, const std::optional<std::string>& contact_id);

// First, middle and last name, each kept unchanged when it holds more than
// white space, joined by single spaces.
std::string contact_full_name(const types::BusinessContact& contact);

// The relation's contact persons: primary ones first, then by last and
// first name.
ledgrin::Result<std::vector<types::BusinessContact>> load_business_contacts(db::Connection& conn,
                                                                            const std::string& business_id);

}  // namespace pdf
