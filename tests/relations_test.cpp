/*
 * Runs the commands for relations and their contact persons through the dispatcher against a test
 * database, then checks the answers, the refusal texts and the rows that end up stored. A test
 * builds a JSON record, changes the fields it is about and sends it through a helper that expects
 * either success or an error. What the commands don't show is read from the database file with
 * plain SQL, which is also how tests plant rows the commands would not create. Several tests
 * depend on the order of their steps, because later calls work on rows left by earlier ones or on
 * a database that was taken away halfway.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <regex>

#include "commands/relations/contacts.h"
#include "commands/relations/delete_business.h"
#include "database/database.h"
#include "shell/command_table.h"
#include "support/test_db.h"
#include "support/test_support.h"
#include "types/records.h"

using testing_support::call;
using testing_support::column;
using testing_support::exec_sql;
using testing_support::kCompanyId;
using testing_support::rows;
using types::Json;
namespace fs = std::filesystem;

namespace {

// A record that create_business accepts as it stands, so a test that changes one field knows which
// field caused a refusal. The id and created_at are empty because the command fills them in
// itself.
Json business_json(const std::string& name) {
    return {{"id", ""},          {"company_id", kCompanyId}, {"name", name},         {"trade_name", nullptr},
            {"legal_form", "bv"}, {"address", "Straat 1"},       {"country", "NL"},      {"vat_number", nullptr},
            {"kvk_number", nullptr}, {"website", nullptr},       {"email", "a@b.nl"},    {"phone", nullptr},
            {"payment_term", 14}, {"is_customer", true},         {"is_supplier", false},  {"notes", nullptr},
            {"is_active", true},  {"created_at", ""}};
}

// Has no created_at key, unlike the business record. The nullable fields are null and both flags
// are off unless the caller asks for a primary contact, so creating a contact doesn't disturb the
// primary one by accident.
Json contact_json(const std::string& business_id, const std::string& first, const std::string& last,
                  bool primary = false) {
    return {{"id", ""},           {"business_id", business_id}, {"gender", nullptr},    {"first_name", first},
            {"middle_name", nullptr}, {"last_name", last},      {"role", nullptr},      {"email", nullptr},
            {"phone", nullptr},   {"is_primary", primary},      {"receives_invoices", false}, {"notes", nullptr}};
}

// Goes through text to turn the command's answer type into the Json the tests build themselves, so
// that the two can be compared with ==.
Json as_json(const types::OJson& o) { return Json::parse(types::dump(o)); }

// The members depend on one another in the order they stand: the dispatcher and the database
// helper are built from t, and file comes from db. C++ initialises them in declaration order, so
// moving one up would use a member that isn't constructed yet.
struct RelationsTest : ::testing::Test {
    testing_support::TestApp t;
    shell::Dispatcher d{t.app, shell::command_table()};
    testing_support::TestDb db{t};
    fs::path file = db.db_file();

    // An unexpected error is recorded with its text but doesn't stop the test. The caller then
    // gets a null Json, so checks after it may fail as well; the first failure is the one to read.
    Json ok(const std::string& name, const Json& payload) {
        auto r = call(d, name, payload);
        EXPECT_TRUE(r.ok()) << name << ": " << (r.ok() ? "" : r.error());
        return r.ok() ? as_json(*r) : Json();
    }
    // The counterpart of ok(): success is the failure here. It returns an empty string in that
    // case, so a comparison with an expected text fails too.
    std::string error_of(const std::string& name, const Json& payload) {
        auto r = call(d, name, payload);
        EXPECT_FALSE(r.ok()) << name << " " << payload.dump();
        return r.ok() ? std::string() : r.error();
    }
    std::string new_business(const std::string& name) {
        return ok("create_business", {{"business", business_json(name)}}).value("id", "");
    }
    std::string new_contact(const std::string& business_id, const std::string& first, const std::string& last,
                            bool primary = false) {
        return ok("create_business_contact", {{"contact", contact_json(business_id, first, last, primary)}})
            .value("id", "");
    }
    // Contact ids of a relation with their primary flag, as stored.
    std::vector<std::string> primaries(const std::string& business_id) {
        // Only contacts whose flag is set come back, so an empty result means the relation has no
        // primary contact and two ids mean the rule of at most one is broken. The fixed order
        // makes the result comparable with a vector.
        return column(file, "SELECT id FROM business_contacts WHERE is_primary = 1 AND business_id = '" +
                                business_id + "' ORDER BY id");
    }
    size_t count(const std::string& table) {
        return std::stoul(column(file, "SELECT COUNT(*) FROM " + table).at(0));
    }
};

}  // namespace

// The record carries an id and a time of its own to show that create replaces both. It also
// separates two kinds of nothing: an empty trade_name must stay an empty text, while the missing
// notes key must become NULL.
TEST_F(RelationsTest, CreateBusinessStoresTheSentFieldsWithANewIdAndTime) {
    Json sent = business_json("Acme");
    sent["id"] = "my-own-id";
    sent["created_at"] = "2000-01-01";
    sent["trade_name"] = "";
    sent.erase("notes");
    const Json answer = ok("create_business", {{"business", sent}});
    // The pattern asks for the layout of a random UUID: the third group starts with 4 and the
    // fourth with 8, 9, a or b, in lower case.
    EXPECT_TRUE(std::regex_match(answer["id"].get<std::string>(),
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    // The time must be in UTC, written as +00:00, with no fraction or one of exactly 3, 6 or 9
    // digits.
    EXPECT_TRUE(std::regex_match(answer["created_at"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)")))
        << answer["created_at"];
    EXPECT_EQ(answer["trade_name"], "");
    EXPECT_TRUE(answer["notes"].is_null());

    const Json listed = ok("get_businesses", Json::object());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], answer) << "the list shows what create answered";
    // The JSON answer alone can't prove what was stored, so the column types are asked of SQLite
    // itself.
    EXPECT_EQ(rows(file, "SELECT typeof(trade_name), typeof(notes) FROM businesses"),
              (testing_support::Rows{{"text", "null"}}));
}

// Byte order puts capitals before small letters: Z is 90 and a is 97, so Zeeman comes before
// aannemer. An order that ignored case would give aannemer, Appel, bakker, Zeeman. Archief is
// inactive and must be left out.
TEST_F(RelationsTest, TheListHoldsActiveRelationsInByteOrderOfName) {
    for (const char* name : {"bakker", "Zeeman", "aannemer", "Appel"}) new_business(name);
    Json inactive = business_json("Archief");
    inactive["is_active"] = false;
    ok("create_business", {{"business", inactive}});
    std::vector<std::string> names;
    for (const auto& b : ok("get_businesses", Json::object())) names.push_back(b["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"Appel", "Zeeman", "aannemer", "bakker"}));
}

TEST_F(RelationsTest, UpdateBusinessKeepsCompanyActiveFlagAndCreationTime) {
    const Json created = ok("create_business", {{"business", business_json("Acme")}});
    // The other company has to exist. Without it a command that did write company_id would be
    // stopped by the foreign key, and the test couldn't tell that from a command that leaves the
    // column alone.
    exec_sql(file, "INSERT INTO companies (id, name, legal_form, address, country) "
                   "VALUES ('other-company', 'Ander', 'bv', '-', 'NL')");
    Json changed = created;
    changed["company_id"] = "other-company";
    changed["is_active"] = false;
    changed["created_at"] = "1999-01-01";
    changed["name"] = "Acme Holding";
    changed["website"] = "";
    changed["payment_term"] = nullptr;
    EXPECT_TRUE(ok("update_business", {{"business", changed}}).is_null());
    const Json listed = ok("get_businesses", Json::object());
    // This also covers the active flag: had is_active = false been stored, the relation would have
    // dropped out of the list.
    ASSERT_EQ(listed.size(), 1u);
    // Starts from the created record and takes over just the three fields an update may change
    // here, so company, active flag and creation time are compared with their first values.
    Json expected = created;
    expected["name"] = "Acme Holding";
    expected["website"] = "";
    expected["payment_term"] = nullptr;
    EXPECT_EQ(listed[0], expected);

    // An id that matches no row must give an error instead of a silent success, and must leave the
    // existing relation as it was.
    Json unknown = changed;
    unknown["id"] = "no-such-id";
    EXPECT_EQ(error_of("update_business", {{"business", unknown}}), "Deze relatie bestaat niet meer.");
    EXPECT_EQ(ok("get_businesses", Json::object())[0], expected);
}

// The update records carry an empty id that belongs to no row. Getting the name message rather
// than the one about a missing relation shows that the name is checked before the row is looked
// up.
TEST_F(RelationsTest, NamesAreTrimmedAndBlankNamesRefusedBeforeTheDatabase) {
    const std::string biz = new_business("Basis");
    struct Case {
        const char* command;
        const char* key;
        std::function<Json(const std::string&, const std::string&)> record;  // (name, other name)
        const char* label;
    };
    auto business = [](const std::string& name, const std::string&) { return business_json(name); };
    auto contact_first = [&](const std::string& name, const std::string&) { return contact_json(biz, name, "Jansen"); };
    auto contact_last = [&](const std::string& name, const std::string&) { return contact_json(biz, "Jan", name); };
    // Each row pairs a command with its payload key, the builder that puts the blank in one name
    // field, and the Dutch label that opens the message. With contact_last, for example, the
    // expected text is "Achternaam mag niet leeg zijn."
    const Case cases[] = {
        {"create_business", "business", business, "Bedrijfsnaam"},
        {"update_business", "business", business, "Bedrijfsnaam"},
        {"create_business_contact", "contact", contact_first, "Voornaam"},
        {"update_business_contact", "contact", contact_first, "Voornaam"},
        {"create_business_contact", "contact", contact_last, "Achternaam"},
        {"update_business_contact", "contact", contact_last, "Achternaam"},
    };
    for (const bool open : {true, false}) {
        // The second round runs without a database. The same name messages must come back, which
        // proves the check doesn't need one. The database stays away for the rest of the test.
        if (!open) t.app.database().replace(nullptr);
        for (const auto& c : cases) {
            // The last value consists of bytes outside ASCII, so a trim that knows only spaces,
            // tabs and line ends would let it through as a name.
            for (const char* blank : {"", "   ", " \t\r\n ", "\xC2\xA0\xE2\x80\x83"}) {
                EXPECT_EQ(error_of(c.command, {{c.key, c.record(blank, "")}}), std::string(c.label) +
                                                                                      " mag niet leeg zijn.")
                    << c.command << " open=" << open;
            }
        }
    }
    // With both names blank only one message comes back, and it is the one about the first name.
    EXPECT_EQ(error_of("create_business_contact", {{"contact", contact_json(biz, " ", "")}}),
              "Voornaam mag niet leeg zijn.");
    // With a valid name the command does get to the database, so now its absence is what is
    // reported.
    EXPECT_EQ(error_of("create_business", {{"business", business_json("Acme")}}), database::kDatabaseUnavailable);
}

// The two spaces inside "De  Vries BV" must survive; only the ends are trimmed. Both create and
// update are covered, for relations and for contacts.
TEST_F(RelationsTest, StoredNamesLoseOnlyOuterWhiteSpace) {
    const Json b = ok("create_business", {{"business", business_json(" \tDe  Vries BV\n")}});
    EXPECT_EQ(b["name"], "De  Vries BV");
    Json renamed = b;
    renamed["name"] = "  Vries & Zn ";
    ok("update_business", {{"business", renamed}});
    // Updating a relation answers null, so the trimmed name can only be seen in the table or a
    // list.
    EXPECT_EQ(column(file, "SELECT name FROM businesses"), (std::vector<std::string>{"Vries & Zn"}));

    const Json c = ok("create_business_contact", {{"contact", contact_json(b["id"], "  Anne Marie ", " van Dijk\t")}});
    EXPECT_EQ(c["first_name"], "Anne Marie");
    EXPECT_EQ(c["last_name"], "van Dijk");
    Json edited = c;
    edited["first_name"] = " Anne ";
    edited["last_name"] = " Dijk ";
    // Without created_at in the request the answer shows null for it, while the row keeps the time
    // from creation. The two checks below hold that difference: the answer echoes the request with
    // trimmed names and isn't read back from the table.
    edited.erase("created_at");
    const Json answer = ok("update_business_contact", {{"contact", edited}});
    EXPECT_EQ(answer["first_name"], "Anne");
    EXPECT_EQ(answer["last_name"], "Dijk");
    EXPECT_TRUE(answer["created_at"].is_null()) << "the answer is the sent record";
    EXPECT_EQ(rows(file, "SELECT first_name, last_name, created_at FROM business_contacts"),
              (testing_support::Rows{{"Anne", "Dijk", c["created_at"]}}));
}

// These refusals come from the constraints in the schema and reach the caller as SQLite's own
// text. The foreign key message is compared whole; for a CHECK only the fixed part is searched, as
// more text can follow it.
TEST_F(RelationsTest, TheDatabaseRefusesUnknownCompaniesRelationsAndValues) {
    Json unknown_company = business_json("X");
    unknown_company["company_id"] = "nope";
    EXPECT_EQ(error_of("create_business", {{"business", unknown_company}}), "FOREIGN KEY constraint failed");
    Json bad_form = business_json("X");
    bad_form["legal_form"] = "B.V.";
    EXPECT_NE(error_of("create_business", {{"business", bad_form}}).find("CHECK constraint failed"),
              std::string::npos);
    EXPECT_EQ(error_of("create_business_contact", {{"contact", contact_json("nope", "A", "B")}}),
              "FOREIGN KEY constraint failed");
    // The contact gets a relation that exists, so the gender is the only thing the database can
    // object to.
    Json bad_gender = contact_json(new_business("Y"), "A", "B");
    bad_gender["gender"] = "x";
    EXPECT_NE(error_of("create_business_contact", {{"contact", bad_gender}}).find("CHECK constraint failed"),
              std::string::npos);
    EXPECT_EQ(count("business_contacts"), 0u);
}

// One unreadable row makes the whole list fail, even though "Goed" could be read. The bad row is
// planted with SQL, and SQLite stores a blob in a text column without converting it.
TEST_F(RelationsTest, ADamagedRowFailsTheListWithTheColumnItCannotRead) {
    new_business("Goed");
    exec_sql(file, "INSERT INTO businesses (id, company_id, name, payment_term, is_active) VALUES "
                   "('b2', '" + std::string(kCompanyId) + "', x'00', 5, 1)");
    EXPECT_EQ(error_of("get_businesses", Json::object()), "column name holds a blob, expected text");
    // The name is repaired in the same statement, otherwise the list would still stop at the blob.
    // 3000000000 fits SQLite's 64-bit integer but lies above 2147483647, the largest 32-bit value.
    exec_sql(file, "UPDATE businesses SET name = 'Ook', payment_term = 3000000000 WHERE id = 'b2'");
    EXPECT_EQ(error_of("get_businesses", Json::object()),
              "column payment_term holds 3000000000, out of range for a 32-bit integer");
}

// One row per kind of document that still refers to a relation or to one of
// its contact persons.
TEST_F(RelationsTest, DeleteGuardsRefuseWhileAnyDocumentRefersToTheRelationOrItsContacts) {
    // The credit notes below need an original invoice. It belongs to this second relation, so that
    // it can't be the reason a delete of the relation under test is refused.
    const std::string other = new_business("Ander");
    exec_sql(file, "INSERT INTO invoices (id, company_id, business_id, invoice_number, invoice_date, due_date, "
                   "status, subtotal, vat_total, total) VALUES ('base-inv', '" + std::string(kCompanyId) +
                       "', '" + other + "', 'F-0', '2025-01-01', '2025-01-31', 'sent', 0, 0, 0)");
    struct Case {
        const char* kind;
        // SQL inserting the document; $B is the relation, $C its contact.
        const char* insert;
        bool blocks_contact;  // the document names the contact person
    };
    // The first four documents refer to the relation itself and name no contact. The last three
    // are filed under the other relation and touch the tested one only through its contact: since
    // deleting a relation takes its contacts along, such a document must block that delete too.
    const Case cases[] = {
        {"invoice", "INSERT INTO invoices (id, company_id, business_id, invoice_number, invoice_date, due_date, "
                    "status, subtotal, vat_total, total) VALUES ('doc', '$K', '$B', 'F-1', '2025-01-01', "
                    "'2025-01-31', 'draft', 0, 0, 0)", false},
        {"quote", "INSERT INTO offertes (id, company_id, business_id, offerte_number, offerte_date, valid_until) "
                  "VALUES ('doc', '$K', '$B', 'O-1', '2025-01-01', '2025-02-01')", false},
        {"expense", "INSERT INTO expenses (id, company_id, business_id, date, description, amount, vat_amount, "
                    "category, payment_method) VALUES ('doc', '$K', '$B', '2025-01-01', 'x', 1, 0, 'kantoor', "
                    "'card')", false},
        {"credit note", "INSERT INTO credit_notes (id, company_id, business_id, original_invoice_id, "
                        "credit_note_number, credit_note_date) VALUES ('doc', '$K', '$B', 'base-inv', 'C-1', "
                        "'2025-01-02')", false},
        {"invoice of another relation naming the contact",
         "INSERT INTO invoices (id, company_id, business_id, contact_id, invoice_number, invoice_date, due_date, "
         "status, subtotal, vat_total, total) VALUES ('doc', '$K', '$O', '$C', 'F-2', '2025-01-01', '2025-01-31', "
         "'draft', 0, 0, 0)", true},
        {"quote of another relation naming the contact",
         "INSERT INTO offertes (id, company_id, business_id, contact_id, offerte_number, offerte_date, valid_until) "
         "VALUES ('doc', '$K', '$O', '$C', 'O-2', '2025-01-01', '2025-02-01')", true},
        {"credit note of another relation naming the contact",
         "INSERT INTO credit_notes (id, company_id, business_id, contact_id, original_invoice_id, "
         "credit_note_number, credit_note_date) VALUES ('doc', '$K', '$O', '$C', 'base-inv', 'C-2', '2025-01-02')",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string biz = new_business("Klant");
        const std::string contact = new_contact(biz, "Piet", "Post");
        std::string sql = c.insert;
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"$K", kCompanyId}, {"$B", biz},
                                       {"$O", other}, {"$C", contact}}) {
            // Searches from the start again after each replacement until the placeholder is gone.
            // A value that contained its own placeholder would keep this loop going for ever.
            for (size_t at; (at = sql.find(from)) != std::string::npos;) sql.replace(at, from.size(), to);
        }
        exec_sql(file, sql);
        // Finds the table the document went into, so it can be deleted again below. This works
        // because the id 'doc' exists in one table at a time: each round removes its document
        // before the next one inserts.
        const std::string table = column(file, "SELECT CASE WHEN EXISTS (SELECT 1 FROM invoices WHERE id = 'doc') "
                                               "THEN 'invoices' WHEN EXISTS (SELECT 1 FROM offertes WHERE id = "
                                               "'doc') THEN 'offertes' WHEN EXISTS (SELECT 1 FROM expenses WHERE "
                                               "id = 'doc') THEN 'expenses' ELSE 'credit_notes' END")
                                      .at(0);

        EXPECT_EQ(error_of("delete_business", {{"id", biz}}), commands::relations::kBusinessInUse);
        if (c.blocks_contact) {
            EXPECT_EQ(error_of("delete_business_contact", {{"id", contact}}), commands::relations::kContactInUse);
        }
        // A refused delete must leave the contact in place, not remove the contacts first and then
        // stop at the relation.
        EXPECT_EQ(column(file, "SELECT COUNT(*) FROM business_contacts WHERE business_id = '" + biz + "'").at(0), "1");

        // With the document gone the same delete must succeed, which shows that this document was
        // the only thing in the way.
        exec_sql(file, "DELETE FROM " + table + " WHERE id = 'doc'");
        EXPECT_TRUE(ok("delete_business", {{"id", biz}}).is_null());
        EXPECT_EQ(column(file, "SELECT COUNT(*) FROM businesses WHERE id = '" + biz + "'").at(0), "0");
    }
}

TEST_F(RelationsTest, DeleteContactGuardCountsInvoicesOffertesAndCreditNotesOfItsOwnRelation) {
    const std::string biz = new_business("Klant");
    exec_sql(file, "INSERT INTO invoices (id, company_id, business_id, invoice_number, invoice_date, due_date, "
                   "status, subtotal, vat_total, total) VALUES ('base-inv', '" + std::string(kCompanyId) +
                       "', '" + biz + "', 'F-0', '2025-01-01', '2025-01-31', 'sent', 0, 0, 0)");
    const std::string inv = new_contact(biz, "A", "Factuur");
    const std::string quo = new_contact(biz, "B", "Offerte");
    const std::string cre = new_contact(biz, "C", "Credit");
    const std::string free = new_contact(biz, "D", "Vrij");
    const std::string k = kCompanyId;
    // Needs no WHERE because base-inv is the only invoice. It names its contact afterwards, since
    // the invoice is inserted before the contacts exist.
    exec_sql(file, "UPDATE invoices SET contact_id = '" + inv + "'");
    exec_sql(file, "INSERT INTO offertes (id, company_id, business_id, contact_id, offerte_number, offerte_date, "
                   "valid_until) VALUES ('q', '" + k + "', '" + biz + "', '" + quo + "', 'O-1', '2025-01-01', "
                   "'2025-02-01')");
    exec_sql(file, "INSERT INTO credit_notes (id, company_id, business_id, contact_id, original_invoice_id, "
                   "credit_note_number, credit_note_date) VALUES ('c', '" + k + "', '" + biz + "', '" + cre +
                       "', 'base-inv', 'C-1', '2025-01-02')");
    for (const auto& id : {inv, quo, cre})
        EXPECT_EQ(error_of("delete_business_contact", {{"id", id}}), commands::relations::kContactInUse);
    EXPECT_TRUE(ok("delete_business_contact", {{"id", free}}).is_null());
    // Deleting an unknown id counts as done and answers null. Of the four contacts only the free
    // one has gone, hence the three below.
    EXPECT_TRUE(ok("delete_business_contact", {{"id", "no-such-contact"}}).is_null());
    EXPECT_EQ(count("business_contacts"), 3u);
}

// The contact of the second relation is there to catch a delete that empties more than its own
// contacts. As with contacts, an unknown id is no error and removes nothing.
TEST_F(RelationsTest, DeletingARelationTakesItsContactsAlong) {
    const std::string biz = new_business("Klant");
    const std::string keep = new_business("Blijft");
    new_contact(biz, "A", "Een");
    new_contact(biz, "B", "Twee");
    new_contact(keep, "C", "Drie");
    EXPECT_TRUE(ok("delete_business", {{"id", biz}}).is_null());
    EXPECT_EQ(column(file, "SELECT business_id FROM business_contacts"), (std::vector<std::string>{keep}));
    EXPECT_TRUE(ok("delete_business", {{"id", "no-such-relation"}}).is_null());
    EXPECT_EQ(count("businesses"), 1u);
}

TEST_F(RelationsTest, ARelationKeepsAtMostOnePrimaryContact) {
    const std::string biz = new_business("Klant");
    const std::string other = new_business("Ander");
    const std::string a = new_contact(biz, "Anna", "Aa", true);
    const std::string b = new_contact(biz, "Bert", "Bee");
    const std::string o = new_contact(other, "Otto", "Oo", true);
    // Fetches the contact as it is now, so each step sends a full, current record and changes only
    // what it names. Returns null if the relation has no such contact.
    auto contact = [&](const std::string& id) {
        for (const auto& c : ok("get_business_contacts", {{"businessId", biz}}))
            if (c["id"] == id) return c;
        return Json();
    };

    std::string c;
    struct Step {
        const char* what;
        std::function<void()> act;
        // A function rather than a plain list, because c gets its value only when the first step
        // runs; a list built with the table would hold an empty id.
        std::function<std::vector<std::string>()> primary_of_biz;
    };
    // The steps form one chain and can't be reordered freely. Anna starts as primary, and the flag
    // then goes to Cees, to Bert, stays with Bert, goes to Anna, to nobody, and back to Bert, who
    // must keep it through the failed create and the failed update.
    const Step steps[] = {
        {"creating a primary contact takes the flag over",
         [&] { c = new_contact(biz, "Cees", "Cee", true); }, [&] { return std::vector<std::string>{c}; }},
        {"updating a contact to primary takes the flag over",
         [&] {
             Json j = contact(b);
             j["is_primary"] = true;
             ok("update_business_contact", {{"contact", j}});
         },
         [&] { return std::vector<std::string>{b}; }},
        {"updating the primary contact as primary keeps it",
         [&] {
             Json j = contact(b);
             j["role"] = "Inkoper";
             ok("update_business_contact", {{"contact", j}});
         },
         [&] { return std::vector<std::string>{b}; }},
        {"a request naming another relation clears only the contact's own relation",
         [&] {
             Json j = contact(a);
             // The stored relation counts, not the one in the request. If the command used the
             // sent id, Otto would lose his flag and Bert would keep his next to Anna's.
             j["business_id"] = other;
             j["is_primary"] = true;
             ok("update_business_contact", {{"contact", j}});
         },
         [&] { return std::vector<std::string>{a}; }},
        {"a contact that stops being primary leaves the relation without one",
         [&] {
             Json j = contact(a);
             j["is_primary"] = false;
             ok("update_business_contact", {{"contact", j}});
         },
         [&] { return std::vector<std::string>{}; }},
        {"a failed create clears nothing",
         [&] {
             // The step before left no primary contact, so Bert is made primary first; otherwise
             // there would be nothing to lose. The bad gender then makes the insert fail, and
             // clearing the old flag must be undone with it.
             Json j = contact(b);
             j["is_primary"] = true;
             ok("update_business_contact", {{"contact", j}});
             Json bad = contact_json(biz, "Dirk", "Dee", true);
             bad["gender"] = "onbekend";
             error_of("create_business_contact", {{"contact", bad}});
         },
         [&] { return std::vector<std::string>{b}; }},
        {"a failed update clears nothing",
         [&] {
             // Anna's request is valid except for the gender. Bert's flag must survive, so
             // clearing and updating have to succeed or fail together.
             Json bad = contact(a);
             bad["is_primary"] = true;
             bad["gender"] = "onbekend";
             error_of("update_business_contact", {{"contact", bad}});
         },
         [&] { return std::vector<std::string>{b}; }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(primaries(biz), s.primary_of_biz());
        EXPECT_EQ(primaries(other), (std::vector<std::string>{o})) << "another relation is never touched";
    }
    EXPECT_EQ(column(file, "SELECT business_id FROM business_contacts WHERE id = '" + a + "'").at(0), biz)
        << "an update never moves a contact";
    // The role was set in the third step and Bert was updated again later. It is still there
    // because that update sent back the record as just read.
    EXPECT_EQ(column(file, "SELECT role FROM business_contacts WHERE id = '" + b + "'").at(0), "Inkoper");
}

// Zwart comes before de Vries because capitals sort before small letters in byte order. The two
// contacts named Zwart are then ordered by first name, Anna before Bob. The contact of the other
// relation must not appear, and an unknown relation gives an empty list, not an error.
TEST_F(RelationsTest, ContactsListPrimaryFirstThenByLastAndFirstNameInByteOrder) {
    const std::string biz = new_business("Klant");
    new_contact(biz, "Zus", "de Vries");
    new_contact(biz, "Bob", "Zwart");
    new_contact(biz, "Anna", "Zwart");
    new_contact(biz, "Mia", "Mulder", true);
    new_contact(new_business("Ander"), "X", "Aaa");
    std::vector<std::string> order;
    for (const auto& c : ok("get_business_contacts", {{"businessId", biz}}))
        order.push_back(c["first_name"].get<std::string>() + " " + c["last_name"].get<std::string>());
    EXPECT_EQ(order, (std::vector<std::string>{"Mia Mulder", "Anna Zwart", "Bob Zwart", "Zus de Vries"}));
    EXPECT_EQ(ok("get_business_contacts", {{"businessId", "no-such-relation"}}), Json::array());
}

// An empty middle name must stay empty text and not turn into null, and receives_invoices must
// come back as it was sent. The comparison of the whole record also shows that the list and the
// create answer agree.
TEST_F(RelationsTest, CreateContactIgnoresSentIdAndTimeAndStoresFlagsAsSent) {
    const std::string biz = new_business("Klant");
    Json sent = contact_json(biz, "Jan", "Jansen");
    sent["id"] = "mine";
    sent["created_at"] = "2000-01-01";
    sent["receives_invoices"] = true;
    sent["email"] = nullptr;
    sent["middle_name"] = "";
    const Json answer = ok("create_business_contact", {{"contact", sent}});
    EXPECT_NE(answer["id"], "mine");
    EXPECT_NE(answer["created_at"], "2000-01-01");
    const Json listed = ok("get_business_contacts", {{"businessId", biz}});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], answer);
    EXPECT_EQ(listed[0]["middle_name"], "");
    EXPECT_TRUE(listed[0]["receives_invoices"].get<bool>());
}

TEST_F(RelationsTest, WithoutADatabaseEveryCommandAnswersTheUnavailableText) {
    // Has to come before the database is taken away, since creating a relation needs one.
    const std::string biz = new_business("Klant");
    t.app.database().replace(nullptr);
    // The payloads are complete and have valid names on purpose. A blank name would be refused
    // earlier with its own message, and the call would never get as far as the missing database.
    const std::pair<const char*, Json> calls[] = {
        {"get_businesses", Json::object()},
        {"create_business", {{"business", business_json("A")}}},
        {"update_business", {{"business", business_json("A")}}},
        {"delete_business", {{"id", biz}}},
        {"get_business_contacts", {{"businessId", biz}}},
        {"create_business_contact", {{"contact", contact_json(biz, "A", "B")}}},
        {"update_business_contact", {{"contact", contact_json(biz, "A", "B")}}},
        {"delete_business_contact", {{"id", "x"}}},
    };
    for (const auto& [name, payload] : calls) EXPECT_EQ(error_of(name, payload), database::kDatabaseUnavailable) << name;
}

// Both commands are tried with each term, down to the smallest 32-bit value. The update uses the
// id of a real relation, so the refusal can't come from a row that doesn't exist.
TEST_F(RelationsTest, ANegativePaymentTermIsRefusedAndNothingIsWritten) {
    const std::string id = new_business("Acme");
    for (const int32_t term : {-1, -30, std::numeric_limits<int32_t>::min()}) {
        Json business = business_json("Nieuw");
        business["payment_term"] = term;
        EXPECT_EQ(error_of("create_business", {{"business", business}}), "De betalingstermijn mag niet negatief zijn.");
        business["id"] = id;
        EXPECT_EQ(error_of("update_business", {{"business", business}}), "De betalingstermijn mag niet negatief zijn.");
    }
    EXPECT_EQ(count("businesses"), 1u);
    // Name and term are joined into one text, so a single comparison shows that neither "Nieuw"
    // nor a negative term was written: 14 is the term the record started with.
    EXPECT_EQ(column(file, "SELECT name || ':' || payment_term FROM businesses"), std::vector<std::string>{"Acme:14"});
    // No term and a term of zero days are fine.
    for (const Json& term : {Json(nullptr), Json(0)}) {
        // Zero is the lowest term allowed, and null means that no term is set. Both must pass in
        // an update as well as in a create; ok() reports a refusal of either.
        Json business = business_json("Acme");
        business["id"] = id;
        business["payment_term"] = term;
        ok("update_business", {{"business", business}});
        business["id"] = "";
        ok("create_business", {{"business", business}});
    }
}
