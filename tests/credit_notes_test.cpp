/*
 * Drives the credit-note commands by name with JSON payloads against a test database, then checks
 * the replies, the exact Dutch refusals and the stored rows. Each fixture test starts from one
 * sent invoice, whose total is also the most that can be credited. Notes made along the way use up
 * both that room and a number, so the order of calls within a test matters. A controllable clock
 * decides the year in a number and the time stamps. Several tests install a trigger that fails on
 * a chosen line, to show that a half-finished write is undone as a whole.
 */
#include <gtest/gtest.h>

#include <limits>
#include <tuple>

#include "commands/credit_notes/credit_notes.h"
#include "support/document_fixture.h"

namespace {

using testing_support::call;
using testing_support::DocumentTest;
using testing_support::kBusiness;
using testing_support::kCompanyId;
using testing_support::kContact;
using testing_support::utc;
using types::Json;
using types::OJson;
using testing_support::Rows;

// Turns a JSON null into the word "null" so that it can be compared as text. A missing key throws,
// because at() is used.
std::string text(const OJson& j, const char* key) { return j.at(key).is_null() ? "null" : j.at(key).get<std::string>(); }

struct CreditNoteTest : DocumentTest {
    std::string invoice;  // INV-2025-0001 of 10000 cents, dated 1 June 2025

    // The base set-up has to run first, since the invoice is added to what it prepares. The
    // contact is linked afterwards with SQL, and creation later copies it to the note.
    void SetUp() override {
        DocumentTest::SetUp();
        invoice = add_invoice("INV-2025-0001", "sent", "2025-06-01", "2025-07-01", 10000);
        exec("UPDATE invoices SET contact_id = 'contact-1' WHERE id = '" + invoice + "'");
    }

    // Builds the object form of the payload. The default date lies after the invoice date of 1
    // June, so tests about other rules don't trip over the date check.
    Json request(const std::string& invoice_id, Json lines, const std::string& date = "2025-06-10") {
        return {{"request", {{"original_invoice_id", invoice_id}, {"credit_note_date", date}, {"lines", lines}}}};
    }

    // Really creates a note: each call uses up a number and 100 cents of the invoice's remaining
    // credit.
    std::string number_of_next(const std::string& invoice_id) {
        return text(credit(invoice_id, 100), "credit_note_number");
    }
};

// Makes every insert of a credit-note line described "weigeren" fail.
constexpr const char* kRefuseLine =
    "CREATE TRIGGER refuse_line BEFORE INSERT ON credit_note_lines WHEN NEW.description = 'weigeren' "
    "BEGIN SELECT RAISE(ABORT, 'regel geweigerd'); END;";

}  // namespace

TEST_F(CreditNoteTest, NumbersCountPerCompanyAndLocalYearAndNeverComeBack) {
    EXPECT_EQ(number_of_next(invoice), "CN-2025-0001");
    const OJson second = credit(invoice, 100);
    EXPECT_EQ(text(second, "credit_note_number"), "CN-2025-0002");

    // Another company's invoice has a counter of its own. (Numbers are unique
    // over the whole table, so it is shown in a year the first company has
    // no credit notes in.)
    const std::string other = add_invoice("INV-2024-0001", "sent", "2024-06-01", "2024-07-01", 10000,
                                          testing_support::kOtherCompany);
    // The year in the number follows the clock, not the date on the credit note.
    clock.set(utc("2024-06-15T10:00:00Z"));
    EXPECT_EQ(number_of_next(other), "CN-2024-0001");
    clock.set(utc("2025-06-15T10:00:00Z"));
    EXPECT_EQ(rows("SELECT company_id, year, last_number FROM credit_note_sequences ORDER BY year"),
              (Rows{{testing_support::kOtherCompany, "2024", "1"}, {kCompanyId, "2025", "2"}}));

    // With 0002 deleted the next number is still 0003, so the counter remembers the last number
    // given out and isn't worked out from the notes that remain.
    ok("delete_credit_note", {{"id", text(second, "id")}});
    EXPECT_EQ(number_of_next(invoice), "CN-2025-0003");

    // 23:30 local on 31 December is still 2025; 00:30 local on 1 January
    // starts 2026, while created_at stays UTC.
    clock.set(utc("2025-12-31T22:30:00Z"));
    EXPECT_EQ(number_of_next(invoice), "CN-2025-0004");
    clock.set(utc("2025-12-31T23:30:00Z"));
    const OJson new_year = credit(invoice, 100);
    EXPECT_EQ(text(new_year, "credit_note_number"), "CN-2026-0001");
    EXPECT_EQ(text(new_year, "created_at"), "2025-12-31T23:30:00+00:00");

    // Four digits are a minimum width: 9999 is followed by a fifth digit, not by a wrap or an
    // error.
    exec("UPDATE credit_note_sequences SET last_number = 9999 WHERE year = 2026");
    EXPECT_EQ(number_of_next(invoice), "CN-2026-10000");
}

TEST_F(CreditNoteTest, CreationTakesTheInvoicePartiesAndComputesEveryAmount) {
    // Totals sent by the caller are ignored. 1.5 x 333 = 499.5 rounds to 500, so the subtotal is
    // 500 + 250 + 250 = 1000. VAT is rounded per line: 21 % of 250 is 52.5, which becomes 53,
    // twice 106. Rounding once over the summed 500 would have given 105.
    const Json lines = Json::array({
        {{"description", "  Anderhalf  "}, {"quantity", 1.5}, {"unit_price", 333}, {"vat_rate", 0}, {"total", 1}},
        {{"id", "ignored"}, {"description", "Kwart"}, {"quantity", 1}, {"unit_price", 250}, {"vat_rate", 21},
         {"total", 999}, {"created_at", "ignored"}},
        {{"description", "Kwart"}, {"quantity", 1}, {"unit_price", 250}, {"vat_rate", 21}, {"total", 0}},
    });
    Json req = request(invoice, lines);
    req["request"]["notes"] = nullptr;
    const OJson created = ok("create_credit_note_with_lines", req);
    const std::string id = text(created, "id");
    EXPECT_EQ(id.size(), 36u);
    // Comparing the dumped text pins the order of the keys as well as their values.
    EXPECT_EQ(types::dump(created),
              "{\"id\":\"" + id + "\",\"company_id\":\"" + kCompanyId + "\",\"business_id\":\"" + kBusiness +
                  "\",\"contact_id\":\"" + kContact + "\",\"original_invoice_id\":\"" + invoice +
                  "\",\"credit_note_number\":\"CN-2025-0001\",\"credit_note_date\":\"2025-06-10\","
                  "\"status\":\"draft\",\"subtotal\":1000,\"vat_total\":106,\"total\":1106,\"sent_at\":null,"
                  "\"notes\":null,\"created_at\":\"2025-06-15T10:00:00+00:00\"}");
    // The list must return the same object that creation returned, field for field.
    EXPECT_EQ(ok("get_credit_notes"), OJson::array({created}));

    const OJson read = ok("get_credit_note_lines", {{"creditNoteId", id}});
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(text(read[0], "description"), "  Anderhalf  ");  // stored untrimmed
    EXPECT_EQ(read[0].at("total").get<int64_t>(), 500);
    EXPECT_EQ(read[1].at("total").get<int64_t>(), 250);
    // The id and created_at sent with the line were dropped and replaced by generated ones.
    EXPECT_NE(text(read[1], "id"), "ignored");
    EXPECT_EQ(text(read[1], "created_at"), "2025-06-15T10:00:00+00:00");
    for (const auto& line : read) EXPECT_EQ(text(line, "credit_note_id"), id);

    // The array form, with notes, is the same call.
    const OJson second = ok("create_credit_note_with_lines",
                            {{"request", Json::array({invoice, "2025-06-11", "Retour", Json::array({lines[2]})})}});
    EXPECT_EQ(text(second, "notes"), "Retour");
    // One line of 250 plus 53 VAT. The array's order is invoice, date, notes, lines.
    EXPECT_EQ(second.at("total").get<int64_t>(), 303);
}

TEST_F(CreditNoteTest, LineValidationNamesTheFirstFaultAndStoresNothing) {
    const auto line = [](const char* description, double quantity, int64_t price, double vat) {
        return Json{{"description", description}, {"quantity", quantity}, {"unit_price", price}, {"vat_rate", vat},
                    {"total", 0}};
    };
    // This is 2^62, so two such prices add up to 2^63, one more than int64_t can hold. The bounds
    // check has to refuse the first price before any sum is made.
    const int64_t huge = std::numeric_limits<int64_t>::max() / 2 + 1;
    // An empty invoice_id stands for the fixture's own invoice, which isn't known yet when the
    // table is written as constants; the loop below fills it in.
    struct Case {
        const char* what;
        Json lines;
        std::string invoice_id;
        std::string refusal;
    };
    // Lines are checked one after another, each against all rules, before the invoice is looked
    // up. In "first faulty line decides" the second line's quantity wins although the third has a
    // blank description, a rule that comes earlier within a line. In "rounds to nothing" 0.001 x
    // 100 is 0.1 cent, which rounds to 0, and the message shows the description trimmed.
    const std::vector<Case> cases = {
        {"no lines", Json::array(), "", "Minimaal één regel is verplicht."},
        {"blank description", Json::array({line(" \t ", 1, 100, 21)}), "", "Elke regel moet een omschrijving hebben."},
        {"zero quantity", Json::array({line("Werk", 0, 100, 21)}), "", "Elke regel moet een aantal groter dan 0 hebben."},
        {"negative quantity", Json::array({line("Werk", -1, 100, 21)}), "",
         "Elke regel moet een aantal groter dan 0 hebben."},
        {"zero price", Json::array({line("Werk", 1, 0, 21)}), "", "Elke regel moet een prijs groter dan 0 hebben."},
        {"rounds to nothing", Json::array({line("  Klein  ", 0.001, 100, 21)}), "",
         "De regel \"Klein\" komt uit op € 0,00. Verhoog het aantal of de prijs."},
        {"negative VAT", Json::array({line("Werk", 1, 100, -1)}), "",
         "Elke regel moet een btw-percentage tussen 0 en 100 hebben."},
        {"VAT above 100", Json::array({line("Werk", 1, 100, 100.5)}), "",
         "Elke regel moet een btw-percentage tussen 0 en 100 hebben."},
        {"first faulty line decides", Json::array({line("Goed", 1, 100, 21), line("Werk", 0, 100, 21), line("", 1, 1, 21)}),
         "", "Elke regel moet een aantal groter dan 0 hebben."},
        {"line fault before unknown invoice", Json::array({line("Werk", 1, 0, 21)}), "missing",
         "Elke regel moet een prijs groter dan 0 hebben."},
        {"unknown invoice", Json::array({line("Werk", 1, 100, 21)}), "missing",
         "Oorspronkelijke factuur niet gevonden."},
        {"line total beyond the bounds", Json::array({line("Werk", 1e300, 100, 21)}), "",
         "Totaal in regel 1 valt buiten het bereik van € -1.000.000.000.000,00 tot € 1.000.000.000.000,00."},
        {"price beyond the bounds", Json::array({line("Een", 1, huge, 0), line("Twee", 1, huge, 0)}), "",
         "Prijs in regel 1 valt buiten het bereik van € -1.000.000.000.000,00 tot € 1.000.000.000.000,00."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(error("create_credit_note_with_lines", request(c.invoice_id.empty() ? invoice : c.invoice_id, c.lines)),
                  c.refusal);
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM credit_notes"), "0");
    // No counter row either, so refused requests haven't used up a number.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM credit_note_sequences"), "0");
    // VAT of exactly 0 and 100 are allowed.
    credit(invoice, 100);
    create_credit_note(invoice, Json::array({line_json("Alles btw", 1, 100, 100)}));
}

TEST_F(CreditNoteTest, DateMayNotLieBeforeTheInvoiceAndMustBeARealDate) {
    struct Case {
        const char* date;
        std::string refusal;  // empty: accepted
    };
    // The invoice's own date is the earliest accepted. 31 June has the right shape but doesn't
    // exist, and a date followed by a time is refused instead of being cut off.
    const std::vector<Case> cases = {
        {"2025-06-01", ""},
        {"2025-05-31", "De creditnotadatum (2025-05-31) ligt vóór de factuurdatum (2025-06-01). Een creditnota kan "
                       "niet eerder zijn dan de factuur die hij corrigeert."},
        {"2025-06-31", "Creditnotadatum is geen geldige datum (verwacht JJJJ-MM-DD): \"2025-06-31\"."},
        {"", "Creditnotadatum is geen geldige datum (verwacht JJJJ-MM-DD): \"\"."},
        {"2025-06-10 12:00", "Creditnotadatum is geen geldige datum (verwacht JJJJ-MM-DD): \"2025-06-10 12:00\"."},
    };
    const std::string note = text(credit(invoice, 100), "id");
    // Each date goes through both creation and update, which must agree on acceptance and on the
    // exact refusal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        const Json lines = Json::array({line_json("Werk", 1, 100, 0)});
        const Json update = {{"request", {{"id", note}, {"credit_note_date", c.date}}}};
        if (c.refusal.empty()) {
            ok("create_credit_note_with_lines", request(invoice, lines, c.date));
            ok("update_credit_note", update);
            EXPECT_EQ(scalar("SELECT credit_note_date FROM credit_notes WHERE id = '" + note + "'"), c.date);
        } else {
            EXPECT_EQ(error("create_credit_note_with_lines", request(invoice, lines, c.date)), c.refusal);
            EXPECT_EQ(error("update_credit_note", update), c.refusal);
        }
    }
    // One note made before the loop and one from the single accepted case.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM credit_notes"), "2");
    // The accepted date comes first in the table, so the refused updates after it must have left
    // it alone.
    EXPECT_EQ(scalar("SELECT credit_note_date FROM credit_notes WHERE id = '" + note + "'"), "2025-06-01");
}

TEST_F(CreditNoteTest, CreditLimitCountsDraftsAndSentNotesAndNamesTheAmounts) {
    ok("update_credit_note_status", {{"creditNoteId", text(credit(invoice, 3000), "id")}, {"status", "sent"}});
    credit(invoice, 3000);  // stays a draft
    // 3000 sent and 3000 in draft leave 4000 of the 10000, so 4001 is one cent too many.
    EXPECT_EQ(error("create_credit_note_with_lines", request(invoice, Json::array({line_json("Te veel", 1, 4001, 0)}))),
              "Je kunt niet meer crediteren dan het factuurbedrag van € 100,00. Al gecrediteerd (inclusief "
              "concepten): € 60,00. Nog te crediteren: € 40,00.");
    // VAT counts too: 3306 plus 21 % comes to exactly the 4000 that remain.
    create_credit_note(invoice, Json::array({line_json("Met btw", 1, 3306, 21)}));
    EXPECT_EQ(scalar("SELECT SUM(total) FROM credit_notes"), "10000");

    // More credited than the invoice total: nothing remains.
    exec("UPDATE invoices SET total = 5000 WHERE id = '" + invoice + "'");
    EXPECT_EQ(error("create_credit_note_with_lines", request(invoice, Json::array({line_json("Een cent", 1, 1, 0)}))),
              "Je kunt niet meer crediteren dan het factuurbedrag van € 50,00. Al gecrediteerd (inclusief "
              "concepten): € 100,00. Nog te crediteren: € 0,00.");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM credit_notes"), "3");
}

TEST_F(CreditNoteTest, RelinedNoteDoesNotCountAgainstItselfButEveryOtherNoteDoes) {
    const std::string note = text(credit(invoice, 5000), "id");
    // Returns the raw result so that the caller can check success as well as the error text.
    const auto reline = [&](int64_t cents) {
        return call(d, "update_credit_note_lines",
                    {{"creditNoteId", note}, {"lines", Json::array({line_json("Nieuw", 1, cents, 0)})}});
    };
    // The note already holds 5000. If that counted too, 15000 would be over the limit and this
    // would be refused.
    EXPECT_TRUE(reline(10000).ok());
    auto refused = reline(10001);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Je kunt niet meer crediteren dan het factuurbedrag van € 100,00. Al gecrediteerd "
                               "(inclusief concepten): € 0,00. Nog te crediteren: € 100,00.");
    EXPECT_EQ(scalar("SELECT total FROM credit_notes WHERE id = '" + note + "'"), "10000");

    // Shrinks the note first, since at 10000 it would leave no room for the other one.
    ASSERT_TRUE(reline(1000).ok());
    const std::string other = text(credit(invoice, 3000), "id");
    // The other note's 3000 counts the same in either status, which leaves 10000 - 3000 = 7000 for
    // this one; 7001 is refused.
    for (const char* status : {"draft", "sent"}) {
        SCOPED_TRACE(status);
        ok("update_credit_note_status", {{"creditNoteId", other}, {"status", status}});
        EXPECT_TRUE(reline(7000).ok());
        auto over = reline(7001);
        ASSERT_FALSE(over.ok());
        EXPECT_NE(over.error().find("Al gecrediteerd (inclusief concepten): € 30,00. Nog te crediteren: € 70,00."),
                  std::string::npos)
            << over.error();
    }
}

// The cents are padded to two digits and a minus sign comes after the euro sign. The smallest
// int64_t has no positive counterpart in that type, so simply negating it would overflow.
TEST(CreditNoteAmounts, EurosAreWrittenWithADecimalCommaAndNoThousandsSeparator) {
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {123456, "€ 1234,56"}, {5, "€ 0,05"},       {-150, "€ -1,50"},
        {0, "€ 0,00"},         {1000000000, "€ 10000000,00"},
        {std::numeric_limits<int64_t>::min(), "€ -92233720368547758,08"},
    };
    for (const auto& [cents, expected] : cases) EXPECT_EQ(commands::credit_notes::format_euro(cents), expected);
}

TEST_F(CreditNoteTest, ReplacingLinesGivesNewLinesInOrderAndTotalsOrKeepsTheOldOnes) {
    const std::string note = text(credit(invoice, 1000), "id");
    const Json lines = Json::array({line_json("Een", 2, 250, 21), line_json("Twee", 1, 100, 9)});
    ok("update_credit_note_lines", {{"creditNoteId", note}, {"lines", lines}});
    const OJson read = ok("get_credit_note_lines", {{"creditNoteId", note}});
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(text(read[0], "description"), "Een");
    EXPECT_EQ(read[0].at("total").get<int64_t>(), 500);
    EXPECT_EQ(text(read[1], "description"), "Twee");
    // 2 x 250 + 100 = 600. VAT is 105 (21 % of 500) plus 9 (9 % of 100), together 114.
    EXPECT_EQ(rows("SELECT subtotal, vat_total, total FROM credit_notes"), (Rows{{"600", "114", "714"}}));

    // The ids are part of the snapshot, so an equal result later means the same rows survived, not
    // copies with the same text. Ordering by rowid gives the order of insertion.
    const auto before = rows("SELECT id, description, total FROM credit_note_lines ORDER BY rowid");
    EXPECT_EQ(error("update_credit_note_lines", {{"creditNoteId", note}, {"lines", Json::array()}}),
              "Minimaal één regel is verplicht.");
    // The trigger fires on the second line, when "Drie" has already been inserted. Removing the
    // old lines and adding the first new one must both be undone.
    exec(kRefuseLine);
    EXPECT_EQ(error("update_credit_note_lines",
                    {{"creditNoteId", note}, {"lines", Json::array({line_json("Drie", 1, 100), line_json("weigeren", 1, 100)})}}),
              "regel geweigerd");
    EXPECT_EQ(rows("SELECT id, description, total FROM credit_note_lines ORDER BY rowid"), before);
    EXPECT_EQ(rows("SELECT subtotal, vat_total, total FROM credit_notes"), (Rows{{"600", "114", "714"}}));

    EXPECT_EQ(error("update_credit_note_lines", {{"creditNoteId", "missing"}, {"lines", lines}}),
              "Creditnota niet gevonden.");
    // Reading the lines of an unknown note gives an empty list, while replacing them is an error.
    EXPECT_EQ(ok("get_credit_note_lines", {{"creditNoteId", "missing"}}), OJson::array());
}

TEST_F(CreditNoteTest, AnEditWithItsLinesIsStoredWholeOrNotAtAll) {
    const std::string note = text(credit(invoice, 1000), "id");
    credit(invoice, 3000);  // leaves 7000 for this note
    // This snapshot and the one for the lines are read from the database on each call, so
    // comparing them before and after a refused edit shows any trace it left.
    const auto header = [&] {
        return rows("SELECT credit_note_date, notes, subtotal, vat_total, total FROM credit_notes WHERE id = '" +
                    note + "'");
    };
    const auto lines = [&] {
        return rows("SELECT id, description, total FROM credit_note_lines WHERE credit_note_id = '" + note +
                    "' ORDER BY rowid");
    };
    // Sends notes that differ from the stored ones, so a header write that wasn't undone would
    // show up.
    const auto edit = [&](const std::string& date, Json new_lines) {
        return Json{{"request", {{"id", note}, {"credit_note_date", date}, {"notes", "Nieuw"}}}, {"lines", new_lines}};
    };
    const auto header_before = header();
    const auto lines_before = lines();

    // The date and notes are written first; a line that fails after them takes them back too.
    exec(kRefuseLine);
    // The cases fail at different points: while inserting a line, on an empty list, at the credit
    // limit and on the date. Here 10000 - 3000 leaves 7000, so 7001 is refused.
    const std::tuple<std::string, Json, std::string> refused[] = {
        {"2025-06-12", Json::array({line_json("Drie", 1, 100), line_json("weigeren", 1, 100)}), "regel geweigerd"},
        {"2025-06-12", Json::array(), "Minimaal één regel is verplicht."},
        {"2025-06-12", Json::array({line_json("Te veel", 1, 7001, 0)}),
         "Je kunt niet meer crediteren dan het factuurbedrag van € 100,00. Al gecrediteerd (inclusief concepten): "
         "€ 30,00. Nog te crediteren: € 70,00."},
        {"2025-05-31", Json::array({line_json("Drie", 1, 100)}),
         "De creditnotadatum (2025-05-31) ligt vóór de factuurdatum (2025-06-01). Een creditnota kan niet eerder "
         "zijn dan de factuur die hij corrigeert."},
    };
    for (const auto& [date, new_lines, refusal] : refused) {
        SCOPED_TRACE(refusal);
        EXPECT_EQ(error("update_credit_note", edit(date, new_lines)), refusal);
        EXPECT_EQ(header(), header_before);
        EXPECT_EQ(lines(), lines_before);
    }

    ok("update_credit_note",
       edit("2025-06-12", Json::array({line_json("Een", 2, 250, 21), line_json("Twee", 1, 100, 9)})));
    // Date, notes, lines and amounts change together; 600 + 114 = 714.
    EXPECT_EQ(header(), (Rows{{"2025-06-12", "Nieuw", "600", "114", "714"}}));
    const OJson read = ok("get_credit_note_lines", {{"creditNoteId", note}});
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(text(read[0], "description"), "Een");
    EXPECT_EQ(read[0].at("total").get<int64_t>(), 500);
    EXPECT_EQ(text(read[1], "description"), "Twee");

    // Without lines (or with null) the lines and amounts stay as they are.
    const auto kept = lines();
    ok("update_credit_note", {{"request", {{"id", note}, {"credit_note_date", "2025-06-13"}, {"notes", "Kop"}}}});
    ok("update_credit_note",
       {{"request", {{"id", note}, {"credit_note_date", "2025-06-13"}, {"notes", "Kop"}}}, {"lines", nullptr}});
    // Only the date and notes moved; the three amounts are those of the earlier edit.
    EXPECT_EQ(header(), (Rows{{"2025-06-13", "Kop", "600", "114", "714"}}));
    EXPECT_EQ(lines(), kept);

    // A sent note refuses the edit before it looks at the lines.
    ok("update_credit_note_status", {{"creditNoteId", note}, {"status", "sent"}});
    // The empty list would give the message about a missing line if the lines were checked before
    // the status.
    EXPECT_EQ(error("update_credit_note", edit("2025-06-12", Json::array())),
              "Een verzonden creditnota kan niet meer worden bewerkt.");
    EXPECT_EQ(lines(), kept);
}

TEST_F(CreditNoteTest, FailedCreationLeavesNoNoteNoLinesAndNoUsedNumber) {
    exec(kRefuseLine);
    EXPECT_EQ(error("create_credit_note_with_lines",
                    request(invoice, Json::array({line_json("Een", 1, 100), line_json("weigeren", 1, 100)}))),
              "regel geweigerd");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM credit_notes"), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM credit_note_lines"), "0");
    // The counter was rolled back with the note, so the failed attempt leaves no gap. The trigger
    // is still in place but only refuses lines described "weigeren".
    EXPECT_EQ(number_of_next(invoice), "CN-2025-0001");
}

TEST_F(CreditNoteTest, SentNotesAreFrozenUntilReopenedAndKeepTheirFirstStamp) {
    const std::string note = text(credit(invoice, 1000), "id");
    ok("update_credit_note", {{"request", {{"id", note}, {"credit_note_date", "2025-06-12"}, {"notes", "Eerst"}}}});
    EXPECT_EQ(rows("SELECT credit_note_date, notes FROM credit_notes"), (Rows{{"2025-06-12", "Eerst"}}));
    // Absent notes clear the stored ones; the array form is the same call.
    ok("update_credit_note", {{"request", {{"id", note}, {"credit_note_date", "2025-06-13"}}}});
    EXPECT_EQ(rows("SELECT credit_note_date, notes FROM credit_notes"), (Rows{{"2025-06-13", "NULL"}}));
    // The array's order is id, date, notes.
    ok("update_credit_note", {{"request", Json::array({note, "2025-06-12", "Weer"})}});
    EXPECT_EQ(rows("SELECT credit_note_date, notes FROM credit_notes"), (Rows{{"2025-06-12", "Weer"}}));

    ok("update_credit_note_status", {{"creditNoteId", note}, {"status", "sent"}});
    clock.set(utc("2025-06-20T09:00:00Z"));
    // Sending again five days later succeeds but must not move sent_at, which is checked after the
    // note is reopened below.
    ok("update_credit_note_status", {{"creditNoteId", note}, {"status", "sent"}});
    EXPECT_EQ(error("update_credit_note", {{"request", {{"id", note}, {"credit_note_date", "2025-06-14"}}}}),
              "Een verzonden creditnota kan niet meer worden bewerkt.");
    // Refused before the lines are looked at.
    EXPECT_EQ(error("update_credit_note_lines", {{"creditNoteId", note}, {"lines", Json::array()}}),
              "De regels van een verzonden creditnota kunnen niet meer worden bewerkt.");
    EXPECT_EQ(error("delete_credit_note", {{"id", note}}), "Alleen concept-creditnota's kunnen worden verwijderd.");
    // An unknown status is stopped by the table's CHECK constraint, and the database's own message
    // reaches the caller.
    EXPECT_NE(error("update_credit_note_status", {{"creditNoteId", note}, {"status", "paid"}}).find("CHECK constraint failed"),
              std::string::npos);
    EXPECT_EQ(error("update_credit_note_status", {{"creditNoteId", "missing"}, {"status", "sent"}}),
              "Deze creditnota bestaat niet meer.");

    ok("update_credit_note_status", {{"creditNoteId", note}, {"status", "draft"}});
    // Back in draft, the note still carries the time of the first sending: 15 June, not 20 June.
    EXPECT_EQ(rows("SELECT status, sent_at FROM credit_notes"), (Rows{{"draft", "2025-06-15T10:00:00+00:00"}}));
    // Reopening lifts the freeze: the lines can be replaced and the note deleted, and its lines go
    // with it.
    ok("update_credit_note_lines", {{"creditNoteId", note}, {"lines", Json::array({line_json("Weer", 1, 200, 0)})}});
    ok("delete_credit_note", {{"id", note}});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM credit_notes"), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM credit_note_lines"), "0");

    for (const char* cmd : {"update_credit_note", "delete_credit_note"}) {
        SCOPED_TRACE(cmd);
        // Deletion takes the id at the top level, an update takes it inside "request".
        const Json payload = std::string(cmd) == "delete_credit_note"
                                 ? Json{{"id", "missing"}}
                                 : Json{{"request", {{"id", "missing"}, {"credit_note_date", "2025-06-14"}}}};
        EXPECT_EQ(error(cmd, payload), "Creditnota niet gevonden.");
    }
}

// The notes are created with dates 10, 20 and 5 June, and the one dated 20 June gets the oldest
// created_at. The expected order therefore matches neither the order of insertion nor that of
// creation time.
TEST_F(CreditNoteTest, ListHoldsEveryCompanyNewestDateFirst) {
    const std::string other = add_invoice("INV-2025-0002", "sent", "2025-05-01", "2025-06-01", 10000,
                                          testing_support::kOtherCompany);
    credit(invoice, 100, "2025-06-10");
    // A 2024 clock gives this note a 2024 number, which can't clash with the first company's
    // number in 2025.
    clock.set(utc("2024-12-15T10:00:00Z"));  // numbers are unique over all companies
    credit(other, 100, "2025-06-20");
    clock.set(utc("2025-06-15T10:00:00Z"));
    credit(invoice, 100, "2025-06-05");
    std::vector<std::string> seen;
    for (const auto& cn : ok("get_credit_notes"))
        seen.push_back(text(cn, "credit_note_date") + " " + text(cn, "company_id") + " " + text(cn, "contact_id"));
    // The other company's note has a null contact because SetUp links one to the first invoice
    // only.
    EXPECT_EQ(seen, (std::vector<std::string>{"2025-06-20 company-2 null", std::string("2025-06-10 ") + kCompanyId +
                                                  " contact-1",
                                              std::string("2025-06-05 ") + kCompanyId + " contact-1"}));
}
