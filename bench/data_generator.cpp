/*
 * Sets up a data folder with one company through the onboarding commands and fills it with random
 * but repeatable bookkeeping. open_new_data_folder has to run first, because generate looks up the
 * stored company and fails without one. generate then draws its values from one seeded engine and
 * writes in a single transaction: relations, invoices, credit notes that point back at those
 * invoices, expenses and offertes. The ids collected in the Dataset also serve as lookup tables
 * for the later steps. Adding, removing or reordering a draw shifts the random values that follow
 * it.
 */
#include "data_generator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <random>
#include <utility>

#include "commands/data_folder/onboarding.h"
#include "commands/data_folder/reinitialize_database.h"
#include "database/database.h"
#include "util/clock.h"
#include "util/numbers.h"

namespace bench {

using ledgrin::Err;
using ledgrin::Result;
using ledgrin::Status;

namespace {

// Ids that read like the program's own but repeat from run to run.
std::string fake_uuid(char kind, int64_t n) {
    // The kind letter fills the first group and n the last, so ('b', 3) gives
    // bbbbbbbb-0000-4000-8000-000000000003. generate pairs a different letter with a rising
    // counter for each table that has ids, which keeps them unique. Letters such as g and q are
    // not hex digits, so the result only has the shape of a UUID.
    const std::string digits = util::zero_padded(n, 12);
    return std::string(8, kind) + "-0000-4000-8000-" + digits;
}

std::string date_of(int64_t days) { return util::format_date(util::civil_from_days(days)); }

// Days count from the Unix epoch, so day 1 with 9 * 3600 seconds is 09:00 UTC on 2 January 1970.
// Callers pick the hour so that events on one day stay in order, such as created, sent, paid.
std::string timestamp_of(int64_t days, int64_t seconds) {
    return util::rfc3339_utc(util::TimePoint(std::chrono::seconds(days * 86400 + seconds)));
}

// Lines wait in memory until their invoice row is written, since that row carries their sums. vat
// only feeds the invoice's vat_total; the invoice_lines insert has no column for it.
struct Line {
    std::string description;
    double quantity;
    int64_t unit_price;
    double vat_rate;
    int64_t total;
    int64_t vat;
};

// The draws use the fixed range pick(0, 7), so it has to change along with the number of entries
// here.
const char* const kWork[] = {"Ontwikkeling webapplicatie", "Advies en begeleiding", "Ontwerp huisstijl",
                             "Onderhoud en support", "Workshop", "Reiskosten", "Hosting en licenties",
                             "Projectmanagement"};

}  // namespace

// Onboarding has to finish before the database is opened, because it creates what the second call
// opens. If it fails, the app's database state is not touched here.
Status open_new_data_folder(const app::AppHandle& app, const std::filesystem::path& data_dir) {
    commands::data_folder::OnboardingCompany company;
    company.name = "Benchmark Eenmanszaak";
    company.iban = "NL00BANK0123456789";
    LEDGRIN_CHECK(commands::data_folder::initialize_onboarding(app, data_dir.string(), company));
    return commands::data_folder::reinitialize_database(app, app.database());
}

// Expects a database fresh from onboarding: ids and yearly numbers start over on each call, so a
// second call on the same database would repeat them. size.relations must be at least 1 once there
// are invoices or offertes, because their relation is drawn from 0 to relations - 1.
Result<Dataset> generate(db::Connection& conn, const DatasetSize& size, uint32_t seed) {
    std::mt19937_64 rng(seed);
    // Both ends are included and lo must not exceed hi. The standard fixes the engine's output but
    // not that of the distributions, so another standard library may make other data from the same
    // seed.
    const auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    const auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };

    Dataset out;
    LEDGRIN_TRY(auto company_row, conn.prepare("SELECT id FROM companies LIMIT 1"));
    LEDGRIN_TRY(bool has_company, company_row.step());
    if (!has_company) return Err("no company row");
    out.company_id = company_row.text(0);

    const auto today = util::parse_date(util::local_date_today());
    if (!today) return Err("no local date");
    const int64_t last_day = util::days_from_civil(*today);
    // A quarter of the years, rounded down, stands in for the leap days: 10 years go back 3650 + 2
    // = 3652 days.
    const int64_t first_day = last_day - static_cast<int64_t>(size.years) * 365 - size.years / 4;

    // One transaction around all inserts spares SQLite a separate commit to disk for each row,
    // which would dominate the time at this size.
    LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));

    LEDGRIN_TRY(auto business, conn.prepare(
        "INSERT INTO businesses (id, company_id, name, address, country, email, payment_term, is_customer, "
        "is_supplier, is_active, created_at) VALUES (?, ?, ?, ?, 'NL', ?, ?, 1, 0, 1, ?)"));
    LEDGRIN_TRY(auto contact, conn.prepare(
        "INSERT INTO business_contacts (id, business_id, first_name, last_name, email, is_primary, "
        "receives_invoices, created_at) VALUES (?, ?, ?, ?, ?, 1, 1, ?)"));
    std::vector<std::string> contact_ids;
    for (int b = 0; b < size.relations; ++b) {
        const std::string id = fake_uuid('b', b);
        const std::string contact_id = fake_uuid('c', b);
        const std::string created = timestamp_of(first_day, b);
        LEDGRIN_CHECK(business.reset());
        // Fills placeholders 1 to 5; country and the flags are literals in the SQL and take no
        // number, so payment_term is 6 and created_at is 7.
        business.bind_all(id, out.company_id, "Klant " + std::to_string(b + 1) + " B.V.",
                          "Straat " + std::to_string(b + 1) + ", 1234 AB Plaats",
                          "administratie@klant" + std::to_string(b + 1) + ".nl");
        // Every third relation has its own term of 14 days and the others have none. The due dates
        // below repeat this rule with relation % 3, so the two have to change together.
        if (b % 3 == 0)
            business.bind(6, int64_t{14});
        else
            business.bind(6, std::nullopt);
        business.bind(7, created);
        LEDGRIN_CHECK(business.run());
        LEDGRIN_CHECK(contact.reset());
        contact.bind_all(contact_id, id, "Contact", std::to_string(b + 1), "contact@klant" + std::to_string(b + 1) + ".nl",
                         created);
        LEDGRIN_CHECK(contact.run());
        out.business_ids.push_back(id);
        contact_ids.push_back(contact_id);
    }

    // Dates first, sorted, so each year's numbers follow the calendar.
    std::vector<int64_t> dates(static_cast<size_t>(size.invoices));
    for (auto& d : dates) d = pick(first_day, last_day);
    std::sort(dates.begin(), dates.end());

    LEDGRIN_TRY(auto invoice, conn.prepare(
        "INSERT INTO invoices (id, company_id, business_id, contact_id, invoice_number, invoice_date, due_date, "
        "status, subtotal, vat_total, total, paid_at, sent_at, notes, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    LEDGRIN_TRY(auto line_insert, conn.prepare(
        "INSERT INTO invoice_lines (id, invoice_id, description, quantity, unit_price, vat_rate, total, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    // What a credit note needs to know of its invoice. Entries are pushed in step with
    // out.invoice_ids, so one index finds both the entry and the id.
    struct Issued {
        int64_t date;
        int64_t subtotal;
        size_t relation;
    };
    std::vector<Issued> issued;
    std::map<int, int64_t> per_year;
    int64_t line_no = 0;
    for (int i = 0; i < size.invoices; ++i) {
        const int64_t date = dates[static_cast<size_t>(i)];
        const int year = util::civil_from_days(date).year;
        // A new year starts at 0 in the map, so its first invoice gets 1. Because the dates are
        // sorted, the numbers rise with the date and have no gaps.
        const int64_t sequence = ++per_year[year];
        const size_t relation = static_cast<size_t>(pick(0, size.relations - 1));
        const int64_t due = date + (relation % 3 == 0 ? 14 : 30);
        const int64_t age = last_day - date;
        std::string status = "paid";
        // Drafts occur only below an age of 10 days, and the choice of invoices for credit notes
        // relies on that. From 45 days on, 2% are cancelled, 1% of the rest are still sent, and
        // about 97% stay paid.
        if (age < 10)
            status = chance(0.5) ? "draft" : "sent";
        else if (age < 45)
            status = chance(0.6) ? "sent" : "paid";
        else if (chance(0.02))
            status = "cancelled";
        else if (chance(0.01))
            status = "sent";

        std::vector<Line> lines;
        int64_t subtotal = 0;
        int64_t vat_total = 0;
        for (int l = 0; l < size.lines_per_invoice; ++l) {
            Line line;
            line.description = kWork[pick(0, 7)];
            // The first line gets 0.5 to 40 in steps of a half, like hours worked; the others get
            // 1 to 3 whole units.
            line.quantity = l == 0 ? static_cast<double>(pick(1, 80)) / 2.0 : static_cast<double>(pick(1, 3));
            line.unit_price = pick(25, 150) * 100;
            // The second draw happens only when the first fails, which gives 90% at 21, 5% at 9
            // and 5% at 0.
            line.vat_rate = chance(0.9) ? 21.0 : (chance(0.5) ? 9.0 : 0.0);
            line.total = static_cast<int64_t>(std::llround(line.quantity * static_cast<double>(line.unit_price)));
            // VAT is rounded per line, halves away from zero, and then summed. A quantity of 0.5
            // at 2500 totals 1250, and 21% of that is 262.5, stored as 263. Rounding once over the
            // subtotal could give a different vat_total.
            line.vat = static_cast<int64_t>(std::llround(static_cast<double>(line.total) * line.vat_rate / 100.0));
            subtotal += line.total;
            vat_total += line.vat;
            lines.push_back(std::move(line));
        }
        const std::string id = fake_uuid('a', i);
        // The remainder keeps the time between 09:00:00 and 09:59:59, before the 10:00 at which
        // the invoice counts as sent.
        const std::string created = timestamp_of(date, 9 * 3600 + i % 3600);
        std::optional<std::string> sent_at;
        std::optional<std::string> paid_at;
        if (status != "draft") sent_at = timestamp_of(date, 10 * 3600);
        // Payment falls on the due date, or on today if that is still to come, so no invoice is
        // paid on a future date.
        if (status == "paid") paid_at = timestamp_of(std::min(due, last_day), 12 * 3600);
        LEDGRIN_CHECK(invoice.reset());
        invoice.bind_all(id, out.company_id, out.business_ids[relation], contact_ids[relation],
                         "INV-" + util::zero_padded(year, 4) + "-" + util::zero_padded(sequence, 4), date_of(date),
                         date_of(due), status,
                         subtotal, vat_total, subtotal + vat_total, paid_at, sent_at,
                         chance(0.1) ? std::optional<std::string>("Projectnummer " + std::to_string(i)) : std::nullopt,
                         created);
        LEDGRIN_CHECK(invoice.run());
        for (const auto& line : lines) {
            LEDGRIN_CHECK(line_insert.reset());
            line_insert.bind_all(fake_uuid('d', line_no++), id, line.description, line.quantity, line.unit_price,
                                 line.vat_rate, line.total, created);
            LEDGRIN_CHECK(line_insert.run());
        }
        out.invoice_ids.push_back(id);
        issued.push_back({date, subtotal, relation});
    }

    // Credit notes against distinct non-draft invoices, dated a little after them.
    LEDGRIN_TRY(auto note, conn.prepare(
        "INSERT INTO credit_notes (id, company_id, business_id, contact_id, original_invoice_id, credit_note_number, "
        "credit_note_date, status, subtotal, vat_total, total, sent_at, notes, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?)"));
    LEDGRIN_TRY(auto note_line, conn.prepare(
        "INSERT INTO credit_note_lines (id, credit_note_id, description, quantity, unit_price, vat_rate, total, "
        "created_at) VALUES (?, ?, ?, 1, ?, 21, ?, ?)"));
    // Shuffling the indexes and walking them once picks invoices at random without choosing one
    // twice.
    std::vector<size_t> order(issued.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<std::pair<int64_t, size_t>> chosen;  // (credit-note date, invoice)
    for (size_t k = 0; k < order.size() && chosen.size() < static_cast<size_t>(size.credit_notes); ++k) {
        const size_t i = order[k];
        // Skips the ages at which an invoice may be a draft, so the status need not be kept. If
        // too few older invoices exist, the loop ends with fewer credit notes than asked for.
        if (last_day - issued[i].date < 10) continue;
        chosen.push_back({std::min(issued[i].date + pick(1, 40), last_day), i});
    }
    // Pairs sort by date first, so numbers handed out in this order follow the calendar. The year
    // comes from the note's own date, which can be the year after the invoice's.
    std::sort(chosen.begin(), chosen.end());
    std::map<int, int64_t> note_years;
    int64_t note_line_no = 0;
    for (size_t n = 0; n < chosen.size(); ++n) {
        const auto [date, i] = chosen[n];
        const int year = util::civil_from_days(date).year;
        const int64_t sequence = ++note_years[year];
        // Takes 5 to 50% of the subtotal, cut down to a multiple of 100 and never below 100. With
        // 12350 and 17%: 209950 / 100 = 2099, then / 100 * 100 = 2000. Multiplying first keeps the
        // percentage from being lost in integer division.
        const int64_t amount = std::max<int64_t>(100, issued[i].subtotal * pick(5, 50) / 100 / 100 * 100);
        const int64_t vat = static_cast<int64_t>(std::llround(static_cast<double>(amount) * 0.21));
        const bool sent = chance(0.9);
        const std::string id = fake_uuid('e', static_cast<int64_t>(n));
        const std::string created = timestamp_of(date, 11 * 3600);
        LEDGRIN_CHECK(note.reset());
        note.bind_all(id, out.company_id, out.business_ids[issued[i].relation], contact_ids[issued[i].relation],
                      out.invoice_ids[i], "CN-" + util::zero_padded(year, 4) + "-" + util::zero_padded(sequence, 4),
                      date_of(date),
                      sent ? "sent" : "draft", amount, vat, amount + vat,
                      sent ? std::optional<std::string>(timestamp_of(date, 12 * 3600)) : std::nullopt, created);
        LEDGRIN_CHECK(note.run());
        LEDGRIN_CHECK(note_line.reset());
        // The SQL fixes the quantity at 1 and the rate at 21, so amount serves as both unit price
        // and total, and the rate matches the 0.21 used for the note's VAT.
        note_line.bind_all(fake_uuid('f', note_line_no++), id, "Creditering", amount, amount, created);
        LEDGRIN_CHECK(note_line.run());
        out.credit_note_ids.push_back(id);
    }
    LEDGRIN_TRY(auto counter, conn.prepare(
        "INSERT INTO credit_note_sequences (company_id, year, last_number) VALUES (?, ?, ?)"));
    // Stores the last number handed out per year, so it has to follow the loop above. A year
    // without credit notes gets no row.
    for (const auto& [year, last] : note_years) {
        LEDGRIN_CHECK(counter.reset());
        LEDGRIN_CHECK(counter.bind_all(out.company_id, year, last).run());
    }

    const auto any_relation = [&] { return out.business_ids[static_cast<size_t>(pick(0, size.relations - 1))]; };
    const auto vat_rate = [&] { return chance(0.8) ? 21.0 : (chance(0.5) ? 9.0 : 0.0); };
    const char* const categories[] = {"Kantoorbenodigdheden", "Reiskosten", "Software & Abonnementen",
                                      "Marketing & Advertenties", "Apparatuur", "Professionele diensten", "Overig"};
    const char* const methods[] = {"bank_transfer", "card", "cash", "other"};
    LEDGRIN_TRY(auto expense, conn.prepare(
        "INSERT INTO expenses (id, company_id, business_id, date, description, amount, vat_amount, category, "
        "payment_method, receipt_path, notes, paid_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL, ?, ?)"));
    LEDGRIN_TRY(auto expense_line, conn.prepare(
        "INSERT INTO expense_lines (id, expense_id, description, quantity, unit_price, vat_rate, total, created_at) "
        "VALUES (?, ?, ?, 1, ?, ?, ?, ?)"));
    // Expenses carry no yearly number, so their dates can stay unsorted.
    for (int i = 0; i < size.expenses; ++i) {
        const int64_t day = pick(first_day, last_day);
        const int64_t amount = pick(5, 2500) * 100;
        const double rate = vat_rate();
        // The amount is a multiple of 100, so the VAT is a whole number, such as 45 for 500 at 9%;
        // the rounding only removes floating-point noise.
        const int64_t vat = static_cast<int64_t>(std::llround(static_cast<double>(amount) * rate / 100.0));
        const std::string id = fake_uuid('g', i);
        const std::string description = "Aankoop " + std::to_string(i + 1);
        const std::string created = timestamp_of(day, 8 * 3600);
        const std::optional<std::string> supplier = chance(0.5) ? std::optional<std::string>(any_relation()) : std::nullopt;
        // Anything older than 30 days is paid, and newer expenses are paid half the time. Payment
        // follows within 20 days, capped at today.
        const std::optional<std::string> paid_at =
            last_day - day > 30 || chance(0.5) ? std::optional<std::string>(timestamp_of(std::min(day + pick(0, 20), last_day), 15 * 3600)) : std::nullopt;
        LEDGRIN_CHECK(expense.reset());
        expense.bind_all(id, out.company_id, supplier, date_of(day), description, amount, vat, categories[pick(0, 6)],
                         methods[pick(0, 3)], paid_at, created);
        LEDGRIN_CHECK(expense.run());
        LEDGRIN_CHECK(expense_line.reset());
        expense_line.bind_all(fake_uuid('h', i), id, description, amount, rate, amount, created);
        LEDGRIN_CHECK(expense_line.run());
    }

    const char* const statuses[] = {"concept", "verstuurd", "geaccepteerd", "afgewezen"};
    LEDGRIN_TRY(auto quote, conn.prepare(
        "INSERT INTO offertes (id, company_id, business_id, offerte_number, offerte_date, valid_until, status, subject, "
        "subtotal, vat_total, total, archived_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    LEDGRIN_TRY(auto quote_line, conn.prepare(
        "INSERT INTO offerte_lines (id, offerte_id, description, quantity, unit_price, vat_rate, total, created_at) "
        "VALUES (?, ?, ?, 1, ?, ?, ?, ?)"));
    std::vector<int64_t> days(static_cast<size_t>(size.offertes));
    for (auto& d : days) d = pick(first_day, last_day);
    // Sorted for the same reason as the invoice dates: the OFF- numbers are handed out in loop
    // order and should rise with the date.
    std::sort(days.begin(), days.end());
    std::map<int, int64_t> offerte_years;
    for (int i = 0; i < size.offertes; ++i) {
        const int64_t day = days[static_cast<size_t>(i)];
        const int year = util::civil_from_days(day).year;
        const int64_t subtotal = pick(2, 400) * 2500;
        const double rate = vat_rate();
        const int64_t vat = static_cast<int64_t>(std::llround(static_cast<double>(subtotal) * rate / 100.0));
        const std::string id = fake_uuid('q', i);
        const std::string created = timestamp_of(day, 9 * 3600);
        const std::string subject = kWork[pick(0, 7)];
        // Only offertes older than 400 days can be archived, 60 days after their date. That is
        // past the 30 days of validity and still well before today.
        const std::optional<std::string> archived =
            last_day - day > 400 && chance(0.3) ? std::optional<std::string>(timestamp_of(day + 60, 9 * 3600)) : std::nullopt;
        LEDGRIN_CHECK(quote.reset());
        quote.bind_all(id, out.company_id, any_relation(),
                       "OFF-" + util::zero_padded(year, 4) + "-" + util::zero_padded(++offerte_years[year], 3), date_of(day),
                       date_of(day + 30), statuses[pick(0, 3)], subject, subtotal, vat, subtotal + vat, archived, created,
                       created);
        LEDGRIN_CHECK(quote.run());
        LEDGRIN_CHECK(quote_line.reset());
        quote_line.bind_all(fake_uuid('r', i), id, subject, subtotal, rate, subtotal, created);
        LEDGRIN_CHECK(quote_line.run());
    }
    LEDGRIN_TRY(auto offerte_counter, conn.prepare("INSERT INTO offerte_sequences (company_id, year, last_number) VALUES (?, ?, ?)"));
    for (const auto& [year, last] : offerte_years) {
        LEDGRIN_CHECK(offerte_counter.reset());
        LEDGRIN_CHECK(offerte_counter.bind_all(out.company_id, year, last).run());
    }
    // An error return anywhere above leaves before this point, so the inserts are never committed
    // half done.
    LEDGRIN_CHECK(tx.commit());
    return out;
}

}  // namespace bench
