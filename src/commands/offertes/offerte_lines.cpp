#include "commands/offertes/offerte_lines.h"

#include "commands/document_checks.h"
#include "commands/offertes/offertes.h"
#include "database/row_reader.h"
#include "util/clock.h"
#include "util/uuid.h"

namespace commands::offertes {

using ledgrin::Ok;
using ledgrin::Result;
using ledgrin::Status;

Result<OfferteAmounts> compute_amounts(const std::vector<types::OfferteLine>& lines) {
    OfferteAmounts out;
    out.lines = lines;
    for (auto& line : out.lines) {
        LEDGRIN_TRY(line.total, round_to_cents(line.quantity * static_cast<double>(line.unit_price)));
        LEDGRIN_TRY(int64_t vat, round_to_cents(static_cast<double>(line.total) * line.vat_rate / 100.0));
        LEDGRIN_TRY(out.subtotal, checked_add_cents(out.subtotal, line.total));
        LEDGRIN_TRY(out.vat_total, checked_add_cents(out.vat_total, vat));
    }
    LEDGRIN_TRY(out.total, checked_add_cents(out.subtotal, out.vat_total));
    return out;
}

Status insert_offerte_lines(db::Connection& conn, const std::string& offerte_id,
                            const std::vector<types::OfferteLine>& lines) {
    for (const auto& line : lines) {
        LEDGRIN_TRY(auto stmt, conn.prepare("INSERT INTO offerte_lines (id, offerte_id, description, quantity, "
                                            "unit_price, vat_rate, total, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        stmt.bind_all(util::new_uuid_v4(), offerte_id, line.description, line.quantity, line.unit_price,
                      line.vat_rate, line.total, util::rfc3339_utc_now());
        LEDGRIN_CHECK(stmt.run());
    }
    return Ok();
}

Result<std::vector<types::OfferteLine>> lines_of(db::Connection& conn, const std::string& offerte_id) {
    return db::read_lines<types::OfferteLine>(conn, "offerte_lines", offerte_id, db::Optionals::Required);
}

Result<std::vector<types::OfferteLine>> get_offerte_lines(database::DatabaseState& state,
                                                          const std::string& offerte_id) {
    return state.with_db([&](db::Connection& conn) { return lines_of(conn, offerte_id); });
}

}  // namespace commands::offertes
