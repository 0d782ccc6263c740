/*
 * Brings the schema up to date by probing for each table and column and running SQL only where the
 * probe finds nothing. Missing tables and indexes are built from statements cut out of the base
 * script, missing columns from short AddedColumn records. run_schema_steps sets the order, and
 * since failures are dropped along the way, a step can't count on an earlier one having worked.
 */
#include "database/migrations.h"

#include <initializer_list>
#include <vector>

#include "database/schema.h"
#include "util/uuid.h"

namespace database {

namespace {

// The statements of the base script, so that the steps create a missing
// table or index with exactly the script's definition.
const std::vector<std::string>& schema_statements() {
    // The script is split on the first call and kept for the life of the process; later calls get
    // the same list.
    static const std::vector<std::string> statements = [] {
        std::vector<std::string> out;
        const std::string_view script(kSchemaSql);
        size_t start = 0;
        // Cuts at every semicolon without parsing SQL, so the script can't hold one inside a
        // literal, a comment or a trigger body. "A; B;" gives "A" and "B".
        while (start < script.size()) {
            size_t end = script.find(';', start);
            // A last statement without a semicolon runs to the end of the script; start then lands
            // past the size and the loop stops.
            if (end == std::string_view::npos) end = script.size();
            std::string_view stmt = script.substr(start, end - start);
            const size_t first = stmt.find_first_not_of(" \t\r\n");
            // Leading blanks are dropped because schema_statement compares from the first
            // character. A piece of blanks alone, such as the one after the final semicolon, is
            // skipped.
            if (first != std::string_view::npos) out.emplace_back(stmt.substr(first));
            start = end + 1;
        }
        return out;
    }();
    return statements;
}

// The head must match the script's spelling and spacing exactly; the first match wins, and no
// match gives an empty string.
std::string schema_statement(const std::string& head) {
    for (const auto& s : schema_statements())
        if (s.compare(0, head.size(), head) == 0) return s;
    return {};
}

// The closing " (" makes the name match whole: without it, a search for "expense" would also find
// "expenses".
std::string create_table_sql(const char* table) {
    return schema_statement(std::string("CREATE TABLE IF NOT EXISTS ") + table + " (");
}

std::string create_index_sql(const char* index) {
    return schema_statement(std::string("CREATE INDEX IF NOT EXISTS ") + index + " ON ");
}

// Failures of the steps are ignored by design: a step that could not run is
// tried again at the next opening, because its probe still finds the gap.
void try_exec(db::Connection& conn, const std::string& sql) { (void)conn.exec(sql); }

// A failed probe also leads here to the ALTER; if the column exists after all, SQLite refuses the
// duplicate and try_exec drops the error.
void add_column_if_missing(db::Connection& conn, const AddedColumn& c) {
    if (!has_column(conn, c.table, c.column)) try_exec(conn, add_column_sql(c));
}

// Answers whether the table was missing (or the probe failed).
bool create_table_if_missing(db::Connection& conn, const char* table, std::initializer_list<const char*> indexes) {
    // An existing table is left alone, its indexes included: they are created only along with the
    // table.
    if (has_table(conn, table)) return false;
    try_exec(conn, create_table_sql(table));
    for (const char* index : indexes) try_exec(conn, create_index_sql(index));
    return true;
}

// Invoices stored before subtotals were kept have only a total.
void repair_invoice_subtotals(db::Connection& conn) {
    // A total of 121 with 21 VAT gets subtotal 100. The row then no longer matches, so running
    // this at every opening doesn't change it again.
    try_exec(conn, "UPDATE invoices SET subtotal = total - vat_total WHERE subtotal = 0 AND total > 0");
}

// Without a company nothing is inserted. The query has no ORDER BY, so with several companies
// SQLite decides which one comes first.
void seed_categories_of_first_company(db::Connection& conn) {
    auto stmt = conn.prepare("SELECT id FROM companies LIMIT 1");
    if (!stmt.ok()) return;
    auto row = stmt->step();
    if (!row.ok() || !*row || stmt->column_type(0) != SQLITE_TEXT) return;
    const std::string company_id = stmt->text(0);
    for (const auto& category : kDefaultCategories) (void)insert_default_category(conn, company_id, category);
}

}  // namespace

// COUNT(*) yields one row even when nothing matches, so the number decides, not the presence of a
// row. The name comparison is case-sensitive.
bool has_table(db::Connection& conn, std::string_view table) {
    auto stmt = conn.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1");
    if (!stmt.ok()) return false;
    stmt->bind(1, table);
    auto row = stmt->step();
    return row.ok() && *row && stmt->int64(0) != 0;
}

bool has_column(db::Connection& conn, std::string_view table, std::string_view column) {
    auto stmt = conn.prepare("SELECT COUNT(*) FROM pragma_table_info(?1) WHERE name = ?2");
    if (!stmt.ok()) return false;
    stmt->bind_all(table, column);
    auto row = stmt->step();
    return row.ok() && *row && stmt->int64(0) != 0;
}

// Identifiers can't be bound, so the three parts go into the SQL unquoted and must be fixed text
// from the code. The first early column gives "ALTER TABLE invoices ADD COLUMN sent_at TEXT".
std::string add_column_sql(const AddedColumn& c) {
    return std::string("ALTER TABLE ") + c.table + " ADD COLUMN " + c.column + " " + c.definition;
}

ledgrin::Status insert_default_category(db::Connection& conn, const std::string& company_id,
                                        const DefaultCategory& category) {
    LEDGRIN_TRY(auto stmt, conn.prepare("INSERT OR IGNORE INTO expense_categories "
                                        "(id, company_id, name, description, is_vat_deductible, is_active, created_at) "
                                        "VALUES (?1, ?2, ?3, ?4, 1, 1, datetime('now'))"));
    // The id is new on each call, so a repeat is recognised by company and name, not by id. The
    // category's key isn't stored.
    stmt.bind_all(util::new_uuid_v4(), company_id, category.name, category.description);
    return stmt.run();
}

// Keep a table's creation ahead of the column steps for that table: an ALTER on a table that
// doesn't exist yet fails unseen and waits for the next opening.
void run_schema_steps(db::Connection& conn) {
    for (const auto& column : kEarlyColumns) add_column_if_missing(conn, column);
    add_column_if_missing(conn, {"businesses", "email", "TEXT"});
    add_column_if_missing(conn, {"businesses", "phone", "TEXT"});
    add_column_if_missing(conn, {"expenses", "paid_at", "TEXT"});
    repair_invoice_subtotals(conn);
    create_table_if_missing(conn, "expense_lines", {"idx_expense_lines_expense"});
    add_column_if_missing(conn, {"expenses", "receipt_path", "TEXT"});
    // Seeds only when the table was just found missing, so categories removed later don't return
    // at each opening. A failed probe also gets here; OR IGNORE then skips the names already
    // present.
    if (create_table_if_missing(conn, "expense_categories", {})) seed_categories_of_first_company(conn);
    // Meant for a table that was there before and lacks the column. SQLite accepts an added NOT
    // NULL column only with a non-null default, which existing rows then show.
    add_column_if_missing(conn, {"expense_categories", "is_vat_deductible", "BOOLEAN NOT NULL DEFAULT 1"});
    add_column_if_missing(conn, {"companies", "date_format", "TEXT NOT NULL DEFAULT 'DD-MM-YYYY'"});
    add_column_if_missing(conn, {"companies", "currency", "TEXT NOT NULL DEFAULT 'EUR'"});
    add_column_if_missing(conn, {"companies", "currency_symbol", "TEXT NOT NULL DEFAULT '€'"});
    add_column_if_missing(conn, {"companies", "decimal_separator", "TEXT NOT NULL DEFAULT ','"});
    add_column_if_missing(conn, {"companies", "thousands_separator", "TEXT NOT NULL DEFAULT '.'"});
    add_column_if_missing(conn, {"companies", "primary_color", "TEXT"});
    add_column_if_missing(conn, {"companies", "secondary_color", "TEXT"});
    add_column_if_missing(conn, {"companies", "accent_color", "TEXT"});
    add_column_if_missing(conn, {"companies", "invoice_template", "TEXT"});
    add_column_if_missing(conn, {"companies", "hide_company_name_in_invoice", "INTEGER NOT NULL DEFAULT 0"});
    add_column_if_missing(conn, {"companies", "invoice_font", "TEXT"});
    add_column_if_missing(conn, {"companies", "logo_size", "INTEGER"});
    add_column_if_missing(conn, {"companies", "logo_alignment", "TEXT"});
    create_table_if_missing(conn, "offerte_sequences", {});
    create_table_if_missing(conn, "offertes",
                            {"idx_offertes_company_status", "idx_offertes_business", "idx_offertes_valid_until",
                             "idx_offertes_archived"});
    create_table_if_missing(conn, "offerte_lines", {"idx_offerte_lines_offerte"});
    create_table_if_missing(conn, "offerte_events", {"idx_offerte_events_offerte"});
    add_column_if_missing(conn, {"companies", "default_offerte_intro", "TEXT"});
    add_column_if_missing(conn, {"companies", "default_offerte_outro", "TEXT"});
    create_table_if_missing(conn, "credit_note_sequences", {});
    create_table_if_missing(conn, "credit_notes", {"idx_credit_notes_company", "idx_credit_notes_original_invoice"});
    create_table_if_missing(conn, "credit_note_lines", {"idx_credit_note_lines_credit_note"});
}

}  // namespace database
