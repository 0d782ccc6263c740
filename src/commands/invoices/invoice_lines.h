// Reading and writing the lines of an invoice.
#pragma once

#include <string>
#include <vector>

#include "database/database.h"
#include "database/sqlite.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::invoices {

// `get_invoice_lines`: the lines in the order they were written. An unknown
// invoice id gives an empty list.
ledgrin::Result<std::vector<types::InvoiceLine>> get_invoice_lines(database::DatabaseState& state,
                                                                   const std::string& invoice_id);

// Inserts the lines in list order under the invoice, each with a new id and
// the clock read anew just before its insert; amounts are stored as sent.
// The caller holds the transaction.
ledgrin::Status insert_invoice_lines(db::Connection& conn, const std::string& invoice_id,
                                     const std::vector<types::InvoiceLine>& lines);

}  // namespace commands::invoices
