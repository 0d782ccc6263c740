// Invoice numbering and the payment-term rule, shared by invoice creation and
// the conversion of a quote into an invoice. Both run on the connection the
// caller already holds under the database lock, inside its transaction, so
// the number is used by the insert that follows it or not at all.
#pragma once

#include <cstdint>
#include <string>

#include "database/sqlite.h"
#include "util/result.h"

namespace commands::invoices {

// "INV-<year>-<sequence>": the year of the local calendar, the sequence one
// above the highest of that year (letters of the prefix in any case), padded
// to at least four digits: INV-2025-0007, INV-2025-12345. A failing query is
// passed on as its error.
ledgrin::Result<std::string> next_invoice_number(db::Connection& conn);

// The relation's payment term in days, else the company's default, else 30;
// also 30 when the relation or the company does not exist. A database
// failure is passed on.
ledgrin::Result<int64_t> payment_term_days(db::Connection& conn, const std::string& business_id,
                                           const std::string& company_id);

}  // namespace commands::invoices
