/*
 * Reads and deletes stored credit notes, and holds the checks that guard a note's lines, amount
 * and date. The checks take an open connection and write nothing, so a caller can run them inside
 * its own transaction before its first write. An edit first gets the invoice id from
 * editable_note_invoice, then passes it to the date and amount checks. Amounts are whole cents
 * throughout and become text in format_euro, for the refusal messages. Where a lookup fails, the
 * database error is replaced by one of the two not-found texts.
 */
#include "commands/credit_notes/credit_notes.h"

#include <charconv>

#include "commands/amount_checks.h"
#include "commands/credit_notes/status.h"
#include "database/row_reader.h"
#include "database/row_writer.h"

namespace commands::credit_notes {

using ledgrin::Err;
using ledgrin::Ok;
using ledgrin::Result;
using ledgrin::Status;

namespace {

// A text shorter than ten characters comes back whole, since substr cuts at the end.
// "2024-03-05T09:30:00Z" gives "2024-03-05".
std::string first_ten(const std::string& s) { return s.substr(0, 10); }

}  // namespace

// Works on the absolute value and takes the sign from `cents` itself, so an amount below one euro
// keeps its minus: -7 has 0 euros and rest 7, and gives "€ -0,07". Thousands are not grouped.
std::string format_euro(int64_t cents) {
    // Unsigned, so the lowest amount has an absolute value too.
    const uint64_t abs = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
    // The largest absolute value, 2^63, divided by 100 has 17 digits, so to_chars can't run out of
    // room and its error code needs no check.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, abs / 100);
    const unsigned rest = static_cast<unsigned>(abs % 100);
    std::string out = "€ ";
    if (cents < 0) out += '-';
    out.append(buf, res.ptr);
    out += ',';
    // Two separate digits keep the leading zero: a rest of 5 gives '0' and '5'.
    out += static_cast<char>('0' + rest / 10);
    out += static_cast<char>('0' + rest % 10);
    return out;
}

// The credit-note editor asks these line rules and the invoice limit below before a save
// (creditLineRefusal in ui/src/features/invoices/editorLines.ts, ui/src/features/invoices/creditLimit.ts):
// a rule changed here is changed there.
Status validate_credit_note_lines(const std::vector<types::CreditNoteLine>& lines) {
    if (lines.empty()) return Err("Minimaal één regel is verplicht.");
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        // The helper's own error is replaced by a text about lines; its value is kept for the
        // message about a zero amount below.
        auto description = types::require_non_empty(line.description, "Omschrijving");
        if (!description.ok()) return Err("Elke regel moet een omschrijving hebben.");
        if (line.quantity <= 0) return Err("Elke regel moet een aantal groter dan 0 hebben.");
        if (line.unit_price <= 0) return Err("Elke regel moet een prijs groter dan 0 hebben.");
        // `i + 1` passes the line's position counted from one.
        LEDGRIN_TRY(int64_t total, commands::line_total(line.quantity, line.unit_price, i + 1));
        // A quantity and a price above zero can still come to zero cents, so the computed total
        // needs its own check.
        if (total <= 0)
            return Err("De regel \"" + *description + "\" komt uit op € 0,00. Verhoog het aantal of de prijs.");
        // Negating the whole range, instead of testing for below 0 or above 100, would also refuse
        // a NaN, which fails both comparisons.
        if (!(line.vat_rate >= 0 && line.vat_rate <= 100))
            return Err("Elke regel moet een btw-percentage tussen 0 en 100 hebben.");
    }
    return Ok();
}

// With an invoice of 10000 cents, 6000 already credited and a new total of 5000, `after` is 11000
// and the refusal names € 40,00 as still open; a new total of 4000 reaches the limit exactly and
// passes. An edit passes its own note as `excluded`, or its stored total would count next to the
// new one. Without `excluded`, ?2 is NULL and all notes of the invoice count.
Status ensure_credit_within_invoice_total(db::Connection& conn, const std::string& invoice_id,
                                          const std::optional<std::string>& excluded, int64_t new_total) {
    int64_t invoice_total = 0;
    {
        auto stmt = db::single_row(conn, "SELECT total FROM invoices WHERE id = ?", invoice_id);
        if (!stmt.ok()) return Err(kInvoiceNotFound);
        auto total = db::columns::int64(*stmt, 0, "total");
        if (!total.ok()) return Err(kInvoiceNotFound);
        invoice_total = *total;
    }
    // COALESCE turns the NULL that SUM gives for an invoice without other notes into 0, so the
    // column reads as an integer.
    LEDGRIN_TRY(auto stmt, db::single_row(conn,
                                          "SELECT COALESCE(SUM(total), 0) FROM credit_notes "
                                          "WHERE original_invoice_id = ?1 AND (?2 IS NULL OR id <> ?2)",
                                          invoice_id, excluded));
    LEDGRIN_TRY(int64_t credited, db::columns::int64(stmt, 0, "total"));
    LEDGRIN_TRY(int64_t after, checked_add_cents(credited, new_total));
    if (after <= invoice_total) return Ok();
    // Needed for the message alone. It is negative when the other notes already exceed the invoice
    // total, and is then shown as zero.
    LEDGRIN_TRY(int64_t remaining, checked_sub_cents(invoice_total, credited));
    return Err("Je kunt niet meer crediteren dan het factuurbedrag van " + format_euro(invoice_total) +
               ". Al gecrediteerd (inclusief concepten): " + format_euro(credited) +
               ". Nog te crediteren: " + format_euro(remaining > 0 ? remaining : 0) + ".");
}

// Compares the dates as text, which follows the calendar only for the form YYYY-MM-DD, so the
// caller checks first that the note's date is a real one. Equal dates pass.
Status ensure_credit_note_date_not_before_invoice(db::Connection& conn, const std::string& invoice_id,
                                                  const std::string& credit_note_date) {
    auto stmt = db::single_row(conn, "SELECT invoice_date FROM invoices WHERE id = ?", invoice_id);
    if (!stmt.ok()) return Err(kInvoiceNotFound);
    auto invoice_date = db::columns::text(*stmt, 0, "invoice_date");
    if (!invoice_date.ok()) return Err(kInvoiceNotFound);
    // Both sides are cut to the day. Against an uncut "2024-03-05T09:30:00Z", a note dated
    // "2024-03-05" would sort first as the shorter text and be refused on the invoice's own day.
    const std::string note_part = first_ten(credit_note_date);
    const std::string invoice_part = first_ten(*invoice_date);
    if (note_part < invoice_part)
        return Err("De creditnotadatum (" + note_part + ") ligt vóór de factuurdatum (" + invoice_part +
                   "). Een creditnota kan niet eerder zijn dan de factuur die hij corrigeert.");
    return Ok();
}

Result<std::string> stored_status(db::Connection& conn, const std::string& credit_note_id) {
    auto stmt = db::single_row(conn, "SELECT status FROM credit_notes WHERE id = ?", credit_note_id);
    if (!stmt.ok()) return Err(kNotFound);
    auto status = db::columns::text(*stmt, 0, "status");
    if (!status.ok()) return Err(kNotFound);
    return *status;
}

// Hands back the invoice id from the same row as the status, so an edit needs no second query for
// its checks. The caller words the refusal, because the edits name different things that can't be
// changed.
Result<std::string> editable_note_invoice(db::Connection& conn, const std::string& credit_note_id,
                                          const char* sent_refusal) {
    auto stmt = db::single_row(conn, "SELECT status, original_invoice_id FROM credit_notes WHERE id = ?", credit_note_id);
    if (!stmt.ok()) return Err(kNotFound);
    auto status = db::columns::text(*stmt, 0, "status");
    auto invoice_id = db::columns::text(*stmt, 1, "original_invoice_id");
    if (!status.ok() || !invoice_id.ok()) return Err(kNotFound);
    if (*status == CreditNoteStatus::kSent) return Err(sent_refusal);
    return *invoice_id;
}

// `line_totals` must have an entry for each line, in the same order; the index is not checked.
Status insert_credit_note_lines(db::Connection& conn, const std::string& credit_note_id,
                                const std::vector<types::CreditNoteLine>& lines,
                                const std::vector<int64_t>& line_totals) {
    // A copy, because the input is const and any total that came with a line must give way to the
    // computed one.
    std::vector<types::CreditNoteLine> stored = lines;
    for (size_t i = 0; i < stored.size(); ++i) stored[i].total = line_totals[i];
    return db::insert_lines(conn, "credit_note_lines", credit_note_id, stored);
}

Result<std::vector<types::CreditNote>> get_credit_notes(database::DatabaseState& state) {
    return state.with_db([](db::Connection& conn) -> Result<std::vector<types::CreditNote>> {
        // The column list and the row reader both follow from types::CreditNote, which keeps the
        // selected columns in step with the fields.
        LEDGRIN_TRY(auto stmt, conn.prepare("SELECT " + db::column_list<types::CreditNote>() +
                                            " FROM credit_notes ORDER BY credit_note_date DESC"));
        return db::read_rows<types::CreditNote>(stmt);
    });
}

Result<std::vector<types::CreditNoteLine>> get_credit_note_lines(database::DatabaseState& state,
                                                                const std::string& credit_note_id) {
    return state.with_db([&](db::Connection& conn) -> Result<std::vector<types::CreditNoteLine>> {
        return db::read_lines<types::CreditNoteLine>(conn, "credit_note_lines", credit_note_id,
                                                     db::Optionals::Required);
    });
}

Status delete_credit_note(database::DatabaseState& state, const std::string& id) {
    return state.with_db([&](db::Connection& conn) -> Status {
        LEDGRIN_TRY(std::string status, stored_status(conn, id));
        // Tests for draft instead of for sent, so a note with any other status stays too. Deleting
        // a draft also frees its amount, as the invoice limit sums the stored notes.
        if (status != CreditNoteStatus::kDraft) return Err("Alleen concept-creditnota's kunnen worden verwijderd.");
        LEDGRIN_TRY(auto stmt, conn.prepare("DELETE FROM credit_notes WHERE id = ?"));
        return stmt.bind(1, id).run();
    });
}

}  // namespace commands::credit_notes
