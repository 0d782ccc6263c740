/*
 * Sends invoice commands to the dispatcher over a test database and checks both the JSON answers
 * and the rows left behind. The fixture's helpers do the traffic: some seed rows, others send a
 * command and expect success or a given refusal, and SQL reads show what was really stored. The
 * fixture's clock is shared state that decides the number's year, the time stamps and which
 * invoices count as overdue, so a test sets it before the call that depends on it. Two tests call
 * the numbering and payment term functions directly, without a command.
 */
#include <gtest/gtest.h>

#include "commands/invoices/invoice_numbering.h"
#include "support/document_fixture.h"
#include "types/records.h"

namespace {

using testing_support::call;
using testing_support::DocumentTest;
using testing_support::kBusiness;
using testing_support::kCompanyId;
using testing_support::Rows;
using testing_support::utc;
using types::Json;
using types::OJson;

using InvoiceTest = DocumentTest;

// A JSON null comes back as the word "null", so nullable fields can be compared like any other
// text. A missing key throws from at() and fails the test, which keeps "absent" apart from "null".
std::string text(const OJson& j, const char* key) { return j.at(key).is_null() ? "null" : j.at(key).get<std::string>(); }

// Makes every insert of a line described "weigeren" fail, as a full disk or a
// broken row would, to see what a failure part-way leaves behind.
constexpr const char* kRefuseLine =
    "CREATE TRIGGER refuse_line BEFORE INSERT ON invoice_lines WHEN NEW.description = 'weigeren' "
    "BEGIN SELECT RAISE(ABORT, 'regel geweigerd'); END;";

}  // namespace

// The stored numbers and the clock are the only inputs that vary. The year comes from local time,
// an hour ahead of UTC in winter: 23:30Z on 31 December 2025 is already 00:30 in 2026, so
// numbering restarts at INV-2026-0001, while an hour earlier it still continues 2025.
TEST_F(InvoiceTest, NumberFollowsTheHighestOfTheLocalYear) {
    struct Case {
        const char* what;
        std::vector<std::string> existing;
        const char* now;
        std::string expected;
    };
    // The near misses each break the prefix in one place: no second dash, a dot instead of that
    // dash, or a letter in front. Counting one of them would push the answer far beyond
    // INV-2025-0003. A suffix is tolerated, so "0012-A" reads as 12 and gives 0013. Four digits is
    // a minimum width, not a limit, so 9999 is followed by 10000.
    const std::vector<Case> cases = {
        {"first of a year; earlier years don't count", {"INV-2024-0042"}, "2025-06-15T10:00:00Z", "INV-2025-0001"},
        {"one above the highest", {"INV-2025-0009", "INV-2025-0010"}, "2025-06-15T10:00:00Z", "INV-2025-0011"},
        {"a gap below the highest stays", {"INV-2025-0001", "INV-2025-0005"}, "2025-06-15T10:00:00Z", "INV-2025-0006"},
        {"lower-case prefix counts", {"inv-2025-0020"}, "2025-06-15T10:00:00Z", "INV-2025-0021"},
        {"mixed-case prefix counts", {"INV-2025-0003", "Inv-2025-0030"}, "2025-06-15T10:00:00Z", "INV-2025-0031"},
        {"other numbers sharing the digits don't", {"INV-20259999", "INV-2025.9999", "XINV-2025-9999", "INV-2025-0002"},
         "2025-06-15T10:00:00Z", "INV-2025-0003"},
        {"leading digits of the rest count", {"INV-2025-0012-A"}, "2025-06-15T10:00:00Z", "INV-2025-0013"},
        {"beyond 9999 a fifth digit", {"INV-2025-9999"}, "2025-06-15T10:00:00Z", "INV-2025-10000"},
        {"00:30 local on 1 January is the new year", {"INV-2025-0007"}, "2025-12-31T23:30:00Z", "INV-2026-0001"},
        {"23:30 local on 31 December is still the old year", {"INV-2025-0007"}, "2025-12-31T22:30:00Z",
         "INV-2025-0008"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The invoice created by the previous case would otherwise count towards this one's
        // highest number.
        exec("DELETE FROM invoices");
        for (const auto& number : c.existing) add_invoice(number);
        // The year is read when the invoice is created, so the clock has to be set first. It also
        // keeps its value between cases, so each case sets its own.
        clock.set(utc(c.now));
        EXPECT_EQ(text(create_invoice(), "invoice_number"), c.expected);
    }
}

// The next number is the highest stored one plus one, with no separate counter. After 0001 to
// 0003, deleting 0003 leaves 2 as the highest and 0003 is issued again. Deleting 0001 then leaves
// 0002 and 0003, so the next is 0004 and the gap stays.
TEST_F(InvoiceTest, NumberOfADeletedHighestDraftIsGivenAgainButGapsAreNotFilled) {
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(text(create_invoice(), "id"));
    ok("delete_invoice", {{"id", ids[2]}});
    EXPECT_EQ(text(create_invoice(), "invoice_number"), "INV-2025-0003");
    ok("delete_invoice", {{"id", ids[0]}});
    EXPECT_EQ(text(create_invoice(), "invoice_number"), "INV-2025-0004");
}

// A bare in-memory database has no tables, so the query itself fails. Reading that failure as "no
// invoices yet" would answer 0001, a number that may already be in use; the database's error has
// to reach the caller instead.
TEST(InvoiceNumberingQuery, FailureIsPassedOnNotTurnedIntoSequenceOne) {
    auto conn = db::Connection::open_memory();
    ASSERT_TRUE(conn.ok());
    auto number = commands::invoices::next_invoice_number(*conn);
    ASSERT_FALSE(number.ok());
    EXPECT_EQ(number.error(), "no such table: invoices");
}

// Header fields sent by the caller are not all treated alike: the id is replaced by a new one,
// sent_at is dropped, and paid_at and the notes are stored as given.
TEST_F(InvoiceTest, CreateStoresHeaderAsSentWithNewIdNumberAndTimeAndLinesInOrder) {
    Json invoice = invoice_json();
    invoice["id"] = "chosen-by-page";
    invoice["sent_at"] = "2025-01-01T00:00:00+00:00";
    invoice["paid_at"] = "2025-06-02T08:00:00+00:00";
    invoice["notes"] = "Bedankt";
    // The arguments after the description are quantity, unit price and VAT rate. 1.5 times 333 is
    // 499.5, so the second line shows whether a line total is stored as sent: recalculating and
    // rounding up would give 500 instead of the 499 checked below.
    const Json lines = Json::array({line_json("Eerste", 2, 5000), line_json("Tweede", 1.5, 333, 9),
                                    line_json("Derde", 1, 100, 0)});
    // All three lines get the same timestamp from the fixed clock: order must
    // still be the order sent.
    const OJson created = create_invoice(invoice, lines);

    const std::string id = text(created, "id");
    EXPECT_EQ(id.size(), 36u);
    EXPECT_NE(id, "chosen-by-page");
    // Collecting the keys in iteration order pins the order of the fields as well as their names.
    // A field added to the invoice answer has to be added here, in its place.
    std::vector<std::string> keys;
    for (auto it = created.begin(); it != created.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "company_id", "business_id", "contact_id", "invoice_number",
                                              "invoice_date", "due_date", "status", "subtotal", "vat_total", "total",
                                              "paid_at", "sent_at", "notes", "created_at"}));
    EXPECT_EQ(text(created, "invoice_number"), "INV-2025-0001");
    EXPECT_EQ(text(created, "sent_at"), "null");
    EXPECT_EQ(text(created, "paid_at"), "2025-06-02T08:00:00+00:00");
    EXPECT_EQ(text(created, "created_at"), "2025-06-15T10:00:00+00:00");
    // The lines come to 2 x 5000 + 499 + 100 = 10599 before VAT, which does not lead to 12100. The
    // header total is therefore what was sent, not a sum over the lines.
    EXPECT_EQ(created.at("total").get<int64_t>(), 12100);

    const OJson listed = ok("get_invoices");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], created);

    const OJson read = ok("get_invoice_lines", {{"invoiceId", id}});
    ASSERT_EQ(read.size(), 3u);
    const std::vector<std::string> expected = {"Eerste", "Tweede", "Derde"};
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(text(read[i], "description"), expected[i]);
        EXPECT_EQ(text(read[i], "invoice_id"), id);
        EXPECT_EQ(text(read[i], "id").size(), 36u);
        EXPECT_EQ(text(read[i], "created_at"), "2025-06-15T10:00:00+00:00");
    }
    EXPECT_EQ(read[1].at("quantity").get<double>(), 1.5);
    EXPECT_EQ(read[1].at("total").get<int64_t>(), 499);  // as the editor sent it
    EXPECT_EQ(read[1].at("vat_rate").get<double>(), 9);

    // The array form of the request is the same call.
    const OJson second = ok("create_invoice_with_lines", {{"request", Json::array({invoice_json(), Json::array()})}});
    EXPECT_EQ(text(second, "invoice_number"), "INV-2025-0002");
    EXPECT_EQ(ok("get_invoice_lines", {{"invoiceId", text(second, "id")}}).size(), 0u);
}

// Covers a failure at two depths. With the trigger, the header and the line "Een" are already
// written when the second line is refused, so both must be rolled back. With the unknown relation,
// the foreign key refuses the invoice.
TEST_F(InvoiceTest, FailedCreateLeavesNoInvoiceNoLinesAndNoUsedNumber) {
    exec(kRefuseLine);
    const Json lines = Json::array({line_json("Een"), line_json("weigeren")});
    EXPECT_EQ(error("create_invoice_with_lines", {{"request", {{"invoice", invoice_json()}, {"lines", lines}}}}),
              "regel geweigerd");
    Json unknown_relation = invoice_json();
    unknown_relation["business_id"] = "nobody";
    EXPECT_EQ(error("create_invoice_with_lines",
                    {{"request", {{"invoice", unknown_relation}, {"lines", Json::array({line_json("Een")})}}}}),
              "FOREIGN KEY constraint failed");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoice_lines"), "0");
    // Numbers are derived from stored rows, so two rolled back attempts use none up and this
    // create still gets 0001. The trigger is still in place but only reacts to lines described
    // "weigeren".
    EXPECT_EQ(text(create_invoice(), "invoice_number"), "INV-2025-0001");
}

// Create and update must refuse the same dates with the same message, which names the offending
// field and quotes the value.
TEST_F(InvoiceTest, BusinessDatesMustBeRealDates) {
    const std::string id = text(create_invoice(), "id");
    struct Case {
        std::string invoice_date;
        std::string due_date;
        std::string refusal;
    };
    // The form alone is not enough: 2025-02-30 and 2025-13-01 have the right shape but do not
    // exist. The form is strict too, so single-digit months and days, an added time and an empty
    // text are refused.
    const std::vector<Case> cases = {
        {"2025-02-30", "2025-03-01", "Factuurdatum is geen geldige datum (verwacht JJJJ-MM-DD): \"2025-02-30\"."},
        {"2025-6-1", "2025-07-01", "Factuurdatum is geen geldige datum (verwacht JJJJ-MM-DD): \"2025-6-1\"."},
        {"2025-06-01T00:00:00", "2025-07-01",
         "Factuurdatum is geen geldige datum (verwacht JJJJ-MM-DD): \"2025-06-01T00:00:00\"."},
        {"2025-06-01", "", "Vervaldatum is geen geldige datum (verwacht JJJJ-MM-DD): \"\"."},
        {"2025-06-01", "2025-13-01", "Vervaldatum is geen geldige datum (verwacht JJJJ-MM-DD): \"2025-13-01\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.invoice_date + " / " + c.due_date);
        Json invoice = invoice_json(c.invoice_date, c.due_date);
        EXPECT_EQ(error("create_invoice_with_lines", {{"request", {{"invoice", invoice}, {"lines", Json::array()}}}}),
                  c.refusal);
        // With the id of an existing invoice filled in, the refusal can only be about the date and
        // not about an unknown invoice.
        invoice["id"] = id;
        EXPECT_EQ(error("update_invoice", {{"invoice", invoice}}), c.refusal);
    }
    // A single row with its first dates proves two things at once: none of the refused creates
    // added an invoice and none of the refused updates changed this one.
    EXPECT_EQ(rows("SELECT invoice_date, due_date FROM invoices"),
              (std::vector<std::vector<std::string>>{{"2025-06-01", "2025-06-15"}}));
}

// For each stored status, an edit of the header, a replacement of the lines and a delete are tried
// in turn. The status in the request and the status shown in the list must not influence the
// outcome.
TEST_F(InvoiceTest, EditAndDeleteGuardsReadTheStoredStatus) {
    struct Case {
        const char* status;
        bool editable;
        bool deletable;
    };
    // The two guards are not the same rule: a stored 'overdue' may be edited but not deleted. That
    // differs from a stored 'sent' that is merely listed as overdue, which allows neither.
    const std::vector<Case> cases = {
        {"draft", true, true},    {"sent", false, false},     {"paid", false, false},
        {"overdue", true, false}, {"cancelled", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Refused deletes leave their invoice behind, and the checks below read whole tables, so
        // each case has to start with both empty.
        exec("DELETE FROM invoice_lines; DELETE FROM invoices");
        // Due long ago, so 'sent' is listed as 'overdue' while stored as 'sent'.
        const std::string id = add_invoice("INV-2025-0001", c.status, "2025-01-01", "2025-01-31");
        // The stamps are recognisable words rather than times, so the later comparison shows
        // whether an edit kept them or wrote something of its own.
        exec("UPDATE invoices SET sent_at = 'sent-stamp', paid_at = 'paid-stamp' WHERE id = '" + id + "'");
        exec("INSERT INTO invoice_lines (id, invoice_id, description, quantity, unit_price, vat_rate, total) VALUES "
             "('old-line', '" + id + "', 'Oud', 1, 100, 21, 100)");

        Json edited = invoice_json("2025-01-02", "2025-02-01", 24200);
        edited["id"] = id;
        // The number, the status and sent_at are sent with values that must be ignored. If the
        // guard trusted the request, the status "draft" would open up a sent or paid invoice. For
        // editable invoices the stored number, status and stamps must survive, while the dates,
        // total and notes change.
        edited["invoice_number"] = "INV-1999-0001";
        edited["status"] = "draft";
        edited["sent_at"] = nullptr;
        edited["notes"] = "Gewijzigd";
        // Both edits run before either is judged, and call is used because whether they succeed
        // depends on the case.
        auto update = call(d, "update_invoice", {{"invoice", edited}});
        auto relined = call(d, "update_invoice_lines",
                            {{"invoiceId", id}, {"lines", Json::array({line_json("Nieuw", 2, 100)})}});
        if (c.editable) {
            // The text after << is evaluated only when the check fails, so error() is not asked of
            // a successful result.
            EXPECT_TRUE(update.ok()) << update.error();
            EXPECT_TRUE(relined.ok()) << relined.error();
            EXPECT_EQ(rows("SELECT invoice_number, status, invoice_date, due_date, total, notes, sent_at, paid_at "
                           "FROM invoices"),
                      (std::vector<std::vector<std::string>>{{"INV-2025-0001", c.status, "2025-01-02", "2025-02-01",
                                                              "24200", "Gewijzigd", "sent-stamp", "paid-stamp"}}));
            EXPECT_EQ(scalar("SELECT group_concat(description) FROM invoice_lines"), "Nieuw");
        } else {
            ASSERT_FALSE(update.ok());
            EXPECT_EQ(update.error(), "Cannot edit invoice that has been sent or paid. Use a credit note instead.");
            ASSERT_FALSE(relined.ok());
            EXPECT_EQ(relined.error(), "Cannot edit lines of an invoice that has been sent or paid.");
            // 10000 is the total the seeded invoice started with; the refused edit carried 24200.
            EXPECT_EQ(scalar("SELECT total FROM invoices"), "10000");
            EXPECT_EQ(scalar("SELECT group_concat(id) FROM invoice_lines"), "old-line");
        }
        // The delete comes after the edits on purpose: they tried to turn the status into "draft",
        // and if that had worked a stored 'overdue' would now be deletable.
        auto deleted = call(d, "delete_invoice", {{"id", id}});
        if (c.deletable) {
            EXPECT_TRUE(deleted.ok()) << deleted.error();
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), "0");
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoice_lines"), "0");
        } else {
            ASSERT_FALSE(deleted.ok());
            EXPECT_EQ(deleted.error(),
                      "Alleen concept-facturen kunnen worden verwijderd. Verzonden of betaalde facturen moeten "
                      "worden geannuleerd of gecrediteerd.");
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), "1");
        }
    }
}

// In SQL, an UPDATE that matches no row succeeds, and replacing no lines with no lines does too.
// Unless existence is checked explicitly, both commands would report success for an invoice that
// is not there.
TEST_F(InvoiceTest, EditsOfAnUnknownInvoiceAnswerThatItIsGone) {
    Json invoice = invoice_json();
    invoice["id"] = "missing";
    EXPECT_EQ(error("update_invoice", {{"invoice", invoice}}), "Deze factuur bestaat niet meer.");
    EXPECT_EQ(error("update_invoice_lines", {{"invoiceId", "missing"}, {"lines", Json::array()}}),
              "Deze factuur bestaat niet meer.");
}

// Replacing the lines is one transaction: when "weigeren" fails, the removal of the old lines and
// the insert of "Drie" are both undone. An empty list is a valid request that removes all lines,
// and the header total stays at 12100 because this command does not recompute it.
TEST_F(InvoiceTest, ReplacingLinesIsAllOrNothingAndLeavesTotalsAlone) {
    const OJson created = create_invoice(invoice_json(), Json::array({line_json("Een"), line_json("Twee")}));
    const std::string id = text(created, "id");
    // The ids are compared along with the descriptions, so lines that were deleted and written
    // again under new ids would not pass for untouched ones.
    const auto before = rows("SELECT id, description FROM invoice_lines ORDER BY rowid");

    exec(kRefuseLine);
    EXPECT_EQ(error("update_invoice_lines",
                    {{"invoiceId", id}, {"lines", Json::array({line_json("Drie"), line_json("weigeren")})}}),
              "regel geweigerd");
    EXPECT_EQ(rows("SELECT id, description FROM invoice_lines ORDER BY rowid"), before);

    ok("update_invoice_lines", {{"invoiceId", id}, {"lines", Json::array()}});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoice_lines"), "0");
    EXPECT_EQ(scalar("SELECT total FROM invoices"), "12100");
}

TEST_F(InvoiceTest, AnEditWithItsLinesIsStoredWholeOrNotAtAll) {
    const OJson created = create_invoice(invoice_json(), Json::array({line_json("Een"), line_json("Twee")}));
    const std::string id = text(created, "id");
    // Both helpers query the database anew on each call, so a value saved before a command can be
    // compared with the state after it. They read whole tables, which works because the test keeps
    // a single invoice.
    const auto header = [&] { return rows("SELECT business_id, invoice_date, due_date, subtotal, vat_total, total, "
                                          "notes FROM invoices"); };
    const auto lines = [&] { return rows("SELECT id, description FROM invoice_lines ORDER BY rowid"); };
    const auto header_before = header();
    const auto lines_before = lines();
    Json edited = invoice_json("2025-06-02", "2025-06-30", 36300);
    edited["id"] = id;
    edited["business_id"] = "biz-2";
    edited["notes"] = "Drie regels";

    // The header is written first; a line that fails after it takes the header back too.
    exec(kRefuseLine);
    // One list is refused by the database trigger at its second line, the other by the rule that a
    // VAT rate lies between 0 and 100, which 101 breaks. The expected texts are fragments, hence
    // the search within the answer.
    const std::pair<Json, std::string> refused[] = {
        {Json::array({line_json("Drie"), line_json("weigeren")}), "regel geweigerd"},
        {Json::array({line_json("Drie"), line_json("Te hoog btw", 1, 100, 101)}), "moet tussen 0 en 100 liggen."},
    };
    for (const auto& [new_lines, refusal] : refused) {
        const std::string answer = error("update_invoice", {{"invoice", edited}, {"lines", new_lines}});
        EXPECT_NE(answer.find(refusal), std::string::npos) << answer;
        EXPECT_EQ(header(), header_before) << answer;
        EXPECT_EQ(lines(), lines_before) << answer;
    }

    ok("update_invoice", {{"invoice", edited}, {"lines", Json::array({line_json("Drie"), line_json("Vier"),
                                                                      line_json("Vijf")})}});
    // The total of 36300 is 30000 plus 21 percent VAT, 6300, and all three amounts must arrive
    // together with the new relation, dates and notes.
    EXPECT_EQ(header(), (Rows{{"biz-2", "2025-06-02", "2025-06-30", "30000", "6300", "36300", "Drie regels"}}));
    // The subquery puts the rows in order before they are joined. Lines written under the fixed
    // clock share one created_at, so rowid settles their order.
    EXPECT_EQ(scalar("SELECT group_concat(description, ',') FROM (SELECT description FROM invoice_lines "
                     "ORDER BY created_at, rowid)"),
              "Drie,Vier,Vijf");

    // Without lines (or with null) the stored lines stay as they are.
    const auto kept = lines();
    edited["notes"] = "Alleen de kop";
    // A missing key and an explicit null both mean "leave the lines alone". They must not be
    // confused with an empty array, which update_invoice_lines takes as "remove all".
    ok("update_invoice", {{"invoice", edited}});
    ok("update_invoice", {{"invoice", edited}, {"lines", nullptr}});
    EXPECT_EQ(lines(), kept);
    EXPECT_EQ(scalar("SELECT notes FROM invoices"), "Alleen de kop");

    // A sent invoice refuses the header and leaves its lines.
    exec("UPDATE invoices SET status = 'sent'");
    // An empty array is the most telling request here: if the lines were replaced despite the
    // refused header, none would remain.
    EXPECT_EQ(error("update_invoice", {{"invoice", edited}, {"lines", Json::array()}}),
              "Cannot edit invoice that has been sent or paid. Use a credit note instead.");
    EXPECT_EQ(lines(), kept);
}

TEST_F(InvoiceTest, ListShowsSentPastDueAsOverdueByTheLocalDateNewestFirst) {
    // 00:30 local time on 16 June, while the UTC date is still 15 June.
    clock.set(utc("2025-06-15T22:30:00Z"));
    // Only 0001 becomes overdue. The local date is 16 June, so a due date of the 15th has passed,
    // while 0002, due on the 16th itself, still has its day. By the UTC date 0001 would not be
    // overdue either. The paid and draft invoices are long past due but keep their status.
    add_invoice("INV-2025-0001", "sent", "2025-05-01", "2025-06-15");
    add_invoice("INV-2025-0002", "sent", "2025-05-03", "2025-06-16");
    add_invoice("INV-2025-0003", "paid", "2025-05-02", "2025-01-01");
    add_invoice("INV-2025-0004", "draft", "2025-05-04", "2025-01-01");
    const OJson listed = ok("get_invoices");
    std::vector<std::string> seen;
    for (const auto& inv : listed) seen.push_back(text(inv, "invoice_number") + " " + text(inv, "status"));
    // The order follows the invoice dates, 4 May down to 1 May. Sorting by number would put 0003
    // before 0002.
    EXPECT_EQ(seen, (std::vector<std::string>{"INV-2025-0004 draft", "INV-2025-0002 sent", "INV-2025-0003 paid",
                                              "INV-2025-0001 overdue"}));
    // Overdue is worked out while reading and not written back, which is why the edit and delete
    // guards can still find 'sent' in the row.
    EXPECT_EQ(scalar("SELECT status FROM invoices WHERE invoice_number = 'INV-2025-0001'"), "sent");

    // One invoice asked for by its id: that one alone, as the list shows it; an unknown id, none.
    const OJson one = ok("get_invoices", {{"invoiceId", "id-INV-2025-0001"}});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], listed[3]);
    // The id is compared as one whole value, so quotes and SQL words inside it are plain
    // characters that match no invoice.
    EXPECT_EQ(ok("get_invoices", {{"invoiceId", "id-INV-2025-0001' OR '1'='1"}}).size(), 0u);
}

// SQLite lets a column hold a value of another type: 'veel' cannot be converted and stays text in
// an integer column, and a blob stays a blob. The list must refuse such a row, naming the column,
// instead of passing on a converted value.
TEST_F(InvoiceTest, ListRefusesARowThatIsNotAnInvoice) {
    add_invoice("INV-2025-0001");
    // A required text, an optional text and an integer column, spoilt in turn.
    const std::pair<const char*, const char*> spoilt[] = {
        {"total = 'veel'", "column total holds text, expected an integer"},
        {"invoice_number = x'41'", "column invoice_number holds a blob, expected text"},
        {"paid_at = x'00'", "column paid_at holds a blob, expected text or NULL"},
    };
    for (const auto& [change, text] : spoilt) {
        // Each change is made inside a savepoint, so the next round starts from a sound row and
        // the error names only the column spoilt in that round. Rolling back to a savepoint leaves
        // it open, so it also has to be released.
        exec("SAVEPOINT spoil; UPDATE invoices SET " + std::string(change));
        EXPECT_EQ(error("get_invoices"), text) << change;
        exec("ROLLBACK TO spoil; RELEASE spoil");
    }
}

TEST_F(InvoiceTest, TheListTextIsTheTextOfItsRecords) {
    // Written from the rows directly, the list reads back as the records it lists.
    add_invoice("INV-2025-0001", "sent", "2025-05-01", "2025-05-15", -250);
    const OJson created = create_invoice();
    // The notes contain characters that JSON must escape, a newline, quotes, a backslash and a
    // tab, plus a euro sign of several bytes. The empty contact covers a null in an optional
    // column.
    exec("UPDATE invoices SET notes = 'Regel 1\n\"€\" \\ tab\t', contact_id = NULL WHERE invoice_number = "
         "'INV-2025-0001'");
    const OJson listed = ok("get_invoices");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], created);
    auto first = types::read<types::Invoice>(Json::parse(types::dump(listed[1])));
    ASSERT_TRUE(first.ok()) << first.error();
    // Comparing the dumped texts instead of the values also catches differences in field order or
    // in how numbers and nulls are written.
    EXPECT_EQ(types::dump(listed[1]), types::dump(types::to_json(*first)));
    EXPECT_EQ(first->notes, "Regel 1\n\"€\" \\ tab\t");
    EXPECT_EQ(first->contact_id, std::nullopt);
    EXPECT_EQ(first->total, -250);
    EXPECT_EQ(first->status, "overdue");
}

// sent_at and paid_at are filled once and then kept. The first sending, on 15 June at 10:00,
// survives the repeat on the 16th, and the payment on the 16th survives the repeat on the 17th.
TEST_F(InvoiceTest, StatusChangesStampTheFirstSendingAndPaymentOnly) {
    const std::string id = text(create_invoice(), "id");
    ok("update_invoice_status", {{"invoiceId", id}, {"status", "sent"}});
    // The quarter second shows up as ".250" in paid_at, while sent_at, on a whole second, has no
    // fraction at all.
    clock.set(utc("2025-06-16T08:00:00Z") + std::chrono::milliseconds(250));
    ok("update_invoice_status", {{"invoiceId", id}, {"status", "sent"}});
    ok("update_invoice_status", {{"invoiceId", id}, {"status", "paid"}});
    clock.set(utc("2025-06-17T08:00:00Z"));
    ok("update_invoice_status", {{"invoiceId", id}, {"status", "paid"}});
    EXPECT_EQ(rows("SELECT status, sent_at, paid_at FROM invoices"),
              (std::vector<std::vector<std::string>>{
                  {"paid", "2025-06-15T10:00:00+00:00", "2025-06-16T08:00:00.250+00:00"}}));

    // Back to draft: editable again, stamps kept.
    ok("update_invoice_status", {{"invoiceId", id}, {"status", "draft"}});
    Json edited = invoice_json();
    edited["id"] = id;
    ok("update_invoice", {{"invoice", edited}});
    EXPECT_EQ(rows("SELECT status, sent_at, paid_at FROM invoices"),
              (std::vector<std::vector<std::string>>{
                  {"draft", "2025-06-15T10:00:00+00:00", "2025-06-16T08:00:00.250+00:00"}}));

    EXPECT_EQ(error("update_invoice_status", {{"invoiceId", "missing"}, {"status", "paid"}}),
              "Deze factuur bestaat niet meer.");
    // A status outside the known set is stopped by the table's CHECK constraint. Its message
    // continues after the searched words, so only a part is compared.
    EXPECT_NE(error("update_invoice_status", {{"invoiceId", id}, {"status", "betaald"}}).find("CHECK constraint failed"),
              std::string::npos);
    EXPECT_EQ(scalar("SELECT status FROM invoices"), "draft");
}

TEST_F(InvoiceTest, DeletingUnlinksTheOfferteUnlessTheDeleteFails) {
    EXPECT_EQ(error("delete_invoice", {{"id", "missing"}}), "Factuur niet gevonden.");

    // Two invoices, each linked from its own quote below. Only the second also gets a credit note,
    // so the same delete command succeeds for one and fails for the other.
    const std::string converted = text(create_invoice(), "id");
    const std::string credited = text(create_invoice(), "id");
    exec("INSERT INTO offertes (id, company_id, business_id, offerte_number, offerte_date, valid_until, invoice_id) "
         "VALUES ('q1', '" + std::string(kCompanyId) + "', '" + kBusiness + "', 'OFF-1', '2025-05-01', '2025-06-01', '" +
         converted + "'), ('q2', '" + kCompanyId + "', '" + kBusiness + "', 'OFF-2', '2025-05-01', '2025-06-01', '" +
         credited + "')");
    credit(credited, 1000);

    ok("delete_invoice", {{"id", converted}});
    EXPECT_EQ(scalar("SELECT invoice_id FROM offertes WHERE id = 'q1'"), "NULL");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoice_lines WHERE invoice_id = '" + converted + "'"), "0");

    // A credit note still refers to this draft: the delete is refused and the
    // quote keeps its link.
    EXPECT_EQ(error("delete_invoice", {{"id", credited}}), "FOREIGN KEY constraint failed");
    EXPECT_EQ(scalar("SELECT invoice_id FROM offertes WHERE id = 'q2'"), credited);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoice_lines WHERE invoice_id = '" + credited + "'"), "1");
}

TEST_F(InvoiceTest, PaymentTermComesFromRelationThenCompanyThenThirtyDays) {
    // 21 differs from both the relation's 14 and the final 30, so the answer reveals which source
    // was used.
    exec("UPDATE companies SET default_payment_term = 21 WHERE id = '" + std::string(kCompanyId) + "'");
    struct Case {
        const char* business;
        const char* company;
        int64_t days;
    };
    // biz-1 has its own term, and biz-2 falls back to the company's 21. An unknown relation does
    // not fall back to the company but gets 30, and an unknown company gives 30 even though biz-1
    // has a term of its own.
    const std::vector<Case> cases = {
        {"biz-1", kCompanyId, 14}, {"biz-2", kCompanyId, 21}, {"nobody", kCompanyId, 30}, {"biz-1", "no-company", 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.business) + " " + c.company);
        auto days = t.app.database().with_db(
            [&](db::Connection& conn) { return commands::invoices::payment_term_days(conn, c.business, c.company); });
        ASSERT_TRUE(days.ok()) << days.error();
        EXPECT_EQ(*days, c.days);
    }
}

TEST_F(InvoiceTest, AnAnswerLeavesOnlyOnceItsWritesAreCommitted) {
    const std::string invoice_id = text(create_invoice(), "id");
    // What another connection to the file sees at the moment each answer is given.
    struct Case {
        const char* command;
        Json payload;
        const char* count_sql;
        const char* expected;
    };
    // The cases run in order on the same data, so the counts build on each other. The first
    // invoice has one line and the create adds two, making 3. Replacing that one line with three
    // gives 2 + 3 = 5.
    const Case cases[] = {
        {"create_invoice_with_lines",
         {{"request", {{"invoice", invoice_json()}, {"lines", Json::array({line_json("A"), line_json("B")})}}}},
         "SELECT COUNT(*) FROM invoices i JOIN invoice_lines l ON l.invoice_id = i.id", "3"},
        {"update_invoice_lines",
         {{"invoiceId", invoice_id}, {"lines", Json::array({line_json("C"), line_json("D"), line_json("E")})}},
         "SELECT COUNT(*) FROM invoice_lines", "5"},
        {"create_credit_note_with_lines",
         {{"request", {{"original_invoice_id", invoice_id}, {"credit_note_date", "2025-06-10"},
                       {"lines", Json::array({line_json("Korting", 1, 500, 0)})}}}},
         "SELECT COUNT(*) FROM credit_notes", "1"},
    };
    for (const auto& c : cases) {
        std::string seen;
        // A separate SQLite connection sees only committed data, so counting from inside the
        // callback shows whether the commit came before the answer. An ASSERT in here leaves only
        // the lambda; seen then stays empty and the comparison after the call fails as well.
        d.dispatch_or_reject(c.command, c.payload, [&](ledgrin::Result<types::JsonText> r) {
            ASSERT_TRUE(r.ok()) << c.command << ": " << r.error();
            auto other = db::Connection::open(db.db_file());
            ASSERT_TRUE(other.ok());
            auto count = db::query_int(*other, c.count_sql);
            seen = count.ok() ? std::to_string(*count) : count.error();
        });
        EXPECT_EQ(seen, c.expected) << c.command;
    }
}
