/*
 * Runs the expense commands through the dispatcher against a real database file and checks their
 * answers, the rows they store and the files they leave on disk. A test builds its payload with
 * expense_json and line_json, sends it with ok or error, and reads the outcome back through the
 * list commands or count. States the commands refuse to create, such as a stored path outside
 * attachments, are written directly with sql. Triggers make a chosen line fail halfway, which
 * shows whether earlier writes of the same command are undone. Each test has its own fixture, so
 * rows and files do not carry over between tests.
 */
#include <gtest/gtest.h>

#include <regex>

#include "support/expense_db.h"
#include "util/clock.h"

using namespace expense_test;

namespace {

// A valid expense that a test spoils or extends in one place, so that a refusal can be traced to
// that one field. The amounts agree with a rate of 21%: 120000 * 0.21 = 25200.
Json expense_json(Json overrides = Json::object()) {
    Json e = {{"id", ""},
              {"company_id", kCompany},
              {"date", "2025-03-14"},
              {"description", "Laptop"},
              {"amount", 120000},
              {"vat_amount", 25200},
              {"category", "Hardware"},
              {"payment_method", "card"},
              {"created_at", ""}};
    // Works on top-level keys only: a key that exists is replaced, and one that does not, such as
    // notes or receipt_path, is added.
    for (auto& [k, v] : overrides.items()) e[k] = v;
    return e;
}

// The id, parent and creation time are recognisable values that the commands must replace, so
// finding one in a stored line means the input was copied. The unit price is worked back from the
// total for a quantity of 2.5: a total of 500 gives 500 * 2 / 5 = 200, and 2.5 * 200 = 500.
// Integer division rounds small totals down, so a total of 1 gets a unit price of 0.
Json line_json(const std::string& description, int64_t total) {
    return {{"id", "sent-id"},       {"expense_id", "sent-parent"}, {"description", description},
            {"quantity", 2.5},       {"unit_price", total * 2 / 5}, {"vat_rate", 21.0},
            {"total", total},        {"created_at", "2000-01-01T00:00:00+00:00"}};
}

bool is_uuid_v4(const std::string& s) {
    // Compiled once and reused. The third group must start with 4 and the fourth with 8, 9, a or
    // b, which are the version and variant marks of a random UUID. Upper-case digits do not match,
    // and regex_match requires the whole string to fit.
    static const std::regex re("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    return std::regex_match(s, re);
}

struct Expenses : ExpenseDb {
    // Creates an expense through the command and answers its id.
    std::string create(Json expense = expense_json(), Json lines = Json::array()) {
        // The expense and its lines travel together inside one request object, so both are stored
        // by a single command.
        auto out = ok("create_expense_with_lines", {{"request", {{"expense", expense}, {"lines", lines}}}});
        // After a refused create, ok has already recorded the failure; the empty id lets the test
        // go on without reading a field from a null value.
        return out.is_object() ? out["id"].get<std::string>() : std::string();
    }
    // An expense that does not exist gives an empty list here, not an error, so an empty answer
    // alone does not prove that the expense is there.
    OJson lines_of(const std::string& id) { return ok("get_expense_lines", {{"expenseId", id}}); }
    // Searches the full list, so it sees what the user's list would show. A missing expense gives
    // null, and its fields then read as null too; check a non-null field as well before trusting
    // an is_null expectation.
    OJson expense(const std::string& id) {
        for (auto& e : ok("get_expenses")) if (e["id"] == id) return e;
        return OJson();
    }
    // A receipt file inside the attachments folder.
    std::string receipt(const std::string& name) {
        // Writes the file under the data folder but answers the path relative to that folder,
        // which is the form receipt_path is stored in.
        testing_support::write_text(data / "attachments" / name, "scan");
        return "attachments/" + name;
    }
};

// The payload sets an id, a creation time and a paid time of its own. The command has to ignore
// all three, yet keep the amounts and the receipt path as sent.
TEST_F(Expenses, CreateMakesIdTimesAndLineIdsItselfAndKeepsLineOrderAndTotals) {
    auto out = ok("create_expense_with_lines",
                  {{"request",
                    {{"expense", expense_json({{"id", "chosen"},
                                               {"created_at", "1999-01-01"},
                                               {"paid_at", "1999-01-02"},
                                               {"receipt_path", "attachments/a.pdf"}})},
                     {"lines", {line_json("eerste", 100000), line_json("tweede", 15000), line_json("derde", 5000)}}}}});
    const std::string id = out["id"];
    EXPECT_TRUE(is_uuid_v4(id));
    // A new expense starts unpaid even when the request carries a paid_at.
    EXPECT_TRUE(out["paid_at"].is_null());
    EXPECT_NE(out["created_at"], "1999-01-01");
    EXPECT_EQ(out["amount"], 120000);
    EXPECT_EQ(out["vat_amount"], 25200);
    EXPECT_EQ(out["receipt_path"], "attachments/a.pdf");
    // Comparing the dumped text covers all fields at once, including their order and types, so the
    // create answer and the list entry cannot drift apart.
    EXPECT_EQ(types::dump(expense(id)), types::dump(out));

    auto lines = lines_of(id);
    ASSERT_EQ(lines.size(), 3u);
    // The order sent is not alphabetical: sorting by description would put derde first. The check
    // therefore fails if the lines come back sorted by text instead of in the order given.
    const char* order[] = {"eerste", "tweede", "derde"};
    const int64_t totals[] = {100000, 15000, 5000};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i]["description"], order[i]);
        EXPECT_EQ(lines[i]["total"], totals[i]);
        // The parent is the id the command made, not the "sent-parent" value from line_json.
        EXPECT_EQ(lines[i]["expense_id"], id);
        EXPECT_TRUE(is_uuid_v4(lines[i]["id"]));
        EXPECT_NE(lines[i]["created_at"], "2000-01-01T00:00:00+00:00");
    }
    EXPECT_NE(lines[0]["id"], lines[1]["id"]);
}

TEST_F(Expenses, CreateAcceptsArrayFormAndNoLines) {
    // The request may also be a two-element array, read by position: the expense first, then its
    // lines.
    auto out = ok("create_expense_with_lines", {{"request", Json::array({expense_json(), Json::array()})}});
    EXPECT_EQ(lines_of(out["id"]).size(), 0u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses"), 1);
    // A number is neither of the two accepted forms, and the error text names the type that was
    // expected.
    EXPECT_NE(error("create_expense_with_lines", {{"request", 5}}).find("struct CreateExpenseRequest"),
              std::string::npos);
}

// RAISE(ABORT) undoes only the insert that fired the trigger; earlier statements in the same
// transaction stay until it is rolled back. The command therefore has to roll back the expense and
// the lines already written when a later line fails.
TEST_F(Expenses, FailedCreateStoresNothing) {
    // A line that the database refuses part-way through the lines.
    sql("CREATE TRIGGER refuse_line BEFORE INSERT ON expense_lines WHEN NEW.description = 'kapot' "
        "BEGIN SELECT RAISE(ABORT, 'line refused'); END");
    struct Case {
        Json expense;
        Json lines;
        std::string error;
    };
    // Each case has one fault. The first three are caught by the table's own constraints, and the
    // fourth fails at its second line, after "goed" was accepted. 2025-02-30 has the right shape
    // but is no calendar day, while 14-03-2025 has its parts in the wrong order.
    const std::vector<Case> cases = {
        {expense_json({{"payment_method", "crypto"}}), Json::array(), "CHECK constraint failed"},
        {expense_json({{"company_id", "nobody"}}), Json::array(), "FOREIGN KEY constraint failed"},
        {expense_json({{"business_id", "nobody"}}), Json::array(), "FOREIGN KEY constraint failed"},
        {expense_json(), {line_json("goed", 1), line_json("kapot", 2)}, "line refused"},
        {expense_json({{"date", "2025-02-30"}}), Json::array(), "geen geldige datum"},
        {expense_json({{"date", "14-03-2025"}}), Json::array(), "geen geldige datum"},
    };
    for (const auto& c : cases) {
        // The expected text is searched for within the answer, because the message may carry more
        // around it.
        const auto text = error("create_expense_with_lines", {{"request", {{"expense", c.expense}, {"lines", c.lines}}}});
        EXPECT_NE(text.find(c.error), std::string::npos) << text;
    }
    // Counted once after all cases: a single leftover row from any of them makes the total
    // non-zero.
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM expense_lines"), 0);
}

TEST_F(Expenses, ReceiptPathsOutsideAttachmentsAreRefusedWhenStored) {
    // A stored expense without a receipt, so the update command can be tried with the same paths
    // as the create command.
    const std::string id = create();
    // The paths break the rule in different ways: no attachments prefix, an absolute path, "." or
    // ".." as a part, no file name, or a doubled slash. The path with a NUL byte is given its
    // length, 12 + 3 = 15, because a plain literal would end at the NUL and turn into the
    // acceptable "attachments/a".
    const std::vector<std::string> hostile = {
        "ledgrin.db", "../x", "/etc/passwd", "attachments/../ledgrin.db", "attachments/./a.pdf",
        "attachments", "attachments/", "attachments//a.pdf", "", std::string("attachments/a\0b", 15),
        "./attachments/a.pdf"};
    for (const auto& path : hostile) {
        EXPECT_EQ(error("create_expense_with_lines",
                        {{"request", {{"expense", expense_json({{"receipt_path", path}})}, {"lines", Json::array()}}}}),
                  "Invalid path")
            << path;
        EXPECT_EQ(error("update_expense", {{"expense", expense_json({{"id", id}, {"receipt_path", path}})}}),
                  "Invalid path")
            << path;
    }
    // The one row is the expense created at the start; the refused creates added nothing and the
    // refused updates left its receipt_path null.
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses WHERE receipt_path IS NOT NULL"), 0);
    // A subfolder and an upper-case extension are accepted. No such file was written, so storing a
    // path does not require the file to exist.
    ok("update_expense", {{"expense", expense_json({{"id", id}, {"receipt_path", "attachments/sub/b.JPG"}})}});
    EXPECT_EQ(expense(id)["receipt_path"], "attachments/sub/b.JPG");
}

TEST_F(Expenses, UpdateWritesEditableFieldsOnlyAndClearsAbsentOptionals) {
    // business_id is a foreign key, so the business has to exist before an expense can refer to
    // it.
    sql("INSERT INTO businesses (id, company_id, name) VALUES ('b1', ?, 'Leverancier')", kCompany);
    const std::string id = create(expense_json({{"business_id", "b1"}, {"receipt_path", "attachments/r.pdf"},
                                                {"notes", "eerste"}}),
                                  {line_json("regel", 500)});
    const auto before = expense(id);
    const auto lines_before = lines_of(id);

    // Three kinds of field are mixed: editable ones with new values, company_id and created_at
    // which must keep their stored values, and business_id, receipt_path and notes which are left
    // out and must become null. An update replaces the whole editable part, so a caller that omits
    // an optional field erases it.
    ok("update_expense", {{"expense", {{"id", id},
                                       {"company_id", "other"},
                                       {"date", "2025-04-01"},
                                       {"description", "Monitor"},
                                       {"amount", 30000},
                                       {"vat_amount", 6300},
                                       {"category", "Kantoor"},
                                       {"payment_method", "cash"},
                                       {"paid_at", nullptr},
                                       {"created_at", "1999-01-01"}}}});
    auto after = expense(id);
    EXPECT_EQ(after["company_id"], kCompany);
    EXPECT_EQ(after["created_at"], before["created_at"]);
    EXPECT_TRUE(after["paid_at"].is_null());
    EXPECT_TRUE(after["business_id"].is_null());
    EXPECT_TRUE(after["receipt_path"].is_null());
    EXPECT_TRUE(after["notes"].is_null());
    EXPECT_EQ(after["date"], "2025-04-01");
    EXPECT_EQ(after["description"], "Monitor");
    EXPECT_EQ(after["amount"], 30000);
    EXPECT_EQ(after["vat_amount"], 6300);
    EXPECT_EQ(after["category"], "Kantoor");
    EXPECT_EQ(after["payment_method"], "cash");
    // The payload has no lines key, and that leaves the stored lines untouched down to their ids.
    EXPECT_EQ(types::dump(lines_of(id)), types::dump(lines_before));

    // The rest of this expense is valid, so the refusal can only be about the id.
    EXPECT_EQ(error("update_expense", {{"expense", expense_json({{"id", "unknown"}})}}),
              "Deze uitgave bestaat niet meer.");
    EXPECT_NE(error("update_expense", {{"expense", expense_json({{"id", id}, {"date", "2025-13-01"}})}})
                  .find("geen geldige datum"),
              std::string::npos);
    // Still the date of the successful update above: the refused one, with month 13, wrote
    // nothing.
    EXPECT_EQ(expense(id)["date"], "2025-04-01");
}

// Paid means that paid_at is not null, whatever text it holds. Both edit commands must refuse such
// an expense, while deleting it stays allowed.
TEST_F(Expenses, PaidExpenseRefusesBothEditsButCanBeDeleted) {
    const std::string paid = create(expense_json(), {line_json("regel", 500)});
    ok("mark_expense_as_paid", {{"expenseId", paid}});
    // An empty paid_at counts as paid too.
    const std::string empty_paid = create(expense_json(), {line_json("regel", 500)});
    // Written directly, because the mark command stamps a real time and would not leave an empty
    // value.
    sql("UPDATE expenses SET paid_at = '' WHERE id = ?", empty_paid);

    for (const auto& id : {paid, empty_paid}) {
        // Taken before the refused edits, so the comparisons below show that neither the row nor
        // its lines moved.
        const auto row = types::dump(expense(id));
        const auto lines = types::dump(lines_of(id));
        EXPECT_EQ(error("update_expense", {{"expense", expense_json({{"id", id}, {"description", "anders"}})}}),
                  "Een betaalde uitgave kan niet worden bewerkt.");
        EXPECT_EQ(error("update_expense_lines", {{"expenseId", id}, {"lines", {line_json("nieuw", 1)}}}),
                  "Een betaalde uitgave kan niet worden bewerkt.");
        EXPECT_EQ(types::dump(expense(id)), row);
        EXPECT_EQ(types::dump(lines_of(id)), lines);
        // Each round removes its own expense, which is why both tables must be empty after the
        // loop.
        EXPECT_TRUE(ok("delete_expense", {{"id", id}}).is_null());
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM expense_lines"), 0);
    // Even with no lines to write, an unknown expense is an error and not a silent success.
    EXPECT_EQ(error("update_expense_lines", {{"expenseId", "unknown"}, {"lines", Json::array()}}),
              "Deze uitgave bestaat niet meer.");
}

TEST_F(Expenses, UpdateLinesReplacesAllUnderNewIdsAndLeavesAmounts) {
    const std::string id = create(expense_json(), {line_json("a", 100), line_json("b", 200)});
    const auto first = lines_of(id);
    // The stored lines go back as an editor would send them, with their current ids and times. The
    // command must treat these as new lines and not reuse either value.
    ok("update_expense_lines", {{"expenseId", id}, {"lines", first}});
    const auto second = lines_of(id);
    ASSERT_EQ(second.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(second[i]["description"], first[i]["description"]);
        EXPECT_NE(second[i]["id"], first[i]["id"]);
        // The two calls run moments apart on the real clock, so this holds only while the stamps
        // are finer than whole seconds.
        EXPECT_NE(second[i]["created_at"], first[i]["created_at"]);
    }

    // A refused line leaves the old lines in place.
    sql("CREATE TRIGGER refuse_line BEFORE INSERT ON expense_lines WHEN NEW.description = 'kapot' "
        "BEGIN SELECT RAISE(ABORT, 'line refused'); END");
    // Line "c" is acceptable and only the second one fails, so both the removal of the old lines
    // and the insert of "c" have to be undone.
    EXPECT_EQ(error("update_expense_lines", {{"expenseId", id}, {"lines", {line_json("c", 1), line_json("kapot", 2)}}}),
              "line refused");
    EXPECT_EQ(types::dump(lines_of(id)), types::dump(second));

    // An empty list is a real instruction: it removes all lines. The expense keeps its 120000 and
    // 25200, since the amounts are not recalculated from the lines.
    ok("update_expense_lines", {{"expenseId", id}, {"lines", Json::array()}});
    EXPECT_EQ(lines_of(id).size(), 0u);
    EXPECT_EQ(expense(id)["amount"], 120000);
    EXPECT_EQ(expense(id)["vat_amount"], 25200);
}

TEST_F(Expenses, AnEditWithItsLinesIsStoredWholeOrNotAtAll) {
    const std::string id = create(expense_json(), {line_json("a", 100), line_json("b", 200)});
    const auto row_before = types::dump(expense(id));
    const auto lines_before = types::dump(lines_of(id));
    // The new amounts match lines of 100 + 200 = 300, with 63 as 21% of that, so the same edit can
    // succeed later with good lines.
    const Json edited = expense_json({{"id", id}, {"description", "Monitor"}, {"amount", 300}, {"vat_amount", 63}});

    // The expense is written first; a line that fails after it takes the expense back too.
    sql("CREATE TRIGGER refuse_line BEFORE INSERT ON expense_lines WHEN NEW.description = 'kapot' "
        "BEGIN SELECT RAISE(ABORT, 'line refused'); END");
    Json too_big = line_json("te groot", 1);
    // The value fits in an int64_t with plenty of room; it is refused by a narrower range for
    // amounts.
    too_big["total"] = int64_t{200'000'000'000'000};
    const std::pair<Json, std::string> refused[] = {
        {Json::array({line_json("c", 100), line_json("kapot", 200)}), "line refused"},
        {Json::array({line_json("c", 100), too_big}), "valt buiten het bereik"},
    };
    // The two refusals have different causes, a database trigger and a range check, but both must
    // leave the expense and its lines exactly as they were.
    for (const auto& [lines, refusal] : refused) {
        const std::string answer = error("update_expense", {{"expense", edited}, {"lines", lines}});
        EXPECT_NE(answer.find(refusal), std::string::npos) << answer;
        EXPECT_EQ(types::dump(expense(id)), row_before) << answer;
        EXPECT_EQ(types::dump(lines_of(id)), lines_before) << answer;
    }

    // The same edit as in the refused rounds, now with good lines, which shows that the lines
    // alone caused the refusals.
    ok("update_expense", {{"expense", edited}, {"lines", {line_json("c", 100), line_json("d", 200)}}});
    EXPECT_EQ(expense(id)["description"], "Monitor");
    EXPECT_EQ(expense(id)["amount"], 300);
    const auto stored = lines_of(id);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]["description"], "c");
    EXPECT_EQ(stored[1]["description"], "d");
    EXPECT_EQ(stored[0]["expense_id"], id);

    // Without lines the stored lines stay; a paid expense refuses both at once.
    ok("update_expense", {{"expense", expense_json({{"id", id}, {"description", "Scherm"}})}});
    EXPECT_EQ(types::dump(lines_of(id)), types::dump(stored));
    ok("mark_expense_as_paid", {{"expenseId", id}});
    // An empty list would normally clear the lines, so their survival shows that the paid check
    // stops the line part too.
    EXPECT_EQ(error("update_expense", {{"expense", edited}, {"lines", Json::array()}}),
              "Een betaalde uitgave kan niet worden bewerkt.");
    EXPECT_EQ(types::dump(lines_of(id)), types::dump(stored));
}

TEST_F(Expenses, MarkPaidStampsTheLatestCallAndIgnoresUnknownIds) {
    const std::string id = create();
    // Fixes the time only after the expense exists, so the expected paid_at values can be written
    // out exactly.
    util::ScopedFixedClock clock(*util::parse_utc("2025-05-01T10:00:00Z"));
    ok("mark_expense_as_paid", {{"expenseId", id}});
    // The time goes in with a Z and is stored with the offset written as +00:00.
    EXPECT_EQ(expense(id)["paid_at"], "2025-05-01T10:00:00+00:00");
    clock.set(*util::parse_utc("2025-05-02T11:30:00Z"));
    ok("mark_expense_as_paid", {{"expenseId", id}});
    // Marking a paid expense again is allowed and moves the stamp to the later call.
    EXPECT_EQ(expense(id)["paid_at"], "2025-05-02T11:30:00+00:00");
    EXPECT_EQ(error("mark_expense_as_paid", {{"expenseId", "unknown"}}), "Deze uitgave bestaat niet meer.");
}

TEST_F(Expenses, ListIsNewestDateFirstAcrossCompanies) {
    EXPECT_EQ(ok("get_expenses").size(), 0u);
    // Asking for the lines of an unknown expense answers an empty list, unlike the edit commands,
    // which refuse it.
    EXPECT_EQ(lines_of("unknown").size(), 0u);
    add_company("c2");
    // Created as old, new, middle, so neither the order of creation nor its reverse gives the
    // expected list; only sorting by date does. The newest one belongs to the other company, which
    // shows that the list is not limited to one.
    create(expense_json({{"date", "2025-01-05"}, {"description", "oud"}}));
    create(expense_json({{"date", "2025-06-01"}, {"description", "nieuw"}, {"company_id", "c2"}}));
    create(expense_json({{"date", "2025-03-10"}, {"description", "midden"}}));
    auto list = ok("get_expenses");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["description"], "nieuw");
    EXPECT_EQ(list[1]["description"], "midden");
    EXPECT_EQ(list[2]["description"], "oud");

    // One expense asked for by its id: that one alone, as listed; an unknown id, none.
    const OJson one = ok("get_expenses", {{"expenseId", list[1]["id"].get<std::string>()}});
    ASSERT_EQ(one.size(), 1u);
    // Compared with the whole list entry, so asking for one expense has to give the same fields as
    // listing them all.
    EXPECT_EQ(one[0], list[1]);
    EXPECT_EQ(ok("get_expenses", {{"expenseId", "unknown"}}).size(), 0u);
}

TEST_F(Expenses, DeleteRemovesRowLinesAndExactlyItsOwnReceipt) {
    // Two expenses with a file each, so that removing too much would show in the second.
    const std::string mine = receipt("mine.pdf");
    const std::string other = receipt("other.pdf");
    const std::string id = create(expense_json({{"receipt_path", mine}}), {line_json("a", 1), line_json("b", 2)});
    const std::string keep = create(expense_json({{"receipt_path", other}}), {line_json("c", 3)});

    EXPECT_TRUE(ok("delete_expense", {{"id", id}}).is_null());
    EXPECT_FALSE(fs::exists(data / mine));
    EXPECT_TRUE(fs::exists(data / other));
    EXPECT_TRUE(fs::exists(data / "ledgrin.db"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses"), 1);
    // Only "c" is left: the two lines of the deleted expense went with it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM expense_lines"), 1);

    // Unknown ids, and a receipt that is already gone, are no error.
    EXPECT_TRUE(ok("delete_expense", {{"id", id}}).is_null());
    // The file is removed first, so the delete meets a stored path that leads nowhere and still
    // has to drop the row.
    fs::remove(data / other);
    EXPECT_TRUE(ok("delete_expense", {{"id", keep}}).is_null());
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses"), 0);
}

TEST_F(Expenses, DeleteNeverRemovesAFileOutsideAttachments) {
    // Stored paths that no command accepts, as an older or edited database
    // may hold them: each row goes, no file outside attachments does.
    const fs::path outside = t.root / "x";
    // This is the file that "../x" reaches when it is resolved from the data folder.
    testing_support::write_text(outside, "keep");
    const fs::path absolute = t.root / "absolute.txt";
    testing_support::write_text(absolute, "keep");
    testing_support::write_text(data / "notes.txt", "keep");
    // The link leads from attachments back to the data folder, so "attachments/up/ledgrin.db"
    // names the database without containing "..". Checking the text of the path is not enough to
    // catch it.
    fs::create_directory_symlink("..", data / "attachments" / "up");
    fs::create_symlink("../notes.txt", data / "attachments" / "link.txt");
    fs::create_directories(data / "attachments" / "empty");
    // A link outside attachments that points back in: the link itself must stay.
    testing_support::write_text(data / "attachments" / "real.pdf", "scan");
    // Fully resolved, "attachments/up/back-in.pdf" ends at real.pdf, inside attachments, yet the
    // entry a delete would remove is this link in the data folder. The place of the entry itself
    // has to be checked, not only the place it leads to.
    fs::create_symlink("attachments/real.pdf", data / "back-in.pdf");

    const std::vector<std::string> paths = {"ledgrin.db", "../x", absolute.string(), "attachments/../ledgrin.db",
                                            "attachments/up/ledgrin.db", "attachments/up/notes.txt",
                                            "attachments/up/back-in.pdf",
                                            "attachments/link.txt", "attachments", "attachments/empty",
                                            "attachments/up/attachments/../ledgrin.db"};
    for (const auto& path : paths) {
        const std::string id = create();
        // Put in behind the commands' backs, since create and update refuse such paths.
        sql("UPDATE expenses SET receipt_path = ? WHERE id = ?", path, id);
        // A path that may not be deleted does not block the delete: the row goes and the command
        // reports success.
        EXPECT_TRUE(ok("delete_expense", {{"id", id}}).is_null()) << path;
        EXPECT_EQ(count("SELECT COUNT(*) FROM expenses"), 0) << path;
    }
    EXPECT_TRUE(fs::exists(data / "ledgrin.db"));
    EXPECT_EQ(testing_support::read_text(outside), "keep");
    EXPECT_EQ(testing_support::read_text(absolute), "keep");
    EXPECT_EQ(testing_support::read_text(data / "notes.txt"), "keep");
    // Removing an empty folder succeeds with the ordinary file removal call, so this case needs a
    // check that the target is a file.
    EXPECT_TRUE(fs::is_directory(data / "attachments" / "empty"));
    EXPECT_TRUE(fs::is_symlink(data / "back-in.pdf"));
    EXPECT_TRUE(fs::exists(data / "attachments" / "real.pdf"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses"), 0);
}

TEST_F(Expenses, DeleteWithoutUsableConfigDeletesTheRowAndKeepsTheReceipt) {
    // Covers a missing file, text that does not parse, JSON that is not an object, and a data_path
    // that is null or a number. The first entry is a marker: the loop removes the file for it.
    const std::vector<std::string> configs = {"", "not json", "[1]", R"({"data_path": null})", R"({"data_path": 3})"};
    for (const auto& config : configs) {
        const std::string path = receipt("r.pdf");
        // From the second round on, the config left by the previous round is already unusable, so
        // creating an expense with a receipt path must not depend on it.
        const std::string id = create(expense_json({{"receipt_path", path}}), {line_json("a", 1)});
        if (config.empty())
            fs::remove(t.config_dir() / "config.json");
        else
            testing_support::write_text(t.config_dir() / "config.json", config);
        EXPECT_TRUE(ok("delete_expense", {{"id", id}}).is_null()) << config;
        // Without a data folder the command cannot tell where the receipt is, so the file stays
        // while the row and its lines still go.
        EXPECT_TRUE(fs::exists(data / path)) << config;
        EXPECT_EQ(count("SELECT COUNT(*) FROM expenses"), 0) << config;
        EXPECT_EQ(count("SELECT COUNT(*) FROM expense_lines"), 0) << config;
    }
}

}  // namespace
