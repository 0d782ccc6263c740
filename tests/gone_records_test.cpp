// Every command that changes a stored record, run after another connection
// on the same file (a second run on the data folder, a repair tool) removed
// that record: the command answers its Dutch text and stores nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/document_fixture.h"

using testing_support::exec_sql;
using testing_support::kBusiness;
using testing_support::kCompanyId;
using testing_support::Rows;
using types::Json;
using types::OJson;

namespace {

// The two JSON types are bridged through text: dumping one and parsing it as the other gives a
// value that can be edited and put in a payload.
Json as_json(const OJson& o) { return Json::parse(types::dump(o)); }

// Adds the records that the base fixture does not have, so that each command under test has
// something to lose. The three ids are kept because the payloads need them.
struct GoneRecords : testing_support::DocumentTest {
    std::string invoice, sent_invoice, credit_note;

    void SetUp() override {
        // Has to run first: the inserts below refer to the company and to biz-1, which are not
        // created here. Within the batch, parents come before their children for the same reason.
        DocumentTest::SetUp();
        exec("INSERT INTO business_contacts (id, business_id, first_name, last_name, is_primary) VALUES "
             "('contact-2', 'biz-1', 'Piet', 'Vries', 1), ('contact-3', 'biz-1', 'Kees', 'Smit', 0);"
             "INSERT INTO offertes (id, company_id, business_id, offerte_number, offerte_date, valid_until) VALUES "
             "('off-1', '" + std::string(kCompanyId) + "', 'biz-1', 'OFF-2025-0001', '2025-06-01', '2099-12-31');"
             "INSERT INTO offerte_lines (id, offerte_id, description) VALUES ('ol-1', 'off-1', 'Ontwerp');"
             "INSERT INTO expense_categories (id, company_id, name) VALUES ('cat-1', '" + kCompanyId + "', 'Reis');"
             "INSERT INTO expenses (id, company_id, date, description, amount, vat_amount, category, payment_method)"
             " VALUES ('exp-1', '" + kCompanyId + "', '2025-06-01', 'Trein', 1000, 0, 'Reis', 'card'),"
             " ('exp-2', '" + kCompanyId + "', '2025-06-02', 'Bus', 500, 0, 'Reis', 'card');"
             "INSERT INTO expense_lines (id, expense_id, description, quantity, unit_price, vat_rate, total)"
             " VALUES ('el-1', 'exp-1', 'Trein', 1, 1000, 0, 1000);");
        invoice = add_invoice("2025-0001");
        exec("INSERT INTO invoice_lines (id, invoice_id, description, quantity, unit_price, vat_rate, total)"
             " VALUES ('il-1', '" + invoice + "', 'Werk', 1, 10000, 0, 10000);");
        // The credit note hangs on a second invoice, so deleting the first one in a test case
        // leaves the credit note alone.
        sent_invoice = add_invoice("2025-0100", "sent");
        credit_note = credit(sent_invoice, 1000).at("id").get<std::string>();
    }

    // The first listed record with this id, as its editor has it.
    static Json find(const OJson& list, const std::string& id) {
        // A record without an id reads as an empty string and is passed over, instead of throwing.
        for (const auto& r : as_json(list))
            if (r.value("id", "") == id) return r;
        // Marks the test as failed but lets it go on with an empty object, so the message names
        // the id that was missing.
        ADD_FAILURE() << "no record " << id;
        return Json::object();
    }

    // Every row of every table, so a change anywhere shows.
    Rows everything() {
        // The table names are read from the database itself, so a table added later is covered
        // without a change here. A row with the name precedes each table's rows, which keeps a row
        // in one table from being mistaken for the same row in another. Sorting by rowid gives two
        // snapshots the same order; a table declared WITHOUT ROWID would make this query fail.
        Rows out;
        for (const auto& table : rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
            out.push_back({"table " + table[0]});
            for (auto& row : rows("SELECT * FROM " + table[0] + " ORDER BY rowid")) out.push_back(std::move(row));
        }
        return out;
    }
};

// One command with the removal that precedes it. The answer is compared in full, so any change in
// wording has to be made here too.
struct Case {
    const char* command;
    Json payload;
    const char* removal;  // run on its own connection, as another program would
    const char* answer;
};

TEST_F(GoneRecords, AnUpdateOfARecordRemovedMeanwhileAnswersItsTextAndStoresNothing) {
    // The records as the editors were opened with them, changed as a user would.
    Json business = find(ok("get_businesses"), "biz-2");
    // biz-2 is used because biz-1 is the parent of the contacts and the offerte, which later cases
    // still need.
    business["name"] = "Klant Twee BV";
    Json contact = find(ok("get_business_contacts", {{"businessId", kBusiness}}), "contact-3");
    contact["first_name"] = "Cornelis";
    // contact-2 is the primary contact at this point. A command that cleared the other primary
    // mark before noticing that contact-3 is gone would show up in the snapshot.
    contact["is_primary"] = true;
    Json inv = find(ok("get_invoices"), invoice);
    inv["notes"] = "Nieuwe notitie";
    Json company = as_json(ok("get_company"));
    company["name"] = "Andere naam";
    Json offerte = as_json(ok("get_offerte", {{"offerteId", "off-1"}}));
    offerte["subject"] = "Nieuw onderwerp";
    Json expense = find(ok("get_expenses"), "exp-1");
    expense["description"] = "Intercity";
    Json category = find(ok("get_expense_categories", {{"companyId", kCompanyId}}), "cat-1");
    category["name"] = "Reizen";
    // One list serves the invoice, credit note, offerte and expense commands alike.
    const Json lines = Json::array({line_json("Nieuw", 2, 5000, 21)});

    constexpr const char* kNoBusiness = "DELETE FROM businesses WHERE id = 'biz-2'";
    constexpr const char* kNoContact = "DELETE FROM business_contacts WHERE id = 'contact-3'";
    // The id is written out here, so it has to stay equal to the one add_invoice gives number
    // 2025-0001; otherwise nothing is removed and the update succeeds.
    constexpr const char* kNoInvoice = "DELETE FROM invoices WHERE id = 'id-2025-0001'";
    // Needs no condition, since the setup stores a single credit note.
    constexpr const char* kNoCreditNote = "DELETE FROM credit_notes";
    constexpr const char* kNoOfferte = "DELETE FROM offertes WHERE id = 'off-1'";
    constexpr const char* kNoExpense = "DELETE FROM expenses WHERE id = 'exp-1'";
    constexpr const char* kNoCategory = "DELETE FROM expense_categories WHERE id = 'cat-1'";
    // A repair tool's removal: the row alone, with no cascade.
    constexpr const char* kNoCompany = "PRAGMA foreign_keys = OFF; DELETE FROM companies";

    // The cases share one database and the removals add up; repeating one that has already run
    // deletes nothing and does no harm. The company goes last, because its removal leaves all
    // other rows without their parent. Status commands appear with two targets each, so that every
    // requested status is checked for the missing record. The texts differ between commands for
    // the same kind of record, as with the two credit note answers, and are not interchangeable.
    const std::vector<Case> cases = {
        {"update_business", {{"business", business}}, kNoBusiness, "Deze relatie bestaat niet meer."},
        {"update_business_contact", {{"contact", contact}}, kNoContact, "Deze contactpersoon bestaat niet meer."},
        {"update_invoice", {{"invoice", inv}, {"lines", lines}}, kNoInvoice, "Deze factuur bestaat niet meer."},
        {"update_invoice_lines", {{"invoiceId", invoice}, {"lines", lines}}, kNoInvoice,
         "Deze factuur bestaat niet meer."},
        {"update_invoice_status", {{"invoiceId", invoice}, {"status", "sent"}}, kNoInvoice,
         "Deze factuur bestaat niet meer."},
        {"update_invoice_status", {{"invoiceId", invoice}, {"status", "cancelled"}}, kNoInvoice,
         "Deze factuur bestaat niet meer."},
        {"update_credit_note", {{"request", {{"id", credit_note}, {"credit_note_date", "2025-06-12"}}}},
         kNoCreditNote, "Creditnota niet gevonden."},
        {"update_credit_note_lines", {{"creditNoteId", credit_note}, {"lines", lines}}, kNoCreditNote,
         "Creditnota niet gevonden."},
        {"update_credit_note_status", {{"creditNoteId", credit_note}, {"status", "sent"}}, kNoCreditNote,
         "Deze creditnota bestaat niet meer."},
        {"update_credit_note_status", {{"creditNoteId", credit_note}, {"status", "draft"}}, kNoCreditNote,
         "Deze creditnota bestaat niet meer."},
        {"update_offerte", {{"request", {{"offerte", offerte}, {"lines", lines}}}}, kNoOfferte,
         "Offerte niet gevonden."},
        {"update_offerte_status", {{"offerteId", "off-1"}, {"newStatus", "verstuurd"}}, kNoOfferte,
         "Offerte niet gevonden."},
        {"archive_offerte", {{"offerteId", "off-1"}}, kNoOfferte, "Offerte niet gevonden of al gearchiveerd."},
        {"convert_offerte_to_invoice", {{"offerteId", "off-1"}}, kNoOfferte, "Offerte niet gevonden."},
        {"update_expense", {{"expense", expense}, {"lines", lines}}, kNoExpense, "Deze uitgave bestaat niet meer."},
        {"update_expense_lines", {{"expenseId", "exp-1"}, {"lines", lines}}, kNoExpense,
         "Deze uitgave bestaat niet meer."},
        {"mark_expense_as_paid", {{"expenseId", "exp-1"}}, kNoExpense, "Deze uitgave bestaat niet meer."},
        {"update_expense_category", {{"category", category}}, kNoCategory, "Deze categorie bestaat niet meer."},
        {"update_company", {{"company", company}}, kNoCompany, "Dit bedrijf bestaat niet meer."},
        {"update_offerte_defaults", {{"introText", "Beste klant,"}, {"outroText", "Groet"}}, kNoCompany,
         "Dit bedrijf bestaat niet meer."},
    };
    for (const auto& c : cases) {
        // Names the command and its payload in a failure, since all cases share the same two
        // expectations.
        SCOPED_TRACE(std::string(c.command) + " " + c.payload.dump());
        // SQLite keeps the foreign key setting per connection, so it is switched on here to let
        // the delete cascade to child rows. The company case switches it off again in its own
        // text, and the app's connection is not affected by either.
        exec_sql(db.db_file(), std::string("PRAGMA foreign_keys = ON; ") + c.removal);
        // Taken after the removal, so any difference found below comes from the command and not
        // from the deleted record.
        const Rows before = everything();
        EXPECT_EQ(error(c.command, c.payload), c.answer);
        // The error text alone would not reveal a partial write; comparing all tables does,
        // including rows the command touched before it gave up.
        EXPECT_EQ(everything(), before);
    }
}

}  // namespace
