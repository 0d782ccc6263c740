/*
 * Runs the report commands through the dispatcher on a test database and compares their answers,
 * flattened to one string, with literal text. Small helpers build INSERT statements, the fixture
 * seeds one set of rows from them, and the tables of cases pair a command and payload with the
 * expected answer. The seeded rows are shared, so a new or changed row can move the totals of
 * several cases at once. Other tests start without the seed: on an empty database, on no database
 * at all, and on a single payment moved through time zones under a fixed clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/command_table.h"
#include "support/test_db.h"
#include "support/test_support.h"
#include "util/clock.h"

using namespace testing_support;
using types::Json;

namespace {

// Success and failure share one string form, so a table can expect either. A failure carries the
// prefix "error: ", which JSON text can't start with.
std::string answer(const ledgrin::Result<types::OJson>& r) { return r.ok() ? types::dump(*r) : "error: " + r.error(); }

// Gives an SQL literal: a null pointer becomes the bare keyword NULL, other text is put between
// single quotes. Nothing is escaped, so the text must hold no single quote.
std::string quoted_or_null(const char* v) {
    if (!v) return "NULL";
    std::string s(1, '\'');
    s += v;
    s += '\'';
    return s;
}

// One date serves as invoice date and due date, and VAT is 0, so subtotal and total are equal. The
// id also forms the invoice number, which keeps numbers distinct as long as ids are. The row
// refers to business b1, which callers insert first.
std::string invoice(const char* id, const char* status, const char* date, int64_t subtotal, const char* paid_at) {
    return "INSERT INTO invoices (id, company_id, business_id, invoice_number, invoice_date, due_date, status, "
           "subtotal, vat_total, total, paid_at) VALUES ('" +
           std::string(id) + "', '" + kCompanyId + "', 'b1', 'INV-" + id + "', '" + date + "', '" + date + "', '" +
           status + "', " + std::to_string(subtotal) + ", 0, " + std::to_string(subtotal) + ", " +
           quoted_or_null(paid_at) + ");";
}

// The amount is given as a positive number; the revenue reports subtract it. Subtotal and total
// are equal here as well.
std::string credit_note(const char* id, const char* invoice_id, const char* status, const char* date,
                        int64_t subtotal) {
    return "INSERT INTO credit_notes (id, company_id, business_id, original_invoice_id, credit_note_number, "
           "credit_note_date, status, subtotal, total) VALUES ('" +
           std::string(id) + "', '" + kCompanyId + "', 'b1', '" + invoice_id + "', 'CN-" + id + "', '" + date +
           "', '" + status + "', " + std::to_string(subtotal) + ", " + std::to_string(subtotal) + ");";
}

// VAT is 0, so the amount passed in is the figure that comes back in the totals. A null paid_at
// makes the expense unpaid.
std::string expense(const char* id, const char* date, int64_t amount, const char* category, const char* paid_at) {
    return "INSERT INTO expenses (id, company_id, date, description, amount, vat_amount, category, payment_method, "
           "paid_at) VALUES ('" +
           std::string(id) + "', '" + kCompanyId + "', '" + date + "', 'x', " + std::to_string(amount) + ", 0, '" +
           category + "', 'card', " + quoted_or_null(paid_at) + ");";
}

const std::vector<std::string> kReportCommands = {
    "get_available_years",  "get_available_months",     "get_available_quarters", "get_monthly_revenue",
    "get_monthly_expenses", "get_expenses_by_category", "get_dashboard_stats",    "get_offerte_dashboard_stats"};

// Every report command with a valid payload.
Json payload_for(const std::string& command) {
    // These two commands take no arguments here. The dashboard needs the company, and the
    // remaining commands fall through to a year alone.
    if (command == "get_available_years" || command == "get_offerte_dashboard_stats") return Json::object();
    if (command == "get_dashboard_stats") return Json{{"companyId", kCompanyId}};
    return Json{{"year", 2025}};
}

// The order of the members matters: the database and the dispatcher are both built from t, so t
// has to be declared first.
struct ReportsTest : ::testing::Test {
    TestApp t;
    TestDb db{t};
    shell::Dispatcher d{t.app, shell::command_table()};

    // The rows are chosen so that each odd one would show up in a figure if it were counted
    // wrongly. Dates and payment dates are often put in different months or years to tell the two
    // apart.
    void SetUp() override {
        db.exec("INSERT INTO businesses (id, company_id, name) VALUES ('b1', '" + std::string(kCompanyId) +
                "', 'Klant');");
        // Paid in March; invoice date in February does not matter.
        db.exec(invoice("p1", "paid", "2025-02-10", 100000, "2025-03-15T10:00:00+00:00"));
        // Dated December 2024, paid January 2025.
        db.exec(invoice("p2", "paid", "2024-12-20", 50000, "2025-01-05T09:00:00.250+00:00"));
        // Dated June but paid in July, with a Z suffix instead of an offset: it gives July 30000
        // and leaves June empty.
        db.exec(invoice("p3", "paid", "2025-06-01", 30000, "2025-07-02T12:00:00Z"));
        // The same month as p1, stored with a space and no zone. March revenue is 100000 + 20000 -
        // 5000 (credit note c2) = 115000.
        db.exec(invoice("p4", "paid", "2025-03-01", 20000, "2025-03-20 08:00:00"));
        // Dated 2028, paid 2029: 2029 holds only a payment.
        db.exec(invoice("p5", "paid", "2028-12-28", 1000, "2029-01-02T08:00:00+00:00"));
        // Paid status without a payment moment adds no revenue, so May 2025 stays out of the
        // available months.
        db.exec(invoice("paid_without_date", "paid", "2025-05-01", 99900, nullptr));
        // A payment text that can't be read as a date is passed over in the same way. August is
        // still available, but through expense e3.
        db.exec(invoice("paid_unreadable", "paid", "2025-08-01", 77700, "ooit"));
        // Unpaid, so it brings no revenue, yet its invoice date puts 2026 in the list of years.
        db.exec(invoice("sent", "sent", "2026-01-10", 40000, nullptr));
        // A draft's date doesn't count, so 2019 is missing from the years, while the cancelled
        // invoice below does bring in 2020.
        db.exec(invoice("draft", "draft", "2019-05-05", 1000, nullptr));
        db.exec(invoice("cancelled", "cancelled", "2020-05-05", 1000, nullptr));
        db.exec(invoice("unreadable", "sent", "onbekend", 1000, nullptr));

        // Counts in its own month and not in that of the invoice's payment: April becomes -20000
        // although nothing was paid then.
        db.exec(credit_note("c1", "p1", "sent", "2025-04-02", 20000));
        db.exec(credit_note("c2", "p1", "sent", "2025-03-25", 5000));
        // A draft credit note changes nothing: September doesn't become available and July keeps
        // its full 30000.
        db.exec(credit_note("c3", "p3", "draft", "2025-09-09", 1000));
        // Its date puts 2027 in the years, but with the invoice unpaid there is nothing to take
        // back, so the months of 2027 are an empty list.
        db.exec(credit_note("c4", "sent", "sent", "2027-02-02", 10000));  // invoice not paid
        db.exec(credit_note("c5", "p3", "draft", "2018-01-01", 1000));
        // October has no payments at all, so its revenue is -60000: a negative month is reported,
        // not cut off at zero or dropped.
        db.exec(credit_note("c6", "p2", "sent", "2025-10-10", 60000));  // more than October's payments
        db.exec(credit_note("c7", "p1", "sent", "later", 1000));

        db.exec(expense("e1", "2025-03-01", 12000, "Reiskosten", "2025-03-02T10:00:00+00:00"));
        db.exec(expense("e2", "2025-07-15", 3000, "Reiskosten", "2025-07-16T10:00:00+00:00"));
        db.exec(expense("e3", "2025-08-01", 9900, "Software & Abonnementen", "2025-08-03T10:00:00+00:00"));
        // Paid in January 2025, so its 5000 counts there. Its 2024 date only adds 2024 to the
        // years, whose months stay empty.
        db.exec(expense("e4", "2024-12-30", 5000, "Overig", "2025-01-03T10:00:00+00:00"));
        // Categories are compared with case: this 7000 stays apart from the 5000 under "Overig".
        // It is also the only figure that makes February available.
        db.exec(expense("e5", "2025-02-02", 7000, "overig", "2025-02-05T10:00:00+00:00"));
        // Never paid, so neither May nor this category appears in the 2025 figures.
        db.exec(expense("e6", "2025-05-05", 8888, "Marketing & Advertenties", nullptr));
        // An unpaid expense still adds its year, so 2021 is listed while its months and expenses
        // are empty.
        db.exec(expense("e7", "2021-04-04", 1000, "Overig", nullptr));
        // Dated 2022, paid 2023: 2023 holds only a payment.
        db.exec(expense("e8", "2022-12-30", 2500, "Apparatuur", "2023-01-03T10:00:00+00:00"));
        db.exec(expense("e9", "kapot", 100, "Overig", "stuk"));
    }
};

}  // namespace

// Pins down which date each figure follows. Years come from document dates as well as payments;
// months, quarters and amounts come from payments and from sent credit notes on paid invoices.
TEST_F(ReportsTest, FiguresFollowPaymentsAndCreditNoteDatesPerPeriod) {
    struct Case {
        const char* command;
        Json payload;
        const char* expected;
    };
    // Several rows fix how the period arguments combine. A quarter wins over a month: quarter 3
    // with month 1 answers July. The monthly expenses ignore the quarter and answer the whole
    // year. A null argument counts as absent, and a quarter or month out of range gives an empty
    // list instead of an error. Categories come largest total first, such as 15000, 9900, 7000,
    // 5000.
    const std::vector<Case> cases = {
        // Non-draft invoice dates, expense dates, sent credit notes and the payment years; unreadable dates are
        // left out.
        {"get_available_years", Json::object(), "[2029,2028,2027,2026,2025,2024,2023,2022,2021,2020]"},
        {"get_available_months", {{"year", 2025}}, "[1,2,3,4,7,8,10]"},
        {"get_available_months", {{"year", 2024}}, "[]"},
        {"get_available_months", {{"year", 2023}}, "[1]"},
        {"get_available_months", {{"year", 2029}}, "[1]"},
        {"get_available_months", {{"year", 2021}}, "[]"},
        {"get_available_months", {{"year", 2027}}, "[]"},
        {"get_available_months", {{"year", 999}}, "[]"},
        {"get_available_quarters", {{"year", 2025}}, "[1,2,3,4]"},
        {"get_available_quarters", {{"year", 2023}}, "[1]"},
        {"get_available_quarters", {{"year", 2024}}, "[]"},

        {"get_monthly_revenue", {{"year", 2025}},
         R"([{"month":"01","revenue":50000},{"month":"03","revenue":115000},{"month":"04","revenue":-20000},)"
         R"({"month":"07","revenue":30000},{"month":"10","revenue":-60000}])"},
        {"get_monthly_revenue", {{"year", 2025}, {"quarter", nullptr}, {"month", nullptr}},
         R"([{"month":"01","revenue":50000},{"month":"03","revenue":115000},{"month":"04","revenue":-20000},)"
         R"({"month":"07","revenue":30000},{"month":"10","revenue":-60000}])"},
        {"get_monthly_revenue", {{"year", 2025}, {"quarter", 1}},
         R"([{"month":"01","revenue":50000},{"month":"03","revenue":115000}])"},
        {"get_monthly_revenue", {{"year", 2025}, {"quarter", 2}}, R"([{"month":"04","revenue":-20000}])"},
        {"get_monthly_revenue", {{"year", 2025}, {"month", 3}}, R"([{"month":"03","revenue":115000}])"},
        {"get_monthly_revenue", {{"year", 2025}, {"month", 10}}, R"([{"month":"10","revenue":-60000}])"},
        {"get_monthly_revenue", {{"year", 2025}, {"quarter", 3}, {"month", 1}}, R"([{"month":"07","revenue":30000}])"},
        {"get_monthly_revenue", {{"year", 2025}, {"quarter", 5}}, "[]"},
        {"get_monthly_revenue", {{"year", 2025}, {"quarter", 0}}, "[]"},
        {"get_monthly_revenue", {{"year", 2025}, {"month", 13}}, "[]"},
        {"get_monthly_revenue", {{"year", 2024}}, "[]"},
        {"get_monthly_revenue", {{"year", 2029}}, R"([{"month":"01","revenue":1000}])"},

        {"get_monthly_expenses", {{"year", 2025}},
         R"([{"month":"01","total":5000},{"month":"02","total":7000},{"month":"03","total":12000},)"
         R"({"month":"07","total":3000},{"month":"08","total":9900}])"},
        {"get_monthly_expenses", {{"year", 2025}, {"quarter", 1}},
         R"([{"month":"01","total":5000},{"month":"02","total":7000},{"month":"03","total":12000},)"
         R"({"month":"07","total":3000},{"month":"08","total":9900}])"},
        {"get_monthly_expenses", {{"year", 2023}}, R"([{"month":"01","total":2500}])"},
        {"get_monthly_expenses", {{"year", 2021}}, "[]"},

        {"get_expenses_by_category", {{"year", 2025}},
         R"([{"category":"Reiskosten","total":15000},{"category":"Software & Abonnementen","total":9900},)"
         R"({"category":"overig","total":7000},{"category":"Overig","total":5000}])"},
        {"get_expenses_by_category", {{"year", 2025}, {"quarter", 1}, {"month", nullptr}},
         R"([{"category":"Reiskosten","total":12000},{"category":"overig","total":7000},)"
         R"({"category":"Overig","total":5000}])"},
        {"get_expenses_by_category", {{"year", 2025}, {"quarter", 3}, {"month", 1}},
         R"([{"category":"Software & Abonnementen","total":9900},{"category":"Reiskosten","total":3000}])"},
        {"get_expenses_by_category", {{"year", 2025}, {"month", 7}}, R"([{"category":"Reiskosten","total":3000}])"},
        {"get_expenses_by_category", {{"year", 2025}, {"month", 13}}, "[]"},
        {"get_expenses_by_category", {{"year", 2024}}, "[]"},
    };
    // The expectation doesn't stop the loop, so one run reports all failing cases. The payload is
    // printed because many cases share a command.
    for (const auto& c : cases)
        EXPECT_EQ(answer(call(d, c.command, c.payload)), c.expected) << c.command << " " << c.payload.dump();
}

TEST_F(ReportsTest, PeriodArgumentsAreCheckedBeforeTheCommandRuns) {
    struct Case {
        const char* command;
        Json payload;
        const char* expected;
    };
    // Covers a missing key, text where a number belongs, and a number too large. 2147483648 is one
    // above the largest int32, so it has to be refused and not wrapped to a negative year.
    const std::vector<Case> cases = {
        {"get_available_months", Json::object(),
         "error: invalid args `year` for command `get_available_months`: command get_available_months missing "
         "required key year"},
        {"get_monthly_revenue", {{"year", "2025"}},
         "error: invalid args `year` for command `get_monthly_revenue`: invalid type: string \"2025\", expected int32"},
        {"get_expenses_by_category", {{"year", 2025}, {"month", "3"}},
         "error: invalid args `month` for command `get_expenses_by_category`: invalid type: string \"3\", expected "
         "int32"},
        {"get_available_quarters", {{"year", 2147483648LL}},
         "error: invalid args `year` for command `get_available_quarters`: invalid value: integer `2147483648`, "
         "expected int32"},
    };
    for (const auto& c : cases) EXPECT_EQ(answer(call(d, c.command, c.payload)), c.expected) << c.command;
}

TEST(ReportsEmpty, AnEmptyDatabaseGivesEmptyListsAndZeros) {
    TestApp t;
    TestDb db{t};
    shell::Dispatcher d{t.app, shell::command_table()};
    for (const auto& command : kReportCommands) {
        // The two dashboard commands answer an object with zeros, the other reports an empty list.
        const std::string expected =
            command == "get_dashboard_stats"
                ? R"({"outstanding_invoices":0,"revenue_this_month":0,"revenue_this_year":0,"expenses_this_month":0,"profit_this_month":0})"
                : command == "get_offerte_dashboard_stats" ? R"({"open_offertes_count":0,"open_offertes_value":0})"
                                                           : "[]";
        EXPECT_EQ(answer(call(d, command, payload_for(command))), expected) << command;
    }
}

// No TestDb is made here, so the application state holds no database. The payloads are valid,
// which makes the missing database the reason for the refusal.
TEST(ReportsEmpty, EveryCommandAnswersTheUnavailableTextWithoutADatabase) {
    TestApp t;
    shell::Dispatcher d{t.app, shell::command_table()};
    for (const auto& command : kReportCommands)
        EXPECT_EQ(answer(call(d, command, payload_for(command))), "error: Database niet beschikbaar. Herstart de app.")
            << command;
}

TEST_F(ReportsTest, AFigureThatIsNotAWholeNumberOfCentsIsRefusedNotTruncated) {
    // The helper takes whole cents only, so the row goes in with 0 and the fraction is written by
    // the update that follows. No seeded row touches 2030, so this row alone decides the answers.
    db.exec(expense("fraction", "2030-05-01", 0, "Overig", "2030-05-02T10:00:00Z"));
    db.exec("UPDATE expenses SET amount = 1250.5 WHERE id = 'fraction';");
    const char* refusal = "error: column total holds a real number, expected an integer";
    EXPECT_EQ(answer(call(d, "get_monthly_expenses", Json{{"year", 2030}})), refusal);
    EXPECT_EQ(answer(call(d, "get_expenses_by_category", Json{{"year", 2030}})), refusal);
    // The available months depend on the payment date and not on the amount, so this command still
    // answers.
    EXPECT_EQ(answer(call(d, "get_available_months", Json{{"year", 2030}})), "[5]");
}

// A moment stored in UTC can fall in another month, quarter or year locally. This checks that the
// reports and the dashboard all put the same payment in the local one.
TEST(PaymentMonths, APaymentCountsInTheLocalMonthItWasMadeOnEveryFigure) {
    struct Case {
        const char* zone;
        const char* now;      // the moment of payment, UTC
        const char* paid_at;  // as stored
        int year;             // local
        int month;            // local
    };
    // In the second case 22:30 UTC on 31 March is 00:30 on 1 April at UTC+2, so the payment moves
    // from quarter 1 to quarter 2. The cases also vary the stored form: no fraction, 3, 6 or 9
    // digits, an offset, a Z, or no zone.
    const std::vector<Case> cases = {
        // 00:30 on 1 January and on 1 April (summer time) in Amsterdam, while UTC is still on the last day.
        {"Europe/Amsterdam", "2026-12-31T23:30:00Z", "2026-12-31T23:30:00+00:00", 2027, 1},
        {"Europe/Amsterdam", "2027-03-31T22:30:00Z", "2027-03-31T22:30:00.250+00:00", 2027, 4},
        // The database's own UTC text without a zone.
        {"Europe/Amsterdam", "2026-12-31T23:30:00Z", "2026-12-31 23:30:00", 2027, 1},
        // 00:30 on 1 January, fourteen hours ahead.
        {"Pacific/Kiritimati", "2026-12-31T10:30:00Z", "2026-12-31T10:30:00.123456Z", 2027, 1},
        // 23:30 on 31 December and on 31 March behind UTC, while UTC is already in the next month.
        {"America/Los_Angeles", "2027-01-01T07:30:00Z", "2027-01-01T07:30:00+00:00", 2026, 12},
        {"America/Los_Angeles", "2027-04-01T06:30:00Z", "2027-04-01T06:30:00.123456789+00:00", 2027, 3},
    };
    TestApp t;
    TestDb db{t};
    shell::Dispatcher d{t.app, shell::command_table()};
    db.exec("INSERT INTO businesses (id, company_id, name) VALUES ('b1', '" + std::string(kCompanyId) + "', 'Klant');");
    // Both rows start unpaid, and each case fills in the payment. Their June 2026 dates keep 2026
    // in the list of years whatever the payment says.
    db.exec(invoice("paid", "paid", "2026-06-01", 78000, nullptr));
    db.exec(expense("paid", "2026-06-01", 12100, "Reiskosten", nullptr));
    for (const auto& c : cases) {
        // The zone and the clock last for one turn of the loop, so no case inherits them from the
        // one before. The clock stands at the payment, which makes it fall in the dashboard's
        // current month.
        ScopedTimeZone tz{c.zone};
        util::ScopedFixedClock clock{*util::parse_utc(c.now)};
        // Without a WHERE this hits the single row of each table and replaces the payment moment
        // of the previous case.
        db.exec(std::string("UPDATE invoices SET paid_at = '") + c.paid_at + "'; UPDATE expenses SET paid_at = '" +
                c.paid_at + "';");
        const std::string month = (c.month < 10 ? "0" : "") + std::to_string(c.month);
        // Whole division maps months 1 to 3 to quarter 1, 4 to 6 to quarter 2, and so on: month 12
        // gives 11 / 3 + 1 = 4.
        const int quarter = (c.month - 1) / 3 + 1;
        // Asking for the year on the other side of New Year shows that the payment isn't counted
        // there too.
        const int other_year = c.year == 2027 ? 2026 : 2027;
        const Json in_year{{"year", c.year}};
        const Json in_month{{"year", c.year}, {"quarter", nullptr}, {"month", c.month}};
        const Json in_quarter{{"year", c.year}, {"quarter", quarter}, {"month", nullptr}};
        const std::string revenue = R"([{"month":")" + month + R"(","revenue":78000}])";
        const std::string expenses = R"([{"month":")" + month + R"(","total":12100}])";
        const std::string by_category = R"([{"category":"Reiskosten","total":12100}])";
        // The same payment is asked for by year, by month and by quarter, with equal amounts
        // expected. The profit on the dashboard is 78000 - 12100 = 65900.
        const struct {
            const char* command;
            Json payload;
            std::string expected;
        } asks[] = {
            {"get_available_years", Json::object(), c.year == 2027 ? "[2027,2026]" : "[2026]"},
            {"get_available_months", in_year, "[" + std::to_string(c.month) + "]"},
            {"get_available_quarters", in_year, "[" + std::to_string(quarter) + "]"},
            {"get_monthly_revenue", in_year, revenue},
            {"get_monthly_revenue", in_month, revenue},
            {"get_monthly_revenue", in_quarter, revenue},
            {"get_monthly_expenses", in_year, expenses},
            {"get_expenses_by_category", in_month, by_category},
            {"get_expenses_by_category", in_quarter, by_category},
            {"get_available_months", {{"year", other_year}}, "[]"},
            {"get_monthly_revenue", {{"year", other_year}}, "[]"},
            {"get_monthly_expenses", {{"year", other_year}}, "[]"},
            {"get_dashboard_stats", {{"companyId", kCompanyId}},
             R"({"outstanding_invoices":0,"revenue_this_month":78000,"revenue_this_year":78000,)"
             R"("expenses_this_month":12100,"profit_this_month":65900})"},
        };
        for (const auto& a : asks)
            EXPECT_EQ(answer(call(d, a.command, a.payload)), a.expected)
                << c.zone << " " << c.paid_at << " " << a.command << " " << a.payload.dump();
    }
}
