/*
 * Checks two dashboard commands, called by name through the command dispatcher, against rows
 * written straight into a test database with SQL. The fixture sets the time zone one hour ahead of
 * UTC and holds the clock near midnight on New Year's Eve, so that UTC and local time can disagree
 * on day, month and year. Each test inserts its rows, moves the clock to either side of local
 * midnight and compares the whole JSON answer as text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "shell/command_table.h"
#include "support/test_db.h"
#include "support/test_support.h"
#include "util/clock.h"

using namespace testing_support;
using types::Json;

namespace {

constexpr const char* kOther = "00000000-0000-0000-0000-000000000002";

using testing_support::ScopedTimeZone;

util::TimePoint at(const char* utc) { return *util::parse_utc(utc); }

// Turns success and failure alike into text, so that one comparison covers both and a failing
// check prints the error. Key order counts, as the JSON is compared as a string.
std::string answer(const ledgrin::Result<types::OJson>& r) { return r.ok() ? types::dump(*r) : "error: " + r.error(); }

// A null pointer becomes the SQL keyword NULL and not an empty string. The text is not escaped, so
// it must not contain a single quote.
std::string quoted_or_null(const char* v) {
    if (!v) return "NULL";
    std::string s(1, '\'');
    s += v;
    s += '\'';
    return s;
}

// The subselect finds the business through the company, so both must exist before this statement
// runs. VAT is the difference of the two amounts, for example 12100 - 10000 = 2100, and the number
// comes from the id, so distinct ids give distinct invoice numbers.
std::string invoice(const char* id, const char* company, const char* status, int64_t subtotal, int64_t total,
                    const char* paid_at) {
    return "INSERT INTO invoices (id, company_id, business_id, invoice_number, invoice_date, due_date, status, "
           "subtotal, vat_total, total, paid_at) VALUES ('" +
           std::string(id) + "', '" + company + "', (SELECT id FROM businesses WHERE company_id = '" + company +
           "'), 'INV-" + id + "', '2024-01-01', '2024-01-31', '" + status + "', " + std::to_string(subtotal) + ", " +
           std::to_string(total - subtotal) + ", " + std::to_string(total) + ", " + quoted_or_null(paid_at) + ");";
}

// Copies company and business from the invoice it credits. The invoice must be inserted first:
// with no matching row the SELECT is empty and the statement adds nothing, without an error.
std::string credit_note(const char* id, const char* invoice_id, const char* status, const char* date,
                        int64_t subtotal, int64_t total) {
    return "INSERT INTO credit_notes (id, company_id, business_id, original_invoice_id, credit_note_number, "
           "credit_note_date, status, subtotal, vat_total, total) SELECT '" +
           std::string(id) + "', company_id, business_id, id, 'CN-" + id + "', '" + date + "', '" + status + "', " +
           std::to_string(subtotal) + ", " + std::to_string(total - subtotal) + ", " + std::to_string(total) +
           " FROM invoices WHERE id = '" + invoice_id + "';";
}

// The expense date and the payment time are separate arguments, which lets a test place them in
// different months.
std::string expense(const char* id, const char* company, const char* date, int64_t amount, const char* paid_at) {
    return "INSERT INTO expenses (id, company_id, date, description, amount, vat_amount, category, payment_method, "
           "paid_at) VALUES ('" +
           std::string(id) + "', '" + company + "', '" + date + "', 'x', " + std::to_string(amount) +
           ", 0, 'Overig', 'card', " + quoted_or_null(paid_at) + ");";
}

std::string quote(const char* id, const char* company, const char* status, const char* valid_until, int64_t total,
                  const char* archived_at) {
    return "INSERT INTO offertes (id, company_id, business_id, offerte_number, offerte_date, valid_until, status, "
           "total, archived_at) VALUES ('" +
           std::string(id) + "', '" + company + "', (SELECT id FROM businesses WHERE company_id = '" + company +
           "'), 'OFF-" + id + "', '2024-12-01', '" + valid_until + "', '" + status + "', " + std::to_string(total) +
           ", " + quoted_or_null(archived_at) + ");";
}

// Members are built from top to bottom: the zone and the clock are in place before the app, and
// the database and dispatcher follow because they are built from it.
struct DashboardTest : ::testing::Test {
    // One hour ahead of UTC, without daylight saving: local midnight is 23:00 UTC.
    ScopedTimeZone tz{"CET-1"};
    util::ScopedFixedClock clock{at("2024-12-31T22:30:00Z")};
    TestApp t;
    TestDb db{t};
    shell::Dispatcher d{t.app, shell::command_table()};

    void SetUp() override {
        db.exec("INSERT INTO companies (id, name, legal_form, address, country) VALUES ('" + std::string(kOther) +
                "', 'Ander', 'bv', '-', 'NL');");
        db.exec("INSERT INTO businesses (id, company_id, name) VALUES ('b1', '" + std::string(kCompanyId) +
                "', 'Klant'), ('b2', '" + kOther + "', 'Klant van een ander');");
    }
};

}  // namespace

TEST_F(DashboardTest, FiguresFollowTheLocalMonthAndYearAcrossNewYear) {
    // Outstanding: 12100 - 2100 (the draft credit note does not count); the overdue invoice is credited beyond
    // its total and adds 0, not a negative amount.
    db.exec(invoice("sent", kCompanyId, "sent", 10000, 12100, nullptr));
    // Outstanding amounts use totals: with subtotals this invoice would leave 10000 - 1736 = 8264
    // and not 10000.
    db.exec(credit_note("sent-cn", "sent", "sent", "2024-12-10", 1736, 2100));
    db.exec(credit_note("sent-draft-cn", "sent", "draft", "2024-12-11", 4132, 5000));
    db.exec(invoice("overdue", kCompanyId, "overdue", 4132, 5000, nullptr));
    // Either note alone stays under the invoice total of 5000; their sum, 6000, exceeds it, so the
    // notes have to be added up before the result is cut off at 0.
    db.exec(credit_note("overdue-cn1", "overdue", "sent", "2024-11-01", 2479, 3000));
    db.exec(credit_note("overdue-cn2", "overdue", "sent", "2024-11-02", 2479, 3000));
    db.exec(invoice("draft", kCompanyId, "draft", 5785, 7000, nullptr));
    db.exec(invoice("cancelled", kCompanyId, "cancelled", 6611, 8000, nullptr));
    // Revenue: paid in December 2024, with a credit note in December; paid earlier in 2024; paid without a time;
    // paid in June with a credit note dated New Year's Day.
    db.exec(invoice("december", kCompanyId, "paid", 50000, 60500, "2024-12-05T10:00:00+00:00"));
    // Revenue uses subtotals: 50000 - 10000 = 40000, where totals would give 48400.
    db.exec(credit_note("december-cn", "december", "sent", "2024-12-20", 10000, 12100));
    db.exec(invoice("march", kCompanyId, "paid", 30000, 36300, "2024-03-01T10:00:00Z"));
    db.exec(invoice("no-time", kCompanyId, "paid", 99999, 99999, nullptr));
    db.exec(invoice("june", kCompanyId, "paid", 70000, 84700, "2024-06-10T10:00:00.5+00:00"));
    // A credit note counts in the period of its own date, not that of its invoice, so June keeps
    // its full 70000 and January starts at -80000.
    db.exec(credit_note("new-year-cn", "june", "sent", "2025-01-01", 80000, 96800));
    db.exec(expense("paid-december", kCompanyId, "2024-12-14", 15000, "2024-12-15T10:00:00+00:00"));
    db.exec(expense("unpaid-december", kCompanyId, "2024-12-20", 9999, nullptr));
    // Dated in December but paid in January: the payment time decides the month.
    db.exec(expense("paid-january", kCompanyId, "2024-12-31", 4000, "2025-01-01T05:00:00+00:00"));
    // Another company's figures never count.
    db.exec(invoice("other-paid", kOther, "paid", 1000000, 1210000, "2024-12-10T10:00:00Z"));
    db.exec(invoice("other-sent", kOther, "sent", 4591, 5555, nullptr));
    db.exec(credit_note("other-cn", "other-paid", "sent", "2025-01-01", 3000, 3630));
    db.exec(expense("other-expense", kOther, "2024-12-15", 777777, "2025-01-01T05:00:00Z"));

    struct Case {
        const char* now;  // UTC
        const char* company;
        const char* expected;
    };
    // The year figure for December is 40000 + 30000 + 70000 = 140000. After local midnight just
    // the new-year credit note and the January expense remain: -80000 - 4000 = -84000.
    const std::vector<Case> cases = {
        // 23:30 local on 31 December.
        {"2024-12-31T22:30:00Z", kCompanyId,
         R"({"outstanding_invoices":10000,"revenue_this_month":40000,"revenue_this_year":140000,)"
         R"("expenses_this_month":15000,"profit_this_month":25000})"},
        // 00:30 local on 1 January, while UTC is still in December.
        {"2024-12-31T23:30:00Z", kCompanyId,
         R"({"outstanding_invoices":10000,"revenue_this_month":-80000,"revenue_this_year":-80000,)"
         R"("expenses_this_month":4000,"profit_this_month":-84000})"},
        {"2024-12-31T22:30:00Z", "geen-bedrijf",
         R"({"outstanding_invoices":0,"revenue_this_month":0,"revenue_this_year":0,)"
         R"("expenses_this_month":0,"profit_this_month":0})"},
        {"2024-12-31T23:30:00Z", "",
         R"({"outstanding_invoices":0,"revenue_this_month":0,"revenue_this_year":0,)"
         R"("expenses_this_month":0,"profit_this_month":0})"},
    };
    for (const auto& c : cases) {
        clock.set(at(c.now));
        EXPECT_EQ(answer(call(d, "get_dashboard_stats", Json{{"companyId", c.company}})), c.expected)
            << c.now << " " << c.company;
    }
    EXPECT_EQ(answer(call(d, "get_dashboard_stats", Json{{"companyId", 1}})),
              "error: invalid args `companyId` for command `get_dashboard_stats`: invalid type: integer `1`, "
              "expected a string");
}

TEST_F(DashboardTest, OpenOffertesAreSentUnarchivedAndValidUntilTheLocalToday) {
    db.exec(quote("valid-today", kCompanyId, "verstuurd", "2025-01-01", 100000, nullptr));
    db.exec(quote("valid-later", kCompanyId, "verstuurd", "2025-03-01", 5000, nullptr));
    db.exec(quote("valid-yesterday", kCompanyId, "verstuurd", "2024-12-31", 20000, nullptr));
    db.exec(quote("archived", kCompanyId, "verstuurd", "2025-02-01", 40000, "2024-12-20T10:00:00Z"));
    // These three have the amounts 1, 2 and 4, so a wrongly counted status would show in the sum
    // and tell which one it was.
    db.exec(quote("concept", kCompanyId, "concept", "2025-02-01", 1, nullptr));
    db.exec(quote("accepted", kCompanyId, "geaccepteerd", "2025-02-01", 2, nullptr));
    db.exec(quote("rejected", kCompanyId, "afgewezen", "2025-02-01", 4, nullptr));
    db.exec(quote("other-company", kOther, "verstuurd", "2025-05-05", 300, nullptr));

    // 00:30 local on 1 January: a quote valid until 31 December has expired, though UTC is still on that day.
    clock.set(at("2024-12-31T23:30:00Z"));
    // 100000 + 5000 + 300: the command is called without a company, and the other company's quote
    // is counted too.
    EXPECT_EQ(answer(call(d, "get_offerte_dashboard_stats")), R"({"open_offertes_count":3,"open_offertes_value":105300})");
    clock.set(at("2024-12-31T22:30:00Z"));
    // Still 31 December locally, so the quote valid until that day adds its 20000.
    EXPECT_EQ(answer(call(d, "get_offerte_dashboard_stats")), R"({"open_offertes_count":4,"open_offertes_value":125300})");
}
