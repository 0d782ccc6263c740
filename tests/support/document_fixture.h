// The open test database with a second company, relations and a contact
// person, for the invoice and credit-note tests. They call the commands
// through the dispatcher with the program's own command table.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "database/database.h"
#include "shell/command_table.h"
#include "support/test_db.h"
#include "support/test_support.h"
#include "types/json.h"
#include "util/clock.h"

namespace testing_support {

// Lets tests check that one company's data stays apart from another's.
inline constexpr const char* kOtherCompany = "company-2";
// biz-1 has a payment term of 14 days, biz-2 none; biz-3 belongs to company-2.
inline constexpr const char* kBusiness = "biz-1";
inline constexpr const char* kContact = "contact-1";


// The Amsterdam rule written out, so no time-zone database is needed.
inline constexpr const char* kAmsterdam = "CET-1CEST,M3.5.0,M10.5.0/3";

// Unreadable text fails the test but still yields a value, the clock's epoch, so it can be used in
// a member initializer.
inline util::TimePoint utc(const char* text) {
    auto t = util::parse_utc(text);
    EXPECT_TRUE(t.has_value()) << text;
    return t.value_or(util::TimePoint{});
}

// Members are built in the order written: the database and dispatcher need t. Zone and clock are
// both fixed, so anything derived from today's date gives the same answer on every run and
// machine.
struct DocumentTest : ::testing::Test {
    TestApp t;
    TestDb db{t};
    shell::Dispatcher d{t.app, shell::command_table()};
    ScopedTimeZone tz{kAmsterdam};
    // 12:00 local time on Sunday 15 June 2025.
    util::ScopedFixedClock clock{utc("2025-06-15T10:00:00Z")};

    // Parents go in before the rows that refer to them: company, then businesses, then the
    // contact.
    void SetUp() override {
        exec(std::string("INSERT INTO companies (id, name, legal_form, address, country) VALUES "
                         "('company-2', 'Tweede', 'bv', 'Straat 2', 'NL');"
                         "INSERT INTO businesses (id, company_id, name, payment_term) VALUES "
                         "('biz-1', '") + kCompanyId + "', 'Klant Een', 14), ('biz-2', '" + kCompanyId +
             "', 'Klant Twee', NULL), ('biz-3', 'company-2', 'Klant Drie', NULL);"
             "INSERT INTO business_contacts (id, business_id, first_name, last_name) VALUES "
             "('contact-1', 'biz-1', 'Anna', 'Jansen');");
    }

    void exec(const std::string& sql) { db.exec(sql); }
    Rows rows(const std::string& sql) { return db.query(sql); }

    // The marker keeps a query without rows apart from one that found an empty text.
    std::string scalar(const std::string& sql) {
        auto r = rows(sql);
        return r.empty() || r[0].empty() ? "<no row>" : r[0][0];
    }

    // For calls that must succeed. A refusal fails the test with the error text and gives an empty
    // value, so the test goes on.
    types::OJson ok(const std::string& name, const types::Json& payload = types::Json::object()) {
        auto r = call(d, name, payload);
        EXPECT_TRUE(r.ok()) << name << " " << payload.dump() << ": " << (r.ok() ? "" : r.error());
        return r.ok() ? *r : types::OJson();
    }

    // The counterpart for calls that must be refused. An unexpected success fails the test, prints
    // the answer and gives an empty text.
    std::string error(const std::string& name, const types::Json& payload = types::Json::object()) {
        auto r = call(d, name, payload);
        EXPECT_FALSE(r.ok()) << name << " " << payload.dump() << " answered " << (r.ok() ? types::dump(*r) : "");
        return r.ok() ? std::string() : r.error();
    }

    // An invoice as the editor sends it.
    static types::Json invoice_json(const std::string& invoice_date = "2025-06-01",
                                    const std::string& due_date = "2025-06-15", int64_t total = 12100) {
        // The total includes 21% VAT. The subtotal is rounded down and VAT is the remainder, so
        // the two always add up: 12100 gives 10000 and 2100, while 100 gives 82 and 18.
        return {{"id", ""},           {"company_id", kCompanyId}, {"business_id", kBusiness},
                {"contact_id", kContact}, {"invoice_number", ""}, {"invoice_date", invoice_date},
                {"due_date", due_date}, {"status", "draft"},    {"subtotal", total * 100 / 121},
                {"vat_total", total - total * 100 / 121},       {"total", total},
                {"paid_at", nullptr}, {"sent_at", nullptr},     {"notes", nullptr},
                {"created_at", ""}};
    }

    static types::Json line_json(const std::string& description, double quantity = 1, int64_t unit_price = 10000,
                                 double vat_rate = 21) {
        // The line total excludes VAT, and the cast drops any fraction of a cent: 1.5 times 10000
        // gives 15000.
        return {{"description", description}, {"quantity", quantity}, {"unit_price", unit_price},
                {"vat_rate", vat_rate}, {"total", static_cast<int64_t>(quantity * unit_price)}};
    }

    // Creates an invoice through the command and answers it.
    types::OJson create_invoice(types::Json invoice = invoice_json(),
                                types::Json lines = types::Json::array({line_json("Werk")})) {
        // The defaults agree with each other: one line of 10000 at 21% matches the subtotal of
        // 10000 and total of 12100.
        return ok("create_invoice_with_lines", {{"request", {{"invoice", invoice}, {"lines", lines}}}});
    }

    // Stores an invoice row directly, for numbers and states the editor
    // can't produce. Answers its id.
    std::string add_invoice(const std::string& number, const std::string& status = "draft",
                            const std::string& invoice_date = "2025-06-01", const std::string& due_date = "2025-07-01",
                            int64_t total = 10000, const std::string& company = kCompanyId) {
        // The id is derived from the number alone, so a test can't store the same number twice
        // this way, not even for two companies.
        const std::string id = "id-" + number;
        auto r = t.app.database().with_db([&](db::Connection& c) -> ledgrin::Status {
            LEDGRIN_TRY(auto stmt, c.prepare(
                "INSERT INTO invoices (id, company_id, business_id, invoice_number, invoice_date, due_date, status, "
                "subtotal, vat_total, total) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"));
            // Values are bound and not pasted into the SQL, so a number may hold quotes. Any
            // company but the default one gets biz-3, which belongs to company-2. VAT is 0, so
            // subtotal and total are both the amount given.
            return stmt.bind_all(id, company, company == kCompanyId ? "biz-1" : "biz-3", number, invoice_date,
                                 due_date, status, total, total)
                .run();
        });
        EXPECT_TRUE(r.ok()) << r.error();
        return id;
    }

    types::OJson create_credit_note(const std::string& invoice_id, types::Json lines,
                                    const std::string& date = "2025-06-10") {
        // Only the original invoice, the date and the lines are sent; a refusal fails the test
        // through ok.
        return ok("create_credit_note_with_lines",
                  {{"request", {{"original_invoice_id", invoice_id}, {"credit_note_date", date}, {"lines", lines}}}});
    }

    // A credit note of exactly `cents` (no VAT), answered as created.
    types::OJson credit(const std::string& invoice_id, int64_t cents, const std::string& date = "2025-06-10") {
        // Quantity 1 at 0% leaves nothing to round or add, so the line total is the amount asked
        // for.
        return create_credit_note(invoice_id, types::Json::array({line_json("Korting", 1, cents, 0)}), date);
    }

};

}  // namespace testing_support
