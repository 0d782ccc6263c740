#include "commands/db_columns.h"
#include "commands/offertes/offertes.h"

#include <sqlite3.h>

#include "commands/offertes/status.h"
#include "util/clock.h"

namespace commands::offertes {

using ledgrin::Err;
using ledgrin::Result;
using ledgrin::Status;

std::string effective_status(std::string_view status, std::string_view valid_until, std::string_view today) {
    if (status == OfferteStatus::kVerstuurd && valid_until < today) return OfferteStatus::kVerlopen;
    return std::string(status);
}

Result<std::string> read_effective_status(db::Connection& conn, const std::string& offerte_id,
                                          std::string_view today) {
    auto stmt = conn.prepare("SELECT status, valid_until FROM offertes WHERE id = ?");
    if (!stmt.ok()) return Err(kOfferteNotFound);
    stmt->bind(1, offerte_id);
    auto row = stmt->step();
    if (!row.ok() || !*row) return Err(kOfferteNotFound);
    return effective_status(stmt->text(0), stmt->text(1), today);
}

Result<types::Offerte> row_to_offerte(const db::Statement& s) {
    types::Offerte o;
    LEDGRIN_TRY(o.id, columns::text(s, 0, "id"));
    LEDGRIN_TRY(o.company_id, columns::text(s, 1, "company_id"));
    LEDGRIN_TRY(o.business_id, columns::text(s, 2, "business_id"));
    LEDGRIN_TRY(o.contact_id, columns::opt_text(s, 3, "contact_id"));
    LEDGRIN_TRY(o.offerte_number, columns::text(s, 4, "offerte_number"));
    LEDGRIN_TRY(o.offerte_date, columns::text(s, 5, "offerte_date"));
    LEDGRIN_TRY(o.valid_until, columns::text(s, 6, "valid_until"));
    LEDGRIN_TRY(o.status, columns::text(s, 7, "status"));
    LEDGRIN_TRY(o.effective_status, columns::text(s, 8, "effective_status"));
    LEDGRIN_TRY(o.subject, columns::opt_text(s, 9, "subject"));
    LEDGRIN_TRY(o.intro_text, columns::opt_text(s, 10, "intro_text"));
    LEDGRIN_TRY(o.outro_text, columns::opt_text(s, 11, "outro_text"));
    LEDGRIN_TRY(o.subtotal, columns::int64(s, 12, "subtotal"));
    LEDGRIN_TRY(o.vat_total, columns::int64(s, 13, "vat_total"));
    LEDGRIN_TRY(o.total, columns::int64(s, 14, "total"));
    LEDGRIN_TRY(o.invoice_id, columns::opt_text(s, 15, "invoice_id"));
    LEDGRIN_TRY(o.notes, columns::opt_text(s, 16, "notes"));
    LEDGRIN_TRY(o.archived_at, columns::opt_text(s, 17, "archived_at"));
    LEDGRIN_TRY(o.created_at, columns::text(s, 18, "created_at"));
    LEDGRIN_TRY(o.updated_at, columns::text(s, 19, "updated_at"));
    return o;
}

Status record_event(db::Connection& conn, const std::string& offerte_id, const char* event_type,
                    const types::OptText& old_value, const types::OptText& new_value, const std::string& event_at) {
    LEDGRIN_TRY(auto stmt, conn.prepare("INSERT INTO offerte_events (offerte_id, event_type, old_value, new_value, "
                                        "event_at) VALUES (?, ?, ?, ?, ?)"));
    return stmt.bind_all(offerte_id, event_type, old_value, new_value, event_at).run();
}

Result<std::vector<types::Offerte>> get_offertes(database::DatabaseState& state) {
    return state.with_db([&](db::Connection& conn) -> Result<std::vector<types::Offerte>> {
        LEDGRIN_TRY(auto stmt, conn.prepare(std::string("SELECT ") + kOfferteColumns +
                                            " FROM offertes ORDER BY offerte_date DESC"));
        stmt.bind(1, util::local_date_today());
        std::vector<types::Offerte> out;
        for (;;) {
            LEDGRIN_TRY(bool row, stmt.step());
            if (!row) break;
            LEDGRIN_TRY(auto offerte, row_to_offerte(stmt));
            out.push_back(std::move(offerte));
        }
        return out;
    });
}

Result<types::Offerte> get_offerte(database::DatabaseState& state, const std::string& offerte_id) {
    return state.with_db([&](db::Connection& conn) -> Result<types::Offerte> {
        LEDGRIN_TRY(auto stmt,
                    conn.prepare(std::string("SELECT ") + kOfferteColumns + " FROM offertes WHERE id = ?2"));
        stmt.bind_all(util::local_date_today(), offerte_id);
        LEDGRIN_TRY(bool row, stmt.step());
        if (!row) return Err(kNoRows);
        return row_to_offerte(stmt);
    });
}

}  // namespace commands::offertes
