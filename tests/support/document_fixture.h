// A real database in a temp data folder, in the managed state of a test app,
// with one company, relations and a contact person, for the invoice and
// credit-note tests. The tests call the commands through the dispatcher
// with the program's own command table.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "database/database.h"
#include "main/core/command_table.h"
#include "support/test_support.h"
#include "types/json.h"
#include "util/clock.h"

namespace testing_support {

inline constexpr const char* kCompany = "00000000-0000-0000-0000-000000000001";
inline constexpr const char* kOtherCompany = "company-2";
// biz-1 has a payment term of 14 days, biz-2 none; biz-3 belongs to company-2.
inline constexpr const char* kBusiness = "biz-1";
inline constexpr const char* kContact = "contact-1";

// Sets TZ for the lifetime of the object, so local-calendar rules can be
// tested against a fixed clock.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> old_;
};

// The Amsterdam rule written out, so no time-zone database is needed.
inline constexpr const char* kAmsterdam = "CET-1CEST,M3.5.0,M10.5.0/3";

inline util::TimePoint utc(const char* text) {
    auto t = util::parse_utc(text);
    EXPECT_TRUE(t.has_value()) << text;
    return t.value_or(util::TimePoint{});
}

struct DocumentTest : ::testing::Test {
    TestApp t;
    shell::Dispatcher d{t.app, shell::command_table()};
    ScopedTimeZone tz{kAmsterdam};
    // 12:00 local time on Sunday 15 June 2025.
    util::ScopedFixedClock clock{utc("2025-06-15T10:00:00Z")};

    void SetUp() override {
        const auto file = t.root / "ledgrin.db";
        {
            auto conn = db::Connection::open(file);
            ASSERT_TRUE(conn.ok()) << conn.error();
            ASSERT_TRUE(conn->exec(kTestSchema).ok());
        }
        auto opened = database::Database::open_file(file);
        ASSERT_TRUE(opened.ok()) << opened.error();
        t.app.database().replace(std::move(opened).value());
        exec(std::string("INSERT INTO companies (id, name, legal_form, address, country) VALUES ('") + kCompany +
             "', 'Eigen Bedrijf', 'sole_proprietor', 'Straat 1', 'NL'), "
             "('company-2', 'Tweede', 'bv', 'Straat 2', 'NL');"
             "INSERT INTO businesses (id, company_id, name, payment_term) VALUES "
             "('biz-1', '" + kCompany + "', 'Klant Een', 14), ('biz-2', '" + kCompany + "', 'Klant Twee', NULL), "
             "('biz-3', 'company-2', 'Klant Drie', NULL);"
             "INSERT INTO business_contacts (id, business_id, first_name, last_name) VALUES "
             "('contact-1', 'biz-1', 'Anna', 'Jansen');");
    }

    // SQL straight on the managed connection, for fixtures and checks.
    void exec(const std::string& sql) {
        auto r = t.app.database().with_db([&](db::Connection& c) { return c.exec(sql); });
        ASSERT_TRUE(r.ok()) << sql << ": " << r.error();
    }

    // Every column as text, NULL as "NULL".
    std::vector<std::vector<std::string>> rows(const std::string& sql) {
        using Rows = std::vector<std::vector<std::string>>;
        auto r = t.app.database().with_db([&](db::Connection& c) -> ledgrin::Result<Rows> {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(c.raw(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
                return ledgrin::Err(c.last_error());
            Rows out;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                std::vector<std::string> cells;
                for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                    cells.push_back(text ? text : "NULL");
                }
                out.push_back(std::move(cells));
            }
            sqlite3_finalize(stmt);
            return out;
        });
        EXPECT_TRUE(r.ok()) << sql << ": " << (r.ok() ? "" : r.error());
        return r.ok() ? *r : Rows{};
    }

    std::string scalar(const std::string& sql) {
        auto r = rows(sql);
        return r.empty() || r[0].empty() ? "<no row>" : r[0][0];
    }

    types::OJson ok(const std::string& name, const types::Json& payload = types::Json::object()) {
        auto r = call(d, name, payload);
        EXPECT_TRUE(r.ok()) << name << " " << payload.dump() << ": " << (r.ok() ? "" : r.error());
        return r.ok() ? *r : types::OJson();
    }

    std::string error(const std::string& name, const types::Json& payload = types::Json::object()) {
        auto r = call(d, name, payload);
        EXPECT_FALSE(r.ok()) << name << " " << payload.dump() << " answered " << (r.ok() ? types::dump(*r) : "");
        return r.ok() ? std::string() : r.error();
    }

    // An invoice as the editor sends it.
    static types::Json invoice_json(const std::string& invoice_date = "2025-06-01",
                                    const std::string& due_date = "2025-06-15", int64_t total = 12100) {
        return {{"id", ""},           {"company_id", kCompany}, {"business_id", kBusiness},
                {"contact_id", kContact}, {"invoice_number", ""}, {"invoice_date", invoice_date},
                {"due_date", due_date}, {"status", "draft"},    {"subtotal", total * 100 / 121},
                {"vat_total", total - total * 100 / 121},       {"total", total},
                {"paid_at", nullptr}, {"sent_at", nullptr},     {"notes", nullptr},
                {"created_at", ""}};
    }

    static types::Json line_json(const std::string& description, double quantity = 1, int64_t unit_price = 10000,
                                 double vat_rate = 21) {
        return {{"description", description}, {"quantity", quantity}, {"unit_price", unit_price},
                {"vat_rate", vat_rate}, {"total", static_cast<int64_t>(quantity * unit_price)}};
    }

    // Creates an invoice through the command and answers it.
    types::OJson create_invoice(types::Json invoice = invoice_json(),
                                types::Json lines = types::Json::array({line_json("Werk")})) {
        return ok("create_invoice_with_lines", {{"request", {{"invoice", invoice}, {"lines", lines}}}});
    }

    // Stores an invoice row directly, for numbers and states the editor
    // can't produce. Answers its id.
    std::string add_invoice(const std::string& number, const std::string& status = "draft",
                            const std::string& invoice_date = "2025-06-01", const std::string& due_date = "2025-07-01",
                            int64_t total = 10000, const std::string& company = kCompany) {
        const std::string id = "id-" + number;
        auto r = t.app.database().with_db([&](db::Connection& c) -> ledgrin::Status {
            LEDGRIN_TRY(auto stmt, c.prepare(
                "INSERT INTO invoices (id, company_id, business_id, invoice_number, invoice_date, due_date, status, "
                "subtotal, vat_total, total) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"));
            return stmt.bind_all(id, company, company == kCompany ? "biz-1" : "biz-3", number, invoice_date,
                                 due_date, status, total, total)
                .run();
        });
        EXPECT_TRUE(r.ok()) << r.error();
        return id;
    }

    types::OJson create_credit_note(const std::string& invoice_id, types::Json lines,
                                    const std::string& date = "2025-06-10") {
        return ok("create_credit_note_with_lines",
                  {{"request", {{"original_invoice_id", invoice_id}, {"credit_note_date", date}, {"lines", lines}}}});
    }

    // A credit note of exactly `cents` (no VAT), answered as created.
    types::OJson credit(const std::string& invoice_id, int64_t cents, const std::string& date = "2025-06-10") {
        return create_credit_note(invoice_id, types::Json::array({line_json("Korting", 1, cents, 0)}), date);
    }

private:
    static constexpr const char* kTestSchema = R"sql(
CREATE TABLE companies (id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, legal_form TEXT NOT NULL,
  address TEXT NOT NULL, country TEXT NOT NULL, default_payment_term INTEGER NOT NULL DEFAULT 30,
  created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE businesses (id TEXT PRIMARY KEY NOT NULL, company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  name TEXT NOT NULL, payment_term INTEGER);
CREATE TABLE business_contacts (id TEXT PRIMARY KEY NOT NULL,
  business_id TEXT NOT NULL REFERENCES businesses(id) ON DELETE CASCADE, first_name TEXT NOT NULL, last_name TEXT NOT NULL);
CREATE TABLE invoices (id TEXT PRIMARY KEY NOT NULL, company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  business_id TEXT NOT NULL REFERENCES businesses(id), contact_id TEXT REFERENCES business_contacts(id),
  invoice_number TEXT NOT NULL UNIQUE, invoice_date TEXT NOT NULL, due_date TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('draft', 'sent', 'paid', 'overdue', 'cancelled')),
  subtotal INTEGER NOT NULL, vat_total INTEGER NOT NULL, total INTEGER NOT NULL, paid_at TEXT, sent_at TEXT, notes TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE invoice_lines (id TEXT PRIMARY KEY NOT NULL, invoice_id TEXT NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
  description TEXT NOT NULL, quantity REAL NOT NULL, unit_price INTEGER NOT NULL, vat_rate REAL NOT NULL,
  total INTEGER NOT NULL, created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE offertes (id TEXT PRIMARY KEY NOT NULL, company_id TEXT NOT NULL, business_id TEXT NOT NULL,
  offerte_number TEXT NOT NULL, offerte_date TEXT NOT NULL, valid_until TEXT NOT NULL,
  invoice_id TEXT REFERENCES invoices(id));
CREATE TABLE credit_note_sequences (company_id TEXT NOT NULL, year INTEGER NOT NULL, last_number INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (company_id, year));
CREATE TABLE credit_notes (id TEXT PRIMARY KEY NOT NULL, company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  business_id TEXT NOT NULL REFERENCES businesses(id), contact_id TEXT REFERENCES business_contacts(id),
  original_invoice_id TEXT NOT NULL REFERENCES invoices(id), credit_note_number TEXT NOT NULL UNIQUE,
  credit_note_date TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'sent')),
  subtotal INTEGER NOT NULL DEFAULT 0, vat_total INTEGER NOT NULL DEFAULT 0, total INTEGER NOT NULL DEFAULT 0,
  sent_at TEXT, notes TEXT, created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE credit_note_lines (id TEXT PRIMARY KEY NOT NULL,
  credit_note_id TEXT NOT NULL REFERENCES credit_notes(id) ON DELETE CASCADE, description TEXT NOT NULL,
  quantity REAL NOT NULL DEFAULT 1, unit_price INTEGER NOT NULL DEFAULT 0, vat_rate REAL NOT NULL DEFAULT 21,
  total INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL DEFAULT (datetime('now')));
)sql";
};

}  // namespace testing_support
