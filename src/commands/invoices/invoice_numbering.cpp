#include "commands/invoices/invoice_numbering.h"

#include <sqlite3.h>

#include <charconv>

#include "commands/invoices/invoices.h"
#include "database/row_reader.h"
#include "util/clock.h"
#include "util/numbers.h"

namespace commands::invoices {

using ledgrin::Err;
using ledgrin::Result;

namespace {

constexpr int64_t kDefaultPaymentTerm = 30;

}  // namespace

Result<std::string> next_invoice_number(db::Connection& conn) {
    const std::string year = util::zero_padded(util::local_year_now(), 4);
    const std::string prefix = "INV-" + year + "-";
    // The prefix counts in any letter case. Instead of LIKE, which no index
    // serves, each of its eight spellings is a range of the unique index on
    // invoice_number: from "<spelling><year>-" up to "<spelling><year>.",
    // '.' being the character after '-'. The rows are the same.
    std::string values;
    for (int i = 0; i < 8; ++i) values += i == 0 ? "(?, ?)" : ", (?, ?)";
    LEDGRIN_TRY(auto stmt, conn.prepare(
        "WITH spelling(lo, hi) AS (VALUES " + values + ") "
        "SELECT COALESCE(MAX(CAST(SUBSTR(i.invoice_number, ?) AS INTEGER)), 0) FROM spelling "
        "JOIN invoices i ON i.invoice_number >= spelling.lo AND i.invoice_number < spelling.hi"));
    int param = 0;
    for (int mask = 0; mask < 8; ++mask) {
        std::string letters = "INV";
        for (int b = 0; b < 3; ++b)
            if (mask & (1 << b)) letters[b] = static_cast<char>(letters[b] - 'A' + 'a');
        stmt.bind(++param, letters + "-" + year + "-");
        stmt.bind(++param, letters + "-" + year + ".");
    }
    stmt.bind(++param, static_cast<int64_t>(prefix.size() + 1));
    LEDGRIN_TRY(bool row, stmt.step());
    if (!row) return Err(db::kNoRows);
    int64_t next = 0;
    if (__builtin_add_overflow(stmt.int64(0), int64_t{1}, &next))
        return Err("Het volgende factuurnummer is te groot om te verwerken.");
    return prefix + util::zero_padded(next, 4);
}

Result<int64_t> payment_term_days(db::Connection& conn, const std::string& business_id,
                                  const std::string& company_id) {
    LEDGRIN_TRY(auto stmt, conn.prepare(
        "SELECT COALESCE(b.payment_term, c.default_payment_term, 30) FROM businesses b, companies c "
        "WHERE b.id = ? AND c.id = ?"));
    stmt.bind_all(business_id, company_id);
    LEDGRIN_TRY(bool row, stmt.step());
    if (!row || stmt.column_type(0) != SQLITE_INTEGER) return kDefaultPaymentTerm;
    return stmt.int64(0);
}

}  // namespace commands::invoices
