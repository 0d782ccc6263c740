/*
 * Computes quote amounts and moves the lines of a quote in and out of offerte_lines. A save first
 * calls compute_amounts and hands the lines it returns to insert_offerte_lines, which stores the
 * totals as given. lines_of reads them back on an open connection, and get_offerte_lines wraps it
 * for callers that hold a DatabaseState.
 */
#include "commands/offertes/offerte_lines.h"

#include "commands/amount_checks.h"
#include "commands/offertes/offertes.h"
#include "database/row_reader.h"
#include "database/row_writer.h"

namespace commands::offertes {

using ledgrin::Result;
using ledgrin::Status;

Result<OfferteAmounts> compute_amounts(const std::vector<types::OfferteLine>& lines) {
    LEDGRIN_TRY(DocumentFigures figures, document_figures(line_values(lines)));
    OfferteAmounts out{lines, figures.subtotal, figures.vat_total, figures.total};
    // figures.line_totals runs parallel to the lines, so index i pairs a line with its total; out
    // holds a copy, so the caller's vector stays unchanged.
    for (size_t i = 0; i < out.lines.size(); ++i) out.lines[i].total = figures.line_totals[i];
    return out;
}

Status insert_offerte_lines(db::Connection& conn, const std::string& offerte_id,
                            const std::vector<types::OfferteLine>& lines) {
    return db::insert_lines(conn, "offerte_lines", offerte_id, lines);
}

Result<std::vector<types::OfferteLine>> lines_of(db::Connection& conn, const std::string& offerte_id) {
    return db::read_lines<types::OfferteLine>(conn, "offerte_lines", offerte_id, db::Optionals::Required);
}

Result<std::vector<types::OfferteLine>> get_offerte_lines(database::DatabaseState& state,
                                                          const std::string& offerte_id) {
    return state.with_db([&](db::Connection& conn) { return lines_of(conn, offerte_id); });
}

}  // namespace commands::offertes
