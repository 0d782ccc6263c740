#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <regex>

#include "database/database.h"
#include "database/migrations.h"
#include "database/schema.h"
#include "logger/logger.h"
#include "shell/command_table.h"
#include "support/db_rows.h"
#include "support/test_support.h"
#include "support/unwritable_folder.h"
#include "util/files.h"

using namespace testing_support;
namespace fs = std::filesystem;
using types::Json;

namespace {

// In the order in which the script creates them. The script test compares this order exactly, so a
// new table belongs at its place in the script and not simply at the end.
const std::vector<std::string> kTables = {
    "companies",          "businesses",    "business_contacts", "invoices",          "invoice_lines",
    "expense_categories", "expenses",      "expense_lines",     "offerte_sequences", "offertes",
    "offerte_lines",      "offerte_events", "credit_note_sequences", "credit_notes", "credit_note_lines"};

// The 21 columns that the script itself gives the companies table, in table order.
const std::vector<std::string> kScriptCompanyColumns = {
    "id",        "name",         "trade_name",      "legal_form",        "address",
    "country",   "kvk_number",   "vat_number",      "iban",              "bic",
    "default_payment_term",      "is_kor",          "logo_path",         "email",
    "phone",     "date_format",  "currency",        "currency_symbol",   "decimal_separator",
    "thousands_separator",       "created_at"};

// The ten columns that opening the database adds after those of the script. Their order is the
// order in which they are added, as SQLite puts an added column at the end of the table.
const std::vector<std::string> kOpeningCompanyColumns = {
    "primary_color", "secondary_color", "accent_color", "invoice_template", "hide_company_name_in_invoice",
    "invoice_font",  "logo_size",       "logo_alignment", "default_offerte_intro", "default_offerte_outro"};

// Ends in a semicolon so that it can be appended to the schema script or be followed by further
// statements. Columns not named here take their defaults.
const char* kCompanyRow =
    "INSERT INTO companies (id, name, legal_form, address, country) "
    "VALUES ('00000000-0000-0000-0000-000000000001', 'Bakkerij', 'sole_proprietor', 'Dorpsstraat 1', 'NL');";

// The first list is taken by value and extended, so the shared constants passed in stay unchanged.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Ordering by the rowid of sqlite_master gives the order of creation. The name filter drops
// SQLite's internal tables, such as sqlite_sequence, which appears once a table uses
// AUTOINCREMENT.
std::vector<std::string> user_tables(const fs::path& file) {
    return column(file, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
}

// The name filter drops the automatic indexes that SQLite makes for UNIQUE and PRIMARY KEY
// constraints, so that just the explicitly created ones remain.
std::vector<std::string> user_indexes(const fs::path& file) {
    return column(file, "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
}

// The whole schema and the data the steps may touch, to compare two openings.
Rows snapshot(const fs::path& file) {
    // The sql column holds the text of the CREATE statement, so a changed default or constraint
    // shows up as well as a new object.
    Rows out = rows(file, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name");
    // All three tables must exist in the file, so this helper suits a database that has been
    // through the script or through the upgrade of the old layout.
    for (const char* sql : {"SELECT * FROM companies", "SELECT * FROM invoices ORDER BY id",
                            "SELECT * FROM expense_categories ORDER BY rowid"}) {
        auto more = rows(file, sql);
        // The rows of the different queries have different widths. That does no harm, as the
        // result is compared only as a whole with another snapshot.
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

// Runs the opening steps and closes the file again when the result goes out of scope, so the
// caller can read what the steps left on disk. A failed assertion ends this helper but not the
// calling test, which goes on with its own checks.
void open_once(const fs::path& file) {
    auto opened = database::Database::open_file(file);
    ASSERT_TRUE(opened.ok()) << opened.error();
}

// A database of an early release: no categories, quotes or credit notes, and
// several columns that later releases added.
const char* kOldLayout = R"(
CREATE TABLE companies (id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, trade_name TEXT,
  legal_form TEXT NOT NULL, address TEXT NOT NULL, country TEXT NOT NULL, kvk_number TEXT, vat_number TEXT,
  iban TEXT, bic TEXT, default_payment_term INTEGER NOT NULL DEFAULT 30, is_kor BOOLEAN NOT NULL DEFAULT 0,
  logo_path TEXT, email TEXT, phone TEXT, created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE businesses (id TEXT PRIMARY KEY NOT NULL, company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  name TEXT NOT NULL, is_customer BOOLEAN NOT NULL DEFAULT 1, is_supplier BOOLEAN NOT NULL DEFAULT 0,
  is_active BOOLEAN NOT NULL DEFAULT 1, created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE business_contacts (id TEXT PRIMARY KEY NOT NULL,
  business_id TEXT NOT NULL REFERENCES businesses(id) ON DELETE CASCADE, first_name TEXT NOT NULL,
  last_name TEXT NOT NULL, is_primary BOOLEAN NOT NULL DEFAULT 0, created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE invoices (id TEXT PRIMARY KEY NOT NULL, company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  business_id TEXT NOT NULL REFERENCES businesses(id), contact_id TEXT REFERENCES business_contacts(id),
  invoice_number TEXT NOT NULL UNIQUE, invoice_date TEXT NOT NULL, due_date TEXT NOT NULL, status TEXT NOT NULL,
  subtotal INTEGER NOT NULL, vat_total INTEGER NOT NULL, total INTEGER NOT NULL, paid_at TEXT, notes TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE invoice_lines (id TEXT PRIMARY KEY NOT NULL, invoice_id TEXT NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
  description TEXT NOT NULL, quantity REAL NOT NULL, unit_price INTEGER NOT NULL, vat_rate REAL NOT NULL,
  total INTEGER NOT NULL, created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE expenses (id TEXT PRIMARY KEY NOT NULL, company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  business_id TEXT REFERENCES businesses(id), date TEXT NOT NULL, description TEXT NOT NULL, amount INTEGER NOT NULL,
  vat_amount INTEGER NOT NULL, category TEXT NOT NULL, payment_method TEXT NOT NULL, notes TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')));
INSERT INTO companies (id, name, legal_form, address, country)
  VALUES ('00000000-0000-0000-0000-000000000001', 'Bakkerij', 'sole_proprietor', 'Dorpsstraat 1', 'NL');
INSERT INTO businesses (id, company_id, name) VALUES ('b1', '00000000-0000-0000-0000-000000000001', 'Molen');
INSERT INTO business_contacts (id, business_id, first_name, last_name) VALUES ('c1', 'b1', 'Anne', 'Jansen');
INSERT INTO invoices (id, company_id, business_id, invoice_number, invoice_date, due_date, status, subtotal, vat_total, total)
  VALUES ('i1', '00000000-0000-0000-0000-000000000001', 'b1', '2023-001', '2023-01-02', '2023-02-01', 'paid', 0, 210, 1210),
         ('i2', '00000000-0000-0000-0000-000000000001', 'b1', '2023-002', '2023-01-03', '2023-02-02', 'draft', 0, 0, 0),
         ('i3', '00000000-0000-0000-0000-000000000001', 'b1', '2023-003', '2023-01-04', '2023-02-03', 'sent', 500, 105, 605);
)";

}  // namespace

// Runs the script without Database::open_file, so the result shows the script's work alone, before
// any opening step has touched the file.
TEST(Schema, ScriptCreatesFifteenTablesAndTwentyTwoIndexesInOrderAndRerunsAsNoOp) {
    TempDir dir;
    const fs::path file = dir / "ledgrin.db";
    exec_sql(file, database::kSchemaSql);
    EXPECT_EQ(user_tables(file), kTables);
    // Index name, table, and the indexed columns joined with commas in index order. The list
    // follows the order of creation.
    const Rows expected_indexes = {
        {"idx_businesses_company", "businesses", "company_id"},
        {"idx_businesses_customer", "businesses", "is_customer"},
        {"idx_businesses_supplier", "businesses", "is_supplier"},
        {"idx_contacts_business", "business_contacts", "business_id"},
        {"idx_invoices_company", "invoices", "company_id"},
        {"idx_invoices_business", "invoices", "business_id"},
        {"idx_invoices_status", "invoices", "status"},
        {"idx_invoices_date", "invoices", "invoice_date"},
        {"idx_invoice_lines_invoice", "invoice_lines", "invoice_id"},
        {"idx_expenses_company", "expenses", "company_id"},
        {"idx_expenses_date", "expenses", "date"},
        {"idx_expenses_category", "expenses", "category"},
        {"idx_expense_lines_expense", "expense_lines", "expense_id"},
        {"idx_offertes_company_status", "offertes", "company_id,status"},
        {"idx_offertes_business", "offertes", "business_id"},
        {"idx_offertes_valid_until", "offertes", "valid_until"},
        {"idx_offertes_archived", "offertes", "archived_at"},
        {"idx_offerte_lines_offerte", "offerte_lines", "offerte_id"},
        {"idx_credit_notes_company", "credit_notes", "company_id"},
        {"idx_credit_notes_original_invoice", "credit_notes", "original_invoice_id"},
        {"idx_credit_note_lines_credit_note", "credit_note_lines", "credit_note_id"},
        {"idx_offerte_events_offerte", "offerte_events", "offerte_id"}};
    // The inner query sorts by seqno before the names are joined, because the order of columns in
    // an index matters: (company_id, status) serves a search on the company alone, (status,
    // company_id) does not serve it in the same way.
    EXPECT_EQ(rows(file,
                   "SELECT m.name, m.tbl_name, (SELECT group_concat(name, ',') FROM "
                   "(SELECT name FROM pragma_index_info(m.name) ORDER BY seqno)) FROM sqlite_master m "
                   "WHERE m.type = 'index' AND m.name NOT LIKE 'sqlite_%' ORDER BY m.rowid"),
              expected_indexes);
    // The layout has no triggers or views, so no rows change through hidden side effects other
    // than the foreign key actions.
    EXPECT_EQ(rows(file, "SELECT COUNT(*) FROM sqlite_master WHERE type IN ('trigger', 'view')"), Rows{{"0"}});
    EXPECT_EQ(column_names(file, "companies"), kScriptCompanyColumns);

    // Taken before the second run of the script: a rerun may neither add nor alter an object, nor
    // touch the rows that the snapshot covers.
    const Rows before = snapshot(file);
    exec_sql(file, database::kSchemaSql);
    EXPECT_EQ(snapshot(file), before);
}

// Foreign key enforcement is a setting of each SQLite connection and not of the file. The
// statements therefore go through the connection that open_file hands out, which is the one whose
// behaviour counts.
TEST(Schema, ConstraintsDefaultsAndCascadesHold) {
    TempDir dir;
    const fs::path file = dir / "ledgrin.db";
    exec_sql(file, database::kSchemaSql);
    auto opened = database::Database::open_file(file);
    ASSERT_TRUE(opened.ok()) << opened.error();
    // A reference into the object that opened holds, so it is valid only as long as opened lives.
    db::Connection& conn = (*opened)->connection();
    // Gives "ok" or the error text, so that accepted and refused statements are checked with the
    // same kind of comparison.
    auto run = [&](const std::string& sql) {
        auto st = conn.exec(sql);
        return st.ok() ? std::string("ok") : st.error();
    };
    // Two companies with one business each. The second pair is needed to tell rules that hold per
    // company from rules that hold for the whole table.
    ASSERT_EQ(run(std::string(kCompanyRow) +
                  "INSERT INTO companies (id, name, legal_form, address, country) VALUES ('co2', 'Ander', 'bv', '-', 'NL');"
                  "INSERT INTO businesses (id, company_id, name) VALUES ('b1', '00000000-0000-0000-0000-000000000001', 'Molen');"
                  "INSERT INTO businesses (id, company_id, name) VALUES ('b2', 'co2', 'Smid');"),
              "ok");
    // Stops before the closing parenthesis, so that a case can add the status column or leave it
    // out.
    const std::string invoice =
        "INSERT INTO invoices (id, company_id, business_id, invoice_number, invoice_date, due_date, subtotal, "
        "vat_total, total";
    // An invoice status has no default and must be given. The refused row leaves the number F-1
    // unused, which is why the next insert can take it.
    EXPECT_EQ(run(invoice + ") VALUES ('i0', 'co2', 'b2', 'F-1', '2024-01-01', '2024-01-31', 0, 0, 0)"),
              "NOT NULL constraint failed: invoices.status");
    EXPECT_EQ(run(invoice + ", status) VALUES ('i1', '00000000-0000-0000-0000-000000000001', 'b1', 'F-1', "
                            "'2024-01-01', '2024-01-31', 0, 0, 0, 'draft')"),
              "ok");
    // Invoice numbers are unique over the whole table: F-1 belongs to the first company, yet the
    // second one cannot use it.
    EXPECT_EQ(run(invoice + ", status) VALUES ('i2', 'co2', 'b2', 'F-1', '2024-01-01', '2024-01-31', 0, 0, 0, 'draft')"),
              "UNIQUE constraint failed: invoices.invoice_number");

    // The status is left out on purpose; the default is checked further on. Quote numbers, unlike
    // invoice numbers, are unique within a company.
    const std::string offerte =
        "INSERT INTO offertes (id, company_id, business_id, offerte_number, offerte_date, valid_until) VALUES ";
    EXPECT_EQ(run(offerte + "('o1', '00000000-0000-0000-0000-000000000001', 'b1', 'O-1', '2024-01-01', '2024-02-01')"),
              "ok");
    // The same number O-1 is accepted for the second company and refused when that company uses it
    // once more.
    EXPECT_EQ(run(offerte + "('o2', 'co2', 'b2', 'O-1', '2024-01-01', '2024-02-01')"), "ok");
    EXPECT_EQ(run(offerte + "('o3', 'co2', 'b2', 'O-1', '2024-01-01', '2024-02-01')"),
              "UNIQUE constraint failed: offertes.company_id, offertes.offerte_number");
    // Also leaves out the status, and gives invoice i1 a dependent row that blocks its deletion
    // further on.
    EXPECT_EQ(run("INSERT INTO credit_notes (id, company_id, business_id, original_invoice_id, credit_note_number, "
                  "credit_note_date) VALUES ('cn1', '00000000-0000-0000-0000-000000000001', 'b1', 'i1', 'C-1', "
                  "'2024-01-05')"),
              "ok");
    EXPECT_EQ(rows(conn, "SELECT status FROM offertes WHERE id = 'o1' UNION ALL SELECT status FROM credit_notes"),
              (Rows{{"concept"}, {"draft"}}));

    // Event ids are never handed out twice, even after a deletion.
    EXPECT_EQ(run("INSERT INTO offerte_events (offerte_id, event_type) VALUES ('o1', 'created'), ('o1', 'sent');"
                  "DELETE FROM offerte_events WHERE id = 2;"
                  "INSERT INTO offerte_events (offerte_id, event_type) VALUES ('o1', 'sent');"),
              "ok");
    // Ids 1 and 2 are given out, 2 is deleted and the next event gets 3. With a plain integer key
    // SQLite would take the highest remaining id plus one and hand out 2 again, which is what
    // AUTOINCREMENT prevents.
    EXPECT_EQ(rows(conn, "SELECT id FROM offerte_events ORDER BY id"), (Rows{{"1"}, {"3"}}));

    // Deleting a business or an invoice does not cascade to the documents that refer to it: b1 is
    // still used by i1, o1 and cn1, and i1 by cn1.
    EXPECT_EQ(run("DELETE FROM businesses WHERE id = 'b1'"), "FOREIGN KEY constraint failed");
    EXPECT_EQ(run("DELETE FROM invoices WHERE id = 'i1'"), "FOREIGN KEY constraint failed");
    // The company can go although its business and invoice could not be deleted one by one. The
    // cascade removes all the dependent rows within the one statement, and SQLite checks these
    // references when the statement ends.
    EXPECT_EQ(run("DELETE FROM companies WHERE id = '00000000-0000-0000-0000-000000000001'"), "ok");
    // What remains belongs to the second company: business b2 and quote o2. Its invoice i2 was
    // refused earlier, and both remaining events hung on quote o1, so those counts are 0.
    EXPECT_EQ(rows(conn, "SELECT (SELECT COUNT(*) FROM businesses), (SELECT COUNT(*) FROM invoices), "
                         "(SELECT COUNT(*) FROM offertes), (SELECT COUNT(*) FROM offerte_events), "
                         "(SELECT COUNT(*) FROM credit_notes)"),
              (Rows{{"1", "0", "1", "0", "0"}}));
}

// Combines both sources of the layout: the script first, then the opening steps on top of it.
TEST(SchemaSteps, FirstOpeningOfAScriptDatabaseAddsTheTenCompanyColumnsAndASecondChangesNothing) {
    TempDir dir;
    const fs::path file = dir / "ledgrin.db";
    exec_sql(file, std::string(database::kSchemaSql) + kCompanyRow);
    open_once(file);
    EXPECT_EQ(column_names(file, "companies"), concat(kScriptCompanyColumns, kOpeningCompanyColumns));
    // The company row existed before the columns did. It gets 0 for the flag, and NULL for the
    // colour, which has no default.
    EXPECT_EQ(rows(file, "SELECT hide_company_name_in_invoice, primary_color FROM companies"), (Rows{{"0", "NULL"}}));
    // No categories are seeded even though there is a company, because the script has already
    // created the table and seeding goes with the creation of that table.
    EXPECT_EQ(rows(file, "SELECT COUNT(*) FROM expense_categories"), Rows{{"0"}});

    // Compares the bytes of the file and not query results, so even a write that no query would
    // reveal fails the test.
    const std::string bytes = read_text(file);
    open_once(file);
    EXPECT_EQ(read_text(file), bytes);
}

// Follows one old file through the whole upgrade: added columns, added tables, repaired invoices
// and seeded categories, and then a second opening that must change nothing.
TEST(SchemaSteps, OldLayoutGainsEveryColumnAndTableIsRepairedAndSeededOnce) {
    TempDir dir;
    const fs::path file = dir / "ledgrin.db";
    exec_sql(file, kOldLayout);
    open_once(file);

    // The expected order is written out because it differs from that of a script database: the old
    // table already ends in created_at, and the added columns come after it.
    EXPECT_EQ(column_names(file, "companies"),
              concat({"id", "name", "trade_name", "legal_form", "address", "country", "kvk_number", "vat_number",
                      "iban", "bic", "default_payment_term", "is_kor", "logo_path", "email", "phone", "created_at",
                      "date_format", "currency", "currency_symbol", "decimal_separator", "thousands_separator"},
                     kOpeningCompanyColumns));
    // The company was stored before these columns existed, so the values come from the defaults
    // given with the added columns.
    EXPECT_EQ(rows(file, "SELECT date_format, currency, currency_symbol, decimal_separator, thousands_separator, "
                         "hide_company_name_in_invoice FROM companies"),
              (Rows{{"DD-MM-YYYY", "EUR", "€", ",", ".", "0"}}));
    // The three added columns stand after created_at for the same reason.
    EXPECT_EQ(column_names(file, "business_contacts"),
              (std::vector<std::string>{"id", "business_id", "first_name", "last_name", "is_primary", "created_at",
                                        "gender", "middle_name", "receives_invoices"}));
    // An existing contact does not start to receive invoices through the upgrade.
    EXPECT_EQ(column(file, "SELECT receives_invoices FROM business_contacts"), std::vector<std::string>{"0"});
    EXPECT_EQ(column(file, "SELECT name FROM pragma_table_info('invoices') WHERE name = 'sent_at'").size(), 1u);
    EXPECT_EQ(column(file, "SELECT name FROM pragma_table_info('businesses') WHERE name IN ('email', 'phone')").size(), 2u);
    EXPECT_EQ(column(file, "SELECT name FROM pragma_table_info('expenses') WHERE name IN ('paid_at', 'receipt_path')").size(),
              2u);
    {
        // An own block, so that this connection is closed before the file is read again below.
        auto conn = db::Connection::open(file);
        ASSERT_TRUE(conn.ok());
        // The added column carries its CHECK constraint along. The error quotes the expression
        // from the definition, so this also pins how that expression is written.
        auto st = conn->exec("UPDATE business_contacts SET gender = 'x'");
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.error(), "CHECK constraint failed: gender IN ('male', 'female', 'other')");
    }

    // Takes a copy and sorts that. The order of creation cannot match the script's here, as the
    // old tables came first and the steps add the others in their own order.
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(user_tables(file)), sorted(kTables));
    // Just the indexes of the tables that the steps create. Tables that the old file already had,
    // such as invoices and businesses, do not get the script's indexes on opening.
    EXPECT_EQ(user_indexes(file),
              (std::vector<std::string>{"idx_expense_lines_expense", "idx_offertes_company_status",
                                        "idx_offertes_business", "idx_offertes_valid_until", "idx_offertes_archived",
                                        "idx_offerte_lines_offerte", "idx_offerte_events_offerte",
                                        "idx_credit_notes_company", "idx_credit_notes_original_invoice",
                                        "idx_credit_note_lines_credit_note"}));

    // Only an invoice with a total but no subtotal is repaired.
    EXPECT_EQ(rows(file, "SELECT id, subtotal FROM invoices ORDER BY id"),
              (Rows{{"i1", "1000"}, {"i2", "0"}, {"i3", "500"}}));

    // Built from the list that the program itself seeds from, so a change to a name or description
    // needs no change here. All rows belong to the first company and start as deductible and
    // active.
    Rows expected_categories;
    for (const auto& c : database::kDefaultCategories)
        expected_categories.push_back({c.name, c.description, "00000000-0000-0000-0000-000000000001", "1", "1"});
    EXPECT_EQ(rows(file, "SELECT name, description, company_id, is_vat_deductible, is_active FROM expense_categories "
                         "ORDER BY rowid"),
              expected_categories);
    // A version 4 UUID in lower case: the third group starts with 4, and the fourth with 8, 9, a
    // or b. regex_match requires the whole text to fit, not just a part.
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    // The form that SQLite's datetime('now') gives: a space between date and time and no zone,
    // unlike the ISO timestamps with a T.
    const std::regex engine_time(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
    for (const auto& r : rows(file, "SELECT id, created_at FROM expense_categories")) {
        EXPECT_TRUE(std::regex_match(r[0], uuid)) << r[0];
        EXPECT_TRUE(std::regex_match(r[1], engine_time)) << r[1];
    }

    // The table exists now: a removed category is not seeded again.
    exec_sql(file, "DELETE FROM expense_categories WHERE name = 'Overig'");
    // Taken after the deletion, so the comparison shows whether the next opening brings the
    // removed category back.
    const Rows before = snapshot(file);
    open_once(file);
    EXPECT_EQ(snapshot(file), before);
}

// Seeding happens when the steps create the categories table, and it uses the first company found
// at that moment. Without such a company, or with an id that is not text, the table is still
// created but stays empty.
TEST(SchemaSteps, CategorySeedFollowsTheFirstCompanyRow) {
    struct Case {
        const char* what;
        std::string setup;
        size_t categories;
    };
    // A companies table with two columns is enough here. What matters is that the file has no
    // expense_categories table yet.
    const std::string no_categories = "CREATE TABLE companies (id TEXT PRIMARY KEY NOT NULL, name TEXT);";
    const std::vector<Case> cases = {
        {"a company row", no_categories + "INSERT INTO companies VALUES ('co', 'A');", 7},
        {"no company row", no_categories, 0},
        {"no companies table", "", 0},
        // A column without a type keeps an integer id as an integer.
        {"an id that is not text", "CREATE TABLE companies (id PRIMARY KEY, name TEXT); INSERT INTO companies VALUES (5, 'A');",
         0},
    };
    // A new folder for each case, as a file that has been opened once already has the categories
    // table and would not be seeded again.
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path file = dir / "ledgrin.db";
        exec_sql(file, c.setup);
        open_once(file);
        EXPECT_EQ(column(file, "SELECT name FROM expense_categories").size(), c.categories) << c.what;
        // A company added later is never seeded by the steps: the table exists.
        exec_sql(file, "CREATE TABLE IF NOT EXISTS companies (id TEXT PRIMARY KEY NOT NULL, name TEXT);"
                       "INSERT INTO companies (id, name) VALUES ('late', 'B');");
        // The insert before this works in all cases: three have a companies table with these two
        // columns, and the case without one gets it from the same statement.
        open_once(file);
        EXPECT_EQ(column(file, "SELECT name FROM expense_categories WHERE company_id = 'late'").size(), 0u) << c.what;
    }
}

// Shows which tables the steps create by themselves: nine of the fifteen. The other six, such as
// companies and invoices, come from the script, and the steps have to cope with their absence.
TEST(SchemaSteps, EmptyFileGetsTheStepTablesWithTheScriptsDefinitions) {
    TempDir dir;
    const fs::path file = dir / "ledgrin.db";
    // SQLite accepts a file of zero bytes as an empty database.
    write_text(file, "");
    open_once(file);
    // The order in which the steps create the tables, which is not the script's order:
    // expense_lines comes before expense_categories here.
    const std::vector<std::string> created = {"expense_lines", "expense_categories", "offerte_sequences",
                                              "offertes",      "offerte_lines",      "offerte_events",
                                              "credit_note_sequences", "credit_notes", "credit_note_lines"};
    EXPECT_EQ(user_tables(file), created);

    // A second file made by the script alone, to compare definitions with.
    const fs::path reference = dir / "reference.db";
    exec_sql(reference, database::kSchemaSql);
    // The same tables are defined in two places, in the script and in the steps. Comparing the
    // stored text keeps the two from drifting apart, down to spacing. Selecting on tbl_name
    // includes the indexes of these tables, and sorting by name removes the difference in creation
    // order.
    const std::string definitions =
        "SELECT type, name, sql FROM sqlite_master WHERE tbl_name IN ('expense_lines', 'expense_categories', "
        "'offerte_sequences', 'offertes', 'offerte_lines', 'offerte_events', 'credit_note_sequences', "
        "'credit_notes', 'credit_note_lines') ORDER BY name";
    EXPECT_EQ(rows(file, definitions), rows(reference, definitions));
}

// Read as a URI, this name would mean a file plain.db opened read-only. Read as a plain name, it
// is a file whose name contains the colon and the question mark.
TEST(Connection, RelativeNamesAreNeverReadAsUris) {
    TempDir dir;
    const fs::path cwd = fs::current_path();
    // The name has to be relative, so the working directory moves into the temporary folder for
    // the opening. It is restored before the first assertion, because an assertion that fails
    // leaves the test at once and later tests would start in the wrong directory.
    fs::current_path(dir.path());
    auto conn = db::Connection::open("file:plain.db?mode=ro");
    fs::current_path(cwd);
    ASSERT_TRUE(conn.ok()) << conn.error();
    // The table has to be written to the file, which a connection in mode=ro would refuse.
    EXPECT_TRUE(conn->exec("CREATE TABLE t (x)").ok());
    EXPECT_TRUE(fs::exists(dir / "file:plain.db?mode=ro"));
}

TEST(Connection, AFullDatabaseAnswersTheDiskFullReasonOnEveryPath) {
    auto conn = db::Connection::open_memory();
    ASSERT_TRUE(conn.ok()) << conn.error();
    ASSERT_TRUE(conn->exec("CREATE TABLE t (x)").ok());
    // The database may not grow: every write that needs a new page fails as on a full disk.
    const auto pages = db::query_int(*conn, "PRAGMA page_count");
    ASSERT_TRUE(pages.ok());
    // Sets the limit to the present size of the database, so it has no room for even one more
    // page.
    ASSERT_TRUE(conn->exec("PRAGMA max_page_count = " + std::to_string(*pages)).ok());

    // 100000 bytes are more than SQLite's largest page size of 65536, so the row cannot fit in the
    // pages already there, whatever the page size is.
    const auto executed = conn->exec("INSERT INTO t VALUES (randomblob(100000))");
    ASSERT_FALSE(executed.ok());
    EXPECT_EQ(executed.error(), util::kDiskFull);
    // The second path: a prepared statement. Preparing writes nothing and succeeds; the failure
    // comes when the statement runs.
    auto stmt = conn->prepare("INSERT INTO t VALUES (randomblob(100000))");
    ASSERT_TRUE(stmt.ok()) << stmt.error();
    const auto stepped = stmt->run();
    ASSERT_FALSE(stepped.ok());
    EXPECT_EQ(stepped.error(), util::kDiskFull);
    // Other failures keep the database's own words.
    EXPECT_EQ(conn->exec("INSERT INTO missing VALUES (1)").error(), "no such table: missing");
}

// A write the data folder itself stops says so in Dutch and names the folder;
// SQLite's English "attempt to write a readonly database" would point at the
// wrong cause. Every other failure keeps SQLite's own text.
TEST(FolderFailures, AWriteIntoAMovedOrRemovedFolderSaysSoAndOtherFailuresKeepSQLitesText) {
    // Covers both ways in which the folder can vanish from under an open connection; both must
    // give the same message.
    for (const bool removed : {false, true}) {
        TempDir dir;
        // The expected message contains the full path of the folder. Resolving links in the
        // temporary path first leaves one spelling of it to compare with.
        const fs::path folder = fs::canonical(dir.path()) / "Administratie";
        fs::create_directories(folder);
        auto conn = db::Connection::open(folder / "ledgrin.db");
        ASSERT_TRUE(conn.ok()) << conn.error();
        ASSERT_TRUE(conn->exec("CREATE TABLE t (x UNIQUE); INSERT INTO t VALUES (1)").ok());
        // While the folder is still there, a refused insert keeps SQLite's words. This also leaves
        // the table and one row in the file before the folder goes.
        EXPECT_EQ(conn->exec("INSERT INTO t VALUES (1)").error(), "UNIQUE constraint failed: t.x");
        if (removed)
            fs::remove_all(folder);
        else
            fs::rename(folder, dir / "elders");
        // Preparing is expected to work even now, with the folder gone; it is the run that has to
        // report it.
        auto insert = conn->prepare("INSERT INTO t VALUES (2)");
        ASSERT_TRUE(insert.ok()) << insert.error();
        EXPECT_EQ(insert->run().error(), "Kan de administratie niet gebruiken: de map " + folder.string() +
                                             " bestaat niet meer (verplaatst of verwijderd).")
            << (removed ? "removed" : "moved");
    }
}

namespace {
// Has no state of its own. The parameter is the way in which the folder is made unwritable.
struct ReadOnlyFolder : ::testing::TestWithParam<testing_support::Unwritable> {};
}  // namespace

TEST_P(ReadOnlyFolder, AWriteIntoAFolderThatTakesNoWritesSaysSo) {
    TempDir dir;
    const fs::path folder = fs::canonical(dir.path()) / "Administratie";
    fs::create_directories(folder);
    auto conn = db::Connection::open(folder / "ledgrin.db");
    ASSERT_TRUE(conn.ok()) << conn.error();
    ASSERT_TRUE(conn->exec("CREATE TABLE t (x)").ok());
    // Declared outside the block so that the outcome can be checked after unwritable has gone out
    // of scope.
    ledgrin::Status st = ledgrin::Ok();
    {
        testing_support::ScopedUnwritable unwritable(folder, GetParam());
        // Not every way works in every environment. In that case the test is skipped with the
        // reason given, and not counted as failed.
        if (unwritable.unavailable()) GTEST_SKIP() << *unwritable.unavailable();
        st = conn->exec("INSERT INTO t VALUES (1)");
    }
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error(), "Kan de administratie niet gebruiken: de map " + folder.string() + " is alleen-lezen.");
}

// Runs the test once for each listed way and names each run after it, so that a failure shows
// which way it was.
INSTANTIATE_TEST_SUITE_P(Ways, ReadOnlyFolder, ::testing::ValuesIn(testing_support::kUnwritableWays),
                         [](const auto& info) { return testing_support::name_of(info.param); });

namespace {

// An app with its own folders below one temporary root, a prepared database in data and a config
// file that points to it. The dispatcher and the data path are built from t, so t has to be
// declared first.
struct ReinitTest : ::testing::Test {
    TestApp t;
    shell::Dispatcher d{t.app, shell::command_table()};
    fs::path data = t.root / "data";

    // The log goes to the app's own log folder, where last_log_line reads it back. The database
    // gets the script and one company, but it is not opened here, so a test starts without an
    // active database.
    void SetUp() override {
        ASSERT_TRUE(logger::init_logger(t.app.log_dir()).ok());
        fs::create_directories(data);
        exec_sql(data / "ledgrin.db", std::string(database::kSchemaSql) + kCompanyRow);
        write_config(data.string());
    }
    // Keeps initialized at false in all cases that use it, since reinitializing has to work from
    // the path alone.
    void write_config(const std::string& data_path) {
        write_text(t.config_dir() / "config.json", Json{{"data_path", data_path}, {"initialized", false}}.dump());
    }
    // The file behind the active connection.
    std::string active_file() {
        // Asks the connection itself which file it uses and does not trust the config. Without an
        // active database the error text comes back in place of a path, so a test can compare
        // either outcome.
        auto r = t.app.database().with_db([](db::Connection& c) -> ledgrin::Result<std::string> {
            LEDGRIN_TRY(auto stmt, c.prepare("SELECT file FROM pragma_database_list WHERE name = 'main'"));
            LEDGRIN_TRY(bool row, stmt.step());
            if (!row) return ledgrin::Err("no row");
            return stmt.text(0);
        });
        return r.ok() ? *r : r.error();
    }
    std::string last_log_line() {
        const std::string log = t.log_text();
        // The log ends in a newline. The last line lies between that newline and the one before
        // it, or starts at position 0 if the log has a single line.
        const size_t end = log.find_last_of('\n');
        const size_t start = log.find_last_of('\n', end - 1);
        const std::string line = log.substr(start == std::string::npos ? 0 : start + 1, end - start - 1);
        // Drops the leading bracketed field: in "[t] [INFO] text" the match starts at position 2,
        // and two further on is the bracket before INFO. This way the expected text does not
        // depend on that field.
        return line.substr(line.find("] [") + 2);
    }
};

}  // namespace

TEST_F(ReinitTest, OpensTheConfiguredDatabaseEvenWhenNotInitializedAndReplacesIt) {
    EXPECT_EQ(active_file(), database::kDatabaseUnavailable);
    // The first round opens a database where none was active; the second replaces one that is
    // already in use, here by the same file.
    for (int round = 0; round < 2; ++round) {
        auto r = call(d, "reinitialize_database");
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_TRUE(r->is_null());
        EXPECT_EQ(active_file(), (data / "ledgrin.db").string());
        EXPECT_EQ(last_log_line(), "[INFO] Database reinitialized successfully - new database is now active");
    }
    // 21 columns from the script plus the ten that opening adds, which shows that the command runs
    // the opening steps too.
    EXPECT_EQ(column_names(data / "ledgrin.db", "companies").size(), 31u);
}

TEST_F(ReinitTest, FailuresAreAnsweredLoggedAndKeepTheActiveDatabase) {
    // Makes the data database active first, so that the loop can check after each failure that it
    // still is.
    ASSERT_TRUE(call(d, "reinitialize_database").ok());
    const fs::path config = t.config_dir() / "config.json";
    const fs::path other = t.root / "other";
    fs::create_directories(other);
    // The setup puts the config, and where needed the target file, in the state to be tested. The
    // error is expected both as the answer and at the end of the log line.
    struct Case {
        std::function<void()> setup;
        std::string error;
    };
    // The cases follow the stages of the command: no config, a config that cannot be read as text
    // (an invalid UTF-8 byte or a directory), one that is not complete JSON, JSON of the wrong
    // shape, and finally a valid config whose database cannot be opened. The lambdas refer to
    // local variables and must not outlive this test.
    const std::vector<Case> cases = {
        {[&] { fs::remove(config); }, "Database not initialized. Please complete onboarding first."},
        {[&] { write_text(config, "{\"data_path\": \"\xff\"}"); }, "Failed to read config"},
        {[&] { fs::create_directory(config); }, "Failed to read config"},
        {[&] { write_text(config, ""); }, "Failed to parse config"},
        {[&] { write_text(config, "{\"data_path\": "); }, "Failed to parse config"},
        {[&] { write_text(config, "{\"data_path\": 5, \"initialized\": true}"); }, "Invalid config"},
        {[&] { write_text(config, "{\"data_path\": null}"); }, "Invalid config"},
        {[&] { write_text(config, "{\"initialized\": true}"); }, "Invalid config"},
        {[&] { write_text(config, "[\"/tmp\", true]"); }, "Invalid config"},
        {[&] { write_config(other.string()); }, "Database file does not exist. Please complete onboarding first."},
        {[&] {
             // A link whose target does not exist counts as no file. Opening through it could
             // create target.db, which is checked after the loop.
             fs::create_symlink(other / "target.db", other / "ledgrin.db");
             write_config(other.string());
         },
         "Database file does not exist. Please complete onboarding first."},
        {[&] {
             // Here something with the right name exists, so the check for existence passes and
             // SQLite's own error comes through.
             fs::create_directory(other / "ledgrin.db");
             write_config(other.string());
         },
         "unable to open database file"},
        {[&] {
             // Needs content, as an empty file would be a valid empty database. These bytes lack
             // the header that SQLite looks for.
             write_text(other / "ledgrin.db", std::string(4096, 'x'));
             write_config(other.string());
         },
         "file is not a database"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        std::error_code ec;
        // Clears what the previous case left behind. The config may be a directory and ledgrin.db
        // a link or a directory, so remove_all is used; the error code keeps it from throwing.
        fs::remove_all(config, ec);
        fs::remove_all(other / "ledgrin.db", ec);
        cases[i].setup();
        auto r = call(d, "reinitialize_database");
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), cases[i].error);
        EXPECT_EQ(last_log_line(), "[ERROR] Failed to reinitialize database: " + cases[i].error);
        // The new database has to be opened before the old one is given up; a failed attempt
        // leaves the old connection in place.
        EXPECT_EQ(active_file(), (data / "ledgrin.db").string());
    }
    // Neither a missing file nor a link to nothing is created by the attempt.
    EXPECT_FALSE(fs::exists(other / "target.db"));

    // An app without any folders cannot tell where its config is, so the command fails before it
    // reads anything. It needs its own handle and dispatcher, apart from the fixture's.
    app::AppHandle no_folders{app::Folders{}};
    shell::Dispatcher bare{no_folders, shell::command_table()};
    auto r = call(bare, "reinitialize_database");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Failed to get config dir");
}

namespace {

// The child of the crash test: writes invoices with three lines each, one
// transaction per invoice, and reports each committed number on the pipe.
[[noreturn]] void write_until_killed(const fs::path& file, int ack_fd) {
    // The child opens its own connection after the fork, because a SQLite connection must not be
    // carried over into another process.
    auto opened = database::Database::open_file(file);
    // Each step has its own exit code, which the parent prints if the child ends by itself. _exit
    // skips the exit handlers and buffered output that the child copied from the test process.
    if (!opened.ok()) _exit(2);
    db::Connection& conn = (*opened)->connection();
    for (int64_t n = 1;; ++n) {
        auto tx = db::Transaction::begin(conn);
        if (!tx.ok()) _exit(3);
        // Used both as the id and as the invoice number; counting up keeps both unique.
        const std::string id = "inv-" + std::to_string(n);
        auto inv = conn.prepare("INSERT INTO invoices (id, company_id, business_id, invoice_number, invoice_date, "
                                "due_date, status, subtotal, vat_total, total) VALUES (?1, "
                                "'00000000-0000-0000-0000-000000000001', 'b1', ?1, '2024-01-01', '2024-01-31', "
                                "'draft', 300, 63, 363)");
        if (!inv.ok() || !inv->bind(1, id).run().ok()) _exit(4);
        // Three lines of 100 match the invoice's subtotal of 300, with 63 VAT at 21 percent. They
        // belong to the same transaction, so a kill in between must leave neither the invoice nor
        // some of its lines.
        for (int line = 0; line < 3; ++line) {
            auto l = conn.prepare("INSERT INTO invoice_lines (id, invoice_id, description, quantity, unit_price, "
                                  "vat_rate, total) VALUES (?1, ?2, 'Brood', 1, 100, 21, 100)");
            if (!l.ok() || !l->bind_all(id + "-" + std::to_string(line), id).run().ok()) _exit(5);
        }
        // Commit first, report second. In the other order the parent could count an invoice that
        // the kill kept from being stored.
        if (!tx->commit().ok()) _exit(6);
        // A write this small to a pipe is not split up, so the parent reads whole numbers.
        if (::write(ack_fd, &n, sizeof n) != sizeof n) _exit(7);
    }
}

}  // namespace

TEST(CrashSafety, KilledWriterLeavesAnIntactDatabaseWithEveryAcknowledgedWrite) {
    TempDir dir;
    const fs::path file = dir / "ledgrin.db";
    // The business must be there before the child starts, as the invoices refer to it.
    exec_sql(file, std::string(database::kSchemaSql) + kCompanyRow +
                       "INSERT INTO businesses (id, company_id, name) VALUES "
                       "('b1', '00000000-0000-0000-0000-000000000001', 'Molen');");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        // Does not return, so the child cannot run on into the parent's part of the test.
        write_until_killed(file, fds[1]);
    }
    ::close(fds[1]);
    // The parent has closed its own write end, leaving the child with the last one. Otherwise read
    // would wait for ever after the child's death and not report the end of the pipe.
    int64_t acknowledged = 0;
    bool killed = false;
    for (;;) {
        int64_t n = 0;
        const ssize_t got = ::read(fds[0], &n, sizeof n);
        if (got == 0) break;  // the child is gone and the pipe drained
        if (got < 0 && errno == EINTR) continue;
        ASSERT_EQ(got, static_cast<ssize_t>(sizeof n));
        // The numbers arrive in rising order from 1, so the latest is also the count of
        // acknowledged invoices.
        acknowledged = n;
        // Kills once, after enough writes to catch the child in the middle of its work. The loop
        // then goes on reading, because numbers sent before the kill may still be in the pipe and
        // must count too.
        if (!killed && acknowledged >= 150) {
            ASSERT_EQ(::kill(pid, SIGKILL), 0);
            killed = true;
        }
    }
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Confirms that the kill ended the child. An exit code would mean that a write had failed by
    // itself and that the crash was not tested.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended with " << status;

    // The first opening after the kill, in which SQLite recovers the file and discards an
    // unfinished transaction.
    auto opened = database::Database::open_file(file);
    ASSERT_TRUE(opened.ok()) << opened.error();
    db::Connection& conn = (*opened)->connection();
    EXPECT_EQ(rows(conn, "PRAGMA integrity_check"), Rows{{"ok"}});
    // substr counts from 1, so position 5 skips the four characters of "inv-": "inv-151" gives
    // 151.
    const auto stored = rows(conn, "SELECT COUNT(*), MAX(CAST(substr(id, 5) AS INTEGER)) FROM invoices");
    const int64_t count = std::stoll(stored.at(0).at(0));
    // The stored count may be higher than the acknowledged one: the kill can fall after a commit
    // but before its number is sent.
    EXPECT_GE(count, acknowledged);
    EXPECT_EQ(stored.at(0).at(1), std::to_string(count));  // numbers 1..count, no gaps
    // Counts the invoices that do not have exactly three lines. A single one would mean that part
    // of a transaction had survived.
    EXPECT_EQ(rows(conn, "SELECT COUNT(*) FROM invoices i WHERE (SELECT COUNT(*) FROM invoice_lines l "
                         "WHERE l.invoice_id = i.id) <> 3"),
              Rows{{"0"}});
}
