// Every command that takes document lines, amounts or dates refuses figures
// and days no document can hold, with a text that names the field, and
// stores nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "support/document_fixture.h"

namespace {

using testing_support::kCompanyId;
using testing_support::Rows;
using types::Json;
using types::OJson;

// In cents. It lies well below 2^53, so a double holds each whole amount up to it exactly.
constexpr int64_t kBound = 100'000'000'000'000;  // € 1.000.000.000.000,00
// Fits in int64_t on its own, but two of them add up to 2^63, one more than the type can hold.
constexpr int64_t kHuge = int64_t{1} << 62;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The digits of every `name = <number>;` in `text`, digit separators dropped.
std::vector<std::string> bounds_in(const std::string& text, const std::string& name) {
    // The name goes into the pattern unescaped, so it must hold no regex characters. A value
    // written as an expression or with a suffix is not found, since the semicolon must follow the
    // digits.
    const std::regex definition("\\b" + name + R"re(\s*=\s*([0-9'_]+)\s*;)re");
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), definition), end; it != end; ++it) {
        std::string digits = (*it)[1];
        // Drops the C++ and the TypeScript separator alike: 1'000 and 1_000 both become 1000, so
        // texts from either language compare equal.
        std::erase_if(digits, [](char c) { return c == '\'' || c == '_'; });
        found.push_back(digits);
    }
    return found;
}

// The range in this text is kBound cents written out in euros by hand, so the two have to change
// together.
std::string beyond(const std::string& label) {
    return label + " valt buiten het bereik van € -1.000.000.000.000,00 tot € 1.000.000.000.000,00.";
}

// Prices and totals are in cents, the VAT rate in percent. The total is sent as given, not worked
// out from quantity and price, so a case can make them disagree. The default of 0 lies within the
// bounds, so a refusal then comes from another figure.
Json line(double quantity, int64_t unit_price, double vat_rate = 21, int64_t total = 0) {
    return {{"description", "Werk"}, {"quantity", quantity}, {"unit_price", unit_price},
            {"vat_rate", vat_rate},  {"total", total}};
}

// The amounts agree with each other: 10000 cents plus 21 % VAT of 2100 makes 12100. The refusal
// tests replace one field at a time, so that field alone is wrong.
Json expense_json() {
    return {{"id", ""},        {"company_id", kCompanyId}, {"date", "2025-03-14"}, {"description", "Laptop"},
            {"amount", 12100}, {"vat_amount", 2100},       {"category", "Hardware"}, {"payment_method", "card"},
            {"created_at", ""}};
}

Json offerte_input() {
    return {{"company_id", kCompanyId},     {"business_id", "biz-1"},      {"contact_id", nullptr},
            {"offerte_date", "2025-06-01"}, {"valid_until", "2025-07-01"}, {"subject", "Verbouwing"},
            {"intro_text", nullptr},        {"outro_text", nullptr},       {"notes", nullptr}};
}

// Stores one invoice, quote, expense and credit note before each test, so the update commands have
// a record to act on and a snapshot has rows that a wrong write could change.
struct AmountBoundsTest : testing_support::DocumentTest {
    std::string invoice_id;
    Json invoice;
    Json offerte;
    Json expense;
    std::string credit_note_id;

    void SetUp() override {
        DocumentTest::SetUp();
        // The answers are OJson while the payloads here are built from Json, so each is written
        // out as text and parsed again.
        invoice = Json::parse(types::dump(create_invoice()));
        invoice_id = invoice.at("id").get<std::string>();
        offerte = Json::parse(types::dump(ok(
            "create_offerte_with_lines",
            {{"request", {{"offerte", offerte_input()}, {"lines", Json::array({line(1, 10000)})}}}})));
        expense = Json::parse(types::dump(
            ok("create_expense_with_lines", {{"request", {{"expense", expense_json()}, {"lines", Json::array()}}}})));
        credit_note_id = text(credit(invoice_id, 100), "id");
    }

    static std::string text(const OJson& j, const char* key) { return j.at(key).get<std::string>(); }

    // Every stored document, line, event and counter.
    Rows snapshot() {
        Rows all;
        // Reads whole rows, so a changed column shows as well as an added or missing row. The
        // sequence tables are in the list so that a refused create that still used up a number is
        // noticed.
        for (const char* table : {"invoices", "invoice_lines", "offertes", "offerte_lines", "offerte_events",
                                  "offerte_sequences", "expenses", "expense_lines", "credit_notes",
                                  "credit_note_lines", "credit_note_sequences"}) {
            for (auto& row : rows(std::string("SELECT * FROM ") + table + " ORDER BY rowid")) {
                // Puts the table name in front, so equal rows of different tables stay apart and a
                // mismatch shows where it happened.
                row.insert(row.begin(), table);
                all.push_back(std::move(row));
            }
        }
        return all;
    }

    // Each command that takes lines, sent the given lines.
    struct LineCall {
        const char* command;
        Json payload;
    };
    // Credit notes are asked for separately because they may refuse with a text of their own. The
    // same lines go into each payload, so one case can be tried on all commands.
    std::vector<LineCall> line_calls(const Json& lines, bool credit_notes) {
        if (credit_notes)
            return {
                {"create_credit_note_with_lines",
                 {{"request",
                   {{"original_invoice_id", invoice_id}, {"credit_note_date", "2025-06-10"}, {"lines", lines}}}}},
                {"update_credit_note_lines", {{"creditNoteId", credit_note_id}, {"lines", lines}}},
            };
        return {
            {"create_invoice_with_lines", {{"request", {{"invoice", invoice_json()}, {"lines", lines}}}}},
            {"update_invoice_lines", {{"invoiceId", invoice_id}, {"lines", lines}}},
            {"create_offerte_with_lines", {{"request", {{"offerte", offerte_input()}, {"lines", lines}}}}},
            {"update_offerte", {{"request", {{"offerte", offerte}, {"lines", lines}}}}},
            {"create_expense_with_lines", {{"request", {{"expense", expense_json()}, {"lines", lines}}}}},
            {"update_expense_lines", {{"expenseId", expense.at("id")}, {"lines", lines}}},
        };
    }
};

// Runs 11 cases through 8 commands, 88 calls in all. Each must answer with the exact text, and the
// tables are compared once, after the last call.
TEST_F(AmountBoundsTest, LinesBeyondTheBoundsAreRefusedByEveryCommandNamingTheField) {
    struct Case {
        const char* what;
        Json lines;
        std::string refusal;
        // Credit notes test their own rules first; empty: the same refusal.
        std::string credit_note_refusal = {};
    };
    const std::vector<Case> cases = {
        {"a quantity of 1e308", Json::array({line(1e308, 1000)}), beyond("Totaal in regel 1")},
        {"an infinite quantity", Json::array({line(1, 100), line(kInfinity, 1000)}),
         "Aantal in regel 2 is geen geldig getal."},
        {"no number as quantity", Json::array({line(kNaN, 1000)}), "Aantal in regel 1 is geen geldig getal."},
        {"two lines of 2^62 cents", Json::array({line(1, kHuge), line(1, kHuge)}), beyond("Prijs in regel 1")},
        {"a price just beyond", Json::array({line(1, 100), line(1, -kBound - 1)}), beyond("Prijs in regel 2"),
         "Elke regel moet een prijs groter dan 0 hebben."},
        {"a quantity taking the total beyond", Json::array({line(1.5, kBound)}), beyond("Totaal in regel 1")},
        {"two lines summing beyond", Json::array({line(1, kBound, 0), line(1, 1, 0)}), beyond("Subtotaal")},
        {"VAT taking the total beyond", Json::array({line(1, kBound, 21)}), beyond("Totaal")},
        {"a VAT rate of 1000 %", Json::array({line(1, 100), line(1, 100, 1000)}),
         "Btw-percentage in regel 2 moet tussen 0 en 100 liggen.",
         "Elke regel moet een btw-percentage tussen 0 en 100 hebben."},
        {"a VAT rate of -21 %", Json::array({line(1, 100, -21)}),
         "Btw-percentage in regel 1 moet tussen 0 en 100 liggen.",
         "Elke regel moet een btw-percentage tussen 0 en 100 hebben."},
        {"no number as VAT rate", Json::array({line(1, 100, kNaN)}),
         "Btw-percentage in regel 1 moet tussen 0 en 100 liggen.",
         "Elke regel moet een btw-percentage tussen 0 en 100 hebben."},
    };
    const Rows before = snapshot();
    for (const auto& c : cases) {
        for (const bool credit_notes : {false, true}) {
            for (const auto& call : line_calls(c.lines, credit_notes)) {
                SCOPED_TRACE(std::string(c.what) + ", " + call.command);
                const std::string& refusal =
                    credit_notes && !c.credit_note_refusal.empty() ? c.credit_note_refusal : c.refusal;
                EXPECT_EQ(error(call.command, call.payload), refusal);
            }
        }
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(AmountBoundsTest, SentTotalsAndHeaderAmountsBeyondTheBoundsAreRefused) {
    // Takes the record by value, so the fixture's invoice and expense stay as they are for the
    // next case.
    const auto with = [](Json record, const char* key, int64_t value) {
        record[key] = value;
        return record;
    };
    // Adds up correctly, 1 times 10000 with a total of 10000, so in the cases that use it the
    // header field must cause the refusal.
    const Json fine = Json::array({line(1, 10000, 21, 10000)});
    struct Case {
        const char* command;
        Json payload;
        std::string refusal;
    };
    // The line cases show that the sent total counts. In update_invoice_lines, quantity times
    // price would add up to kBound - 1, within the range, but the sent totals add up to 2 *
    // kBound. The expense line is 1 times 1 with a total one cent below the lower bound. The
    // header cases change a single amount.
    const std::vector<Case> cases = {
        {"create_invoice_with_lines",
         {{"request", {{"invoice", invoice_json()}, {"lines", Json::array({line(1, 100, 21, 100), line(1, 100, 21, kHuge)})}}}},
         beyond("Totaal in regel 2")},
        {"update_invoice_lines",
         {{"invoiceId", invoice_id},
          {"lines", Json::array({line(1, kBound, 0, kBound), line(-1, 1, 0, kBound)})}},
         beyond("Subtotaal")},
        {"update_expense_lines", {{"expenseId", expense.at("id")}, {"lines", Json::array({line(1, 1, 0, -kBound - 1)})}},
         beyond("Totaal in regel 1")},
        {"create_invoice_with_lines",
         {{"request", {{"invoice", with(invoice_json(), "total", kBound + 1)}, {"lines", fine}}}}, beyond("Totaal")},
        {"create_invoice_with_lines",
         {{"request", {{"invoice", with(invoice_json(), "subtotal", -kHuge)}, {"lines", fine}}}},
         beyond("Subtotaal")},
        {"update_invoice", {{"invoice", with(invoice, "vat_total", kHuge)}}, beyond("Btw-bedrag")},
        {"create_expense_with_lines",
         {{"request", {{"expense", with(expense_json(), "amount", kBound + 1)}, {"lines", fine}}}}, beyond("Bedrag")},
        {"update_expense", {{"expense", with(expense, "vat_amount", -kBound - 1)}}, beyond("Btw-bedrag")},
    };
    const Rows before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + (" " + c.payload.dump()));
        EXPECT_EQ(error(c.command, c.payload), c.refusal);
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(AmountBoundsTest, FiguresUpToTheBoundsAndDiscountLinesAreStoredExactly) {
    // Beyond what a double holds after 2^53 the bounds never reach.
    const int64_t odd = kBound - 1;
    // The sent totals are all 0, so the stored ones are worked out by the command: 1 * odd, then
    // -1 * 2500 = -2500, then 0.5 * 3 = 1.5, stored as 2. Only the second line carries VAT, 100 %
    // of -2500.
    const OJson quote = ok("create_offerte_with_lines",
                           {{"request",
                             {{"offerte", offerte_input()},
                              {"lines", Json::array({line(1, odd, 0), line(-1, 2500, 100), line(0.5, 3, 0)})}}}});
    EXPECT_EQ(quote.at("subtotal").get<int64_t>(), odd - 2500 + 2);
    EXPECT_EQ(quote.at("vat_total").get<int64_t>(), -2500);
    EXPECT_EQ(rows("SELECT total FROM offerte_lines WHERE offerte_id = '" + text(quote, "id") + "' ORDER BY rowid"),
              (Rows{{std::to_string(odd)}, {"-2500"}, {"2"}}));

    Json at_bounds = invoice_json();
    at_bounds["subtotal"] = kBound;
    at_bounds["vat_total"] = 0;
    at_bounds["total"] = kBound;
    // The line totals are kBound, -kBound and kBound. In this order the running sum goes kBound,
    // 0, kBound and never leaves the range, and it ends at the header's subtotal.
    const OJson inv = ok("create_invoice_with_lines",
                         {{"request",
                           {{"invoice", at_bounds},
                            {"lines", Json::array({line(2, kBound / 2, 0, kBound), line(-1, kBound, 0, -kBound),
                                                   line(1, kBound, 0, kBound)})}}}});
    EXPECT_EQ(rows("SELECT total FROM invoices WHERE id = '" + text(inv, "id") + "'"),
              (Rows{{std::to_string(kBound)}}));

    Json expense_at_bounds = expense_json();
    expense_at_bounds["amount"] = -kBound;
    expense_at_bounds["vat_amount"] = kBound;
    ok("create_expense_with_lines",
       {{"request", {{"expense", expense_at_bounds}, {"lines", Json::array({line(1, -kBound, 0, -kBound)})}}}});
    // Finds the new record alone, as the expense from SetUp has a positive amount.
    EXPECT_EQ(rows("SELECT amount, vat_amount FROM expenses WHERE amount < 0"),
              (Rows{{std::to_string(-kBound), std::to_string(kBound)}}));
}

TEST_F(AmountBoundsTest, DatesBefore1900AreRefusedByEveryCommandThatStoresADate) {
    const auto with = [](Json record, const char* key, const std::string& value) {
        record[key] = value;
        return record;
    };
    const Json lines = Json::array({line(1, 100, 21, 100)});
    const std::string accepted = text(
        ok("create_offerte_with_lines", {{"request", {{"offerte", offerte_input()}, {"lines", lines}}}}), "id");
    // Must come before the snapshot below, or this change would show up as a difference.
    exec("UPDATE offertes SET status = 'geaccepteerd' WHERE id = '" + accepted + "'");
    // The payload is a function of the date, so one entry serves all four dates. The label is the
    // field name that the refusal must start with.
    struct Call {
        const char* command;
        const char* label;
        std::function<Json(const std::string&)> payload;
    };
    // Thirteen entries, tried with four dates each. A command with two date fields has an entry
    // for each, which replaces that field and leaves the other valid. The lambdas hold references
    // to `with`, `lines` and `accepted`, so those must live until the loop is done.
    const std::vector<Call> calls = {
        {"create_invoice_with_lines", "Factuurdatum",
         [&](const std::string& d) {
             return Json{{"request", {{"invoice", with(invoice_json(), "invoice_date", d)}, {"lines", lines}}}};
         }},
        {"create_invoice_with_lines", "Vervaldatum",
         [&](const std::string& d) {
             return Json{{"request", {{"invoice", with(invoice_json(), "due_date", d)}, {"lines", lines}}}};
         }},
        {"update_invoice", "Factuurdatum",
         [&](const std::string& d) { return Json{{"invoice", with(invoice, "invoice_date", d)}}; }},
        {"update_invoice", "Vervaldatum",
         [&](const std::string& d) { return Json{{"invoice", with(invoice, "due_date", d)}}; }},
        {"create_credit_note_with_lines", "Creditnotadatum",
         [&](const std::string& d) {
             return Json{{"request", {{"original_invoice_id", invoice_id}, {"credit_note_date", d}, {"lines", lines}}}};
         }},
        {"update_credit_note", "Creditnotadatum",
         [&](const std::string& d) { return Json{{"request", {{"id", credit_note_id}, {"credit_note_date", d}}}}; }},
        {"create_offerte_with_lines", "Offertedatum",
         [&](const std::string& d) {
             return Json{{"request", {{"offerte", with(offerte_input(), "offerte_date", d)}, {"lines", lines}}}};
         }},
        {"create_offerte_with_lines", "Geldig tot",
         [&](const std::string& d) {
             return Json{{"request", {{"offerte", with(offerte_input(), "valid_until", d)}, {"lines", lines}}}};
         }},
        {"update_offerte", "Offertedatum",
         [&](const std::string& d) {
             return Json{{"request", {{"offerte", with(offerte, "offerte_date", d)}, {"lines", lines}}}};
         }},
        {"update_offerte", "Geldig tot",
         [&](const std::string& d) {
             return Json{{"request", {{"offerte", with(offerte, "valid_until", d)}, {"lines", lines}}}};
         }},
        {"convert_offerte_to_invoice", "Vervaldatum",
         [&](const std::string& d) { return Json{{"offerteId", accepted}, {"dueDate", d}}; }},
        {"create_expense_with_lines", "Datum",
         [&](const std::string& d) {
             return Json{{"request", {{"expense", with(expense_json(), "date", d)}, {"lines", lines}}}};
         }},
        {"update_expense", "Datum", [&](const std::string& d) { return Json{{"expense", with(expense, "date", d)}}; }},
    };
    // "0026-12-15" is what a date field keeps of "15-12-26".
    const Rows before = snapshot();
    // All four are real days in the right form, so the year alone is wrong; 1899-12-31 is the day
    // just before the first one accepted.
    for (const std::string date : {"0026-12-15", "1899-12-31", "0001-01-01", "0099-02-28"}) {
        for (const auto& call : calls) {
            SCOPED_TRACE(std::string(call.command) + " " + call.label + " " + date);
            EXPECT_EQ(error(call.command, call.payload(date)),
                      std::string(call.label) + " is geen geldige datum (verwacht JJJJ-MM-DD): \"" + date + "\".");
        }
    }
    EXPECT_EQ(snapshot(), before);

    // The first and the last day a field can hold are stored as sent.
    const OJson first = create_invoice(invoice_json("1900-01-01", "9999-12-31"));
    EXPECT_EQ(rows("SELECT invoice_date, due_date FROM invoices WHERE id = '" + text(first, "id") + "'"),
              (Rows{{"1900-01-01", "9999-12-31"}}));
    // The same quote was refused four times above and still converts, so a refusal leaves it
    // usable. The due date lies before the quote's own date of 2025-06-01, which is no ground for
    // refusal.
    const OJson converted = ok("convert_offerte_to_invoice", {{"offerteId", accepted}, {"dueDate", "1900-01-01"}});
    EXPECT_EQ(text(converted, "due_date"), "1900-01-01");
}

TEST_F(AmountBoundsTest, AQuoteStoredBeyondTheBoundsIsNotConverted) {
    const std::string id = offerte.at("id").get<std::string>();
    // The commands refuse such a price, so it is written to the table directly. The conversion has
    // to check the prices it reads from storage too.
    exec("UPDATE offertes SET status = 'geaccepteerd' WHERE id = '" + id + "';"
         "UPDATE offerte_lines SET unit_price = " + std::to_string(kHuge) + " WHERE offerte_id = '" + id + "'");
    const Rows before = snapshot();
    EXPECT_EQ(error("convert_offerte_to_invoice", {{"offerteId", id}}), beyond("Prijs in regel 1"));
    EXPECT_EQ(snapshot(), before);
}

// The page refuses an amount beyond the bounds before it sends it (ui/src/lib/lines.ts), so its bound
// must be the one the commands keep, wherever under src/commands that is defined.
TEST(AmountBounds, ThePageKeepsTheBoundOfTheCommands) {
    const std::filesystem::path source = LEDGRIN_SOURCE_DIR;
    std::vector<std::string> native;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source / "src/commands")) {
        const auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        for (auto& digits : bounds_in(testing_support::read_text(entry.path()), "kMaxCents")) native.push_back(digits);
    }
    const auto page = bounds_in(testing_support::read_text(source / "ui/src/lib/lines.ts"), "MAX_AMOUNT_CENTS");
    // ASSERT ends the test here, because page[0] and native[0] below need a match in each list.
    ASSERT_EQ(native.size(), 1u) << "one definition of kMaxCents under src/commands";
    ASSERT_EQ(page.size(), 1u) << "one MAX_AMOUNT_CENTS in ui/src/lib/lines.ts";
    // Compares the digits as text. kBound in this file takes no part, so a new bound needs a
    // change there too.
    EXPECT_EQ(page[0], native[0]);
}

}  // namespace
