// Median time per call of the report and dashboard commands on ten years of
// bookkeeping: 20,000 invoices with 3 lines each, 2,000 credit notes, 10,000
// expenses and 2,000 quotes, ending in the current year. Not a test: run it by
// hand (`build/reports_bench [calls]`) and read the figures.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/app_handle.h"
#include "database/database.h"
#include "database/schema.h"
#include "shell/command_table.h"
#include "shell/dispatcher.h"
#include "util/clock.h"

namespace fs = std::filesystem;
using types::Json;

namespace {

constexpr const char* kCompanyId = "00000000-0000-0000-0000-000000000001";
constexpr int kYears = 10;
constexpr int kInvoices = 20000;
constexpr int kLinesPerInvoice = 3;
constexpr int kCreditNotes = 2000;
constexpr int kExpenses = 10000;
constexpr int kQuotes = 2000;
constexpr int kBusinesses = 200;

const char* const kCategories[] = {"Kantoorbenodigdheden",     "Reiskosten", "Software & Abonnementen",
                                   "Marketing & Advertenties", "Apparatuur", "Professionele diensten",
                                   "Overig"};

void check(const ledgrin::Status& st, const char* what) {
    if (!st.ok()) {
        std::fprintf(stderr, "%s: %s\n", what, st.error().c_str());
        std::exit(1);
    }
}

struct Generator {
    std::mt19937_64 rng{20240601};
    int64_t first_day;  // days since 1970 of 1 January of the first year
    int64_t day_count;

    explicit Generator(int last_year) {
        first_day = util::days_from_civil({last_year - kYears + 1, 1, 1});
        day_count = util::days_from_civil({last_year + 1, 1, 1}) - first_day;
    }
    int64_t uniform(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); }
    bool chance(int percent) { return uniform(1, 100) <= percent; }
    int64_t any_day() { return first_day + uniform(0, day_count - 1); }
    static std::string date(int64_t day) { return util::format_date(util::civil_from_days(day)); }
    // A payment time as the status commands stamp it: RFC 3339 UTC with milliseconds.
    std::string timestamp(int64_t day) {
        using namespace std::chrono;
        const auto t = util::TimePoint(seconds(day * 86400 + uniform(0, 86399)) + milliseconds(uniform(0, 999)));
        return util::rfc3339_utc(t);
    }
};

// "b17": a fixture id or number. Appending keeps g++ -O3 free of a false -Wrestrict alarm.
std::string key(const char* prefix, int64_t n) {
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

void exec(db::Connection& conn, const std::string& sql) { check(conn.exec(sql), sql.c_str()); }

db::Statement prepare(db::Connection& conn, const char* sql) {
    auto stmt = conn.prepare(sql);
    if (!stmt.ok()) {
        std::fprintf(stderr, "%s: %s\n", sql, stmt.error().c_str());
        std::exit(1);
    }
    return std::move(stmt).value();
}

void run(db::Statement& stmt) {
    check(stmt.run(), "insert");
    check(stmt.reset(), "reset");
}

void generate(db::Connection& conn, int last_year) {
    Generator g(last_year);
    exec(conn, database::kSchemaSql);
    exec(conn, "BEGIN");
    exec(conn, "INSERT INTO companies (id, name, legal_form, address, country) VALUES "
               "('00000000-0000-0000-0000-000000000001', 'Benchbedrijf', 'sole_proprietor', 'Straat 1', 'NL')");
    auto business = prepare(conn, "INSERT INTO businesses (id, company_id, name) VALUES (?, ?, ?)");
    for (int i = 0; i < kBusinesses; ++i) {
        business.bind_all(key("b", i), std::string(kCompanyId), key("Klant ", i));
        run(business);
    }

    struct Paid {
        std::string id;
        int64_t day;
        int64_t subtotal;
    };
    std::vector<Paid> paid;
    auto invoice = prepare(conn,
                           "INSERT INTO invoices (id, company_id, business_id, invoice_number, invoice_date, "
                           "due_date, status, subtotal, vat_total, total, paid_at, sent_at) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    auto line = prepare(conn,
                        "INSERT INTO invoice_lines (id, invoice_id, description, quantity, unit_price, vat_rate, "
                        "total) VALUES (?, ?, 'Werkzaamheden', ?, ?, 21, ?)");
    for (int i = 0; i < kInvoices; ++i) {
        const std::string id = key("i", i);
        const int64_t day = g.any_day();
        const int64_t pick = g.uniform(1, 100);
        const char* status = pick <= 65 ? "paid" : pick <= 80 ? "sent" : pick <= 85 ? "overdue" : pick <= 95 ? "draft"
                                                                                                             : "cancelled";
        int64_t subtotal = 0;
        for (int l = 0; l < kLinesPerInvoice; ++l) {
            const int64_t qty = g.uniform(1, 20), price = g.uniform(1000, 20000);
            subtotal += qty * price;
            line.bind_all(id + key("-", l), id, static_cast<double>(qty), price, qty * price);
            run(line);
        }
        const int64_t vat = subtotal * 21 / 100;
        const std::optional<std::string> paid_at =
            std::string(status) == "paid" ? std::optional(g.timestamp(day + g.uniform(0, 60))) : std::nullopt;
        const std::optional<std::string> sent_at =
            std::string(status) != "draft" ? std::optional(g.timestamp(day)) : std::nullopt;
        invoice.bind_all(id, std::string(kCompanyId), key("b", g.uniform(0, kBusinesses - 1)),
                         key("INV-", i), Generator::date(day), Generator::date(day + 30),
                         std::string(status), subtotal, vat, subtotal + vat, paid_at, sent_at);
        run(invoice);
        if (paid_at) paid.push_back({id, day, subtotal});
    }

    auto credit = prepare(conn,
                          "INSERT INTO credit_notes (id, company_id, business_id, original_invoice_id, "
                          "credit_note_number, credit_note_date, status, subtotal, vat_total, total) "
                          "SELECT ?1, company_id, business_id, id, ?2, ?3, ?4, ?5, ?6, ?5 + ?6 FROM invoices "
                          "WHERE id = ?7");
    for (int i = 0; i < kCreditNotes; ++i) {
        const Paid& p = paid[static_cast<size_t>(g.uniform(0, static_cast<int64_t>(paid.size()) - 1))];
        const int64_t subtotal = g.uniform(1, p.subtotal / 2);
        credit.bind_all(key("c", i), key("CN-", i), Generator::date(p.day + g.uniform(0, 90)),
                        std::string(g.chance(80) ? "sent" : "draft"), subtotal, subtotal * 21 / 100, p.id);
        run(credit);
    }

    auto expense = prepare(conn,
                           "INSERT INTO expenses (id, company_id, business_id, date, description, amount, "
                           "vat_amount, category, payment_method, paid_at) "
                           "VALUES (?, ?, ?, ?, 'Aankoop', ?, ?, ?, 'bank_transfer', ?)");
    for (int i = 0; i < kExpenses; ++i) {
        const int64_t day = g.any_day();
        const int64_t amount = g.uniform(500, 250000);
        const std::optional<std::string> paid_at =
            g.chance(85) ? std::optional(g.timestamp(day + g.uniform(0, 30))) : std::nullopt;
        expense.bind_all(key("e", i), std::string(kCompanyId),
                         key("b", g.uniform(0, kBusinesses - 1)), Generator::date(day), amount,
                         amount * 21 / 100, std::string(kCategories[g.uniform(0, 6)]), paid_at);
        run(expense);
    }

    const char* const statuses[] = {"concept", "verstuurd", "geaccepteerd", "afgewezen"};
    auto quote = prepare(conn,
                         "INSERT INTO offertes (id, company_id, business_id, offerte_number, offerte_date, "
                         "valid_until, status, subtotal, vat_total, total, archived_at) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < kQuotes; ++i) {
        const int64_t day = g.any_day();
        const int64_t subtotal = g.uniform(10000, 2000000);
        const std::optional<std::string> archived =
            g.chance(10) ? std::optional(g.timestamp(day + 60)) : std::nullopt;
        quote.bind_all(key("q", i), std::string(kCompanyId),
                       key("b", g.uniform(0, kBusinesses - 1)), key("OFF-", i),
                       Generator::date(day), Generator::date(day + 30), std::string(statuses[g.uniform(0, 3)]),
                       subtotal, subtotal * 21 / 100, subtotal + subtotal * 21 / 100, archived);
        run(quote);
    }
    exec(conn, "COMMIT");
    exec(conn, "ANALYZE");
}

struct Call {
    std::string command;
    Json payload;
};

double median_ms(const shell::Dispatcher& d, const Call& c, int calls) {
    std::vector<double> ms;
    for (int i = 0; i < calls + 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        bool ok = false;
        d.dispatch(c.command, c.payload, [&](ledgrin::Result<types::OJson> r) {
            ok = r.ok();
            if (!ok) std::fprintf(stderr, "%s: %s\n", c.command.c_str(), r.error().c_str());
        });
        const auto end = std::chrono::steady_clock::now();
        if (!ok) std::exit(1);
        if (i >= 3) ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());  // after warm-up
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 51;
    std::string tmpl = (fs::temp_directory_path() / "ledgrin-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    const fs::path root = tmpl;
    const fs::path file = root / "ledgrin.db";
    const int year = util::local_year_now();
    {
        auto conn = db::Connection::open(file);
        if (!conn.ok()) return 1;
        const auto start = std::chrono::steady_clock::now();
        generate(*conn, year);
        std::printf("generated %d-%d in %.1f s\n", year - kYears + 1, year,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }

    app::Folders folders;
    folders.config = root / "config";
    folders.log = root / "logs";
    const app::AppHandle app(folders);
    auto opened = database::Database::open_file(file);
    if (!opened.ok()) {
        std::fprintf(stderr, "open: %s\n", opened.error().c_str());
        return 1;
    }
    app.database().replace(std::move(opened).value());
    const shell::Dispatcher d(app, shell::command_table());

    const int last = year - 1;
    const std::vector<Call> plan = {
        {"get_available_years", Json::object()},
        {"get_available_months", {{"year", last}}},
        {"get_available_quarters", {{"year", last}}},
        {"get_monthly_revenue", {{"year", last}}},
        {"get_monthly_revenue", {{"year", last}, {"quarter", 2}}},
        {"get_monthly_revenue", {{"year", last}, {"month", 5}}},
        {"get_monthly_expenses", {{"year", last}}},
        {"get_expenses_by_category", {{"year", last}}},
        {"get_expenses_by_category", {{"year", last}, {"quarter", 2}}},
        {"get_expenses_by_category", {{"year", last}, {"month", 5}}},
        {"get_dashboard_stats", {{"companyId", kCompanyId}}},
        {"get_offerte_dashboard_stats", Json::object()},
    };
    std::printf("%-28s %-26s %10s\n", "command", "arguments", "median ms");
    for (const auto& c : plan)
        std::printf("%-28s %-26s %10.2f\n", c.command.c_str(), c.payload.dump().c_str(), median_ms(d, c, calls));

    app.database().replace(nullptr);
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
