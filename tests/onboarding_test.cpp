/*
 * Runs the onboarding commands through a real dispatcher on a temporary application folder and
 * checks what they leave behind. A test prepares a data folder or a config.json, sends a command,
 * and compares the answer, the log, the config text and the database rows with exact expected
 * values. The config file links the commands: onboarding or linking writes it, check_onboarding
 * reads it, and reinitialize_database then opens the database it names. Failure tests also compare
 * the state from before and after the command, because a refused step must leave the previous
 * configuration in place.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <sstream>

#include "database/database.h"
#include "database/migrations.h"
#include "database/schema.h"
#include "logger/logger.h"
#include "shell/command_table.h"
#include "support/db_rows.h"
#include "support/test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;
using types::Json;

namespace {

// The id equals the one onboarding gives its own company, which the first test reads back. Columns
// not named here keep their schema defaults.
const char* kCompanyRow =
    "INSERT INTO companies (id, name, legal_form, address, country) "
    "VALUES ('00000000-0000-0000-0000-000000000001', 'Bakkerij', 'sole_proprietor', 'Dorpsstraat 1', 'NL');";

// Log lines of a first onboarding that follow the "Starting onboarding" line. That first line
// holds the data path, so a test puts it in front itself. The company name is logged trimmed,
// which is why it is plain here while the test enters it with blanks around it.
const std::vector<std::string> kFreshLog = {
    "[INFO] Created directory structure",    "[INFO] Creating database schema",
    "[INFO] Inserting company: Bakkerij Noord", "[INFO] Seeding default expense categories",
    "[INFO] Default categories seeded successfully", "[INFO] Onboarding completed successfully"};

// vat_number and phone are empty texts on purpose: on a first insert they are stored as empty
// text, not as NULL, and the row checks depend on that difference.
Json full_company(const std::string& name) {
    return Json{{"name", name},          {"kvk_number", "12345678"}, {"vat_number", ""},
                {"iban", "NL00BANK0123456789"}, {"address", "Dorpsstraat 1"}, {"email", "info@noord.nl"},
                {"phone", ""}};
}

// The indented form of config.json, with the path escaped as JSON requires.
std::string config_bytes(const std::string& escaped_path) {
    // The path goes in as it is given, so the caller must already have escaped quotes and
    // backslashes. The text has no newline at its end, and comparisons with the file are byte for
    // byte.
    return "{\n  \"data_path\": \"" + escaped_path + "\",\n  \"initialized\": true\n}";
}

// Each test gets a new object of this type, so no folder, config or log carries over between
// tests. The order of the members matters: the dispatcher and the config path are both built from
// t, which therefore has to be declared first.
struct OnboardingTest : ::testing::Test {
    TestApp t;
    shell::Dispatcher d{t.app, shell::command_table()};
    fs::path config = t.config_dir() / "config.json";

    // Initialised before any command runs, since nearly every test reads the log. The assertion
    // ends the test here if the logger can't start, rather than letting later log comparisons fail
    // confusingly.
    void SetUp() override { ASSERT_TRUE(logger::init_logger(t.app.log_dir()).ok()); }

    // "[LEVEL] message" of every log line, without the time.
    std::vector<std::string> log_lines() const {
        std::vector<std::string> out;
        std::istringstream in(t.log_text());
        // The search finds the bracket that closes the time, and two characters further the level
        // begins. In "[t] [INFO] x" it finds position 2, so the text from position 4 is kept:
        // "[INFO] x".
        for (std::string line; std::getline(in, line);) out.push_back(line.substr(line.find("] [") + 2));
        return out;
    }
    // Removing a file that isn't there is no error, so this may run before anything was logged.
    // Callers count on the next message starting the file again, so that log_lines then shows a
    // single command's output.
    void clear_log() const { fs::remove(t.log_dir() / "ledgrin.log"); }

    ledgrin::Result<types::OJson> onboard(const std::string& path, const Json& company) {
        return call(d, "initialize_onboarding", Json{{"dataPath", path}, {"company", company}});
    }
    ledgrin::Result<types::OJson> link(const std::string& path) {
        return call(d, "use_existing_database", Json{{"dataPath", path}});
    }
    // Folds success and failure into one string, so that one comparison covers both and a mismatch
    // prints the actual error. A command that succeeds without a value gives "null", the same text
    // check_onboarding gives when there is no usable set-up.
    std::string answer(const ledgrin::Result<types::OJson>& r) const { return r.ok() ? types::dump(*r) : r.error(); }

    // A data folder holding a database with the company, as a release writes it.
    fs::path ready_folder(const std::string& name) {
        // Uses the base schema without migrations and without expense categories, and writes no
        // config.json. A test that needs the folder to be configured, or the company to be gone,
        // arranges that afterwards.
        const fs::path folder = t.root / name;
        fs::create_directories(folder);
        exec_sql(folder / "ledgrin.db", std::string(database::kSchemaSql) + kCompanyRow);
        return folder;
    }
};

}  // namespace

TEST_F(OnboardingTest, NewFolderEndToEnd) {
    // There is no config.json yet, which counts as a first start and not as an error.
    EXPECT_EQ(answer(call(d, "check_onboarding")), "null");
    // The space, the accented letter and the quotes try the path in the file system, the log and
    // the JSON text at once.
    const fs::path folder = t.root / "Mijn administratie" / "Café \"Noord\"";
    ASSERT_EQ(answer(onboard(folder.string(), full_company("  Bakkerij Noord \t"))), "null");

    // Only the quotes gain a backslash; the accented letter stays as plain UTF-8 in config.json.
    const std::string escaped = (t.root / "Mijn administratie").string() + "/Café \\\"Noord\\\"";
    EXPECT_EQ(read_text(config), config_bytes(escaped));
    std::vector<std::string> expected_log = {"[INFO] Starting onboarding: data_path=" + folder.string()};
    expected_log.insert(expected_log.end(), kFreshLog.begin(), kFreshLog.end());
    EXPECT_EQ(log_lines(), expected_log);

    EXPECT_TRUE(fs::is_directory(folder / "attachments"));
    const fs::path file = folder / "ledgrin.db";
    // SQLite's own bookkeeping tables start with sqlite_ and are left out of the count.
    EXPECT_EQ(column(file, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"),
              std::vector<std::string>{"15"});
    EXPECT_EQ(column_names(file, "companies").size(), 21u);
    // Covers all 21 columns: entered values, fixed defaults and columns left NULL, which the
    // helper shows as the text "NULL". The creation time changes per run, so only its length is
    // compared: 19 characters, as in "2020-01-01 00:00:00".
    EXPECT_EQ(rows(file, "SELECT id, name, legal_form, address, country, kvk_number, vat_number, iban, email, phone, "
                         "default_payment_term, is_kor, date_format, currency, currency_symbol, decimal_separator, "
                         "thousands_separator, trade_name, bic, logo_path, length(created_at) FROM companies"),
              (Rows{{"00000000-0000-0000-0000-000000000001", "Bakkerij Noord", "sole_proprietor", "Dorpsstraat 1",
                     "NL", "12345678", "", "NL00BANK0123456789", "info@noord.nl", "", "30", "0", "DD-MM-YYYY", "EUR",
                     "€", ",", ".", "NULL", "NULL", "NULL", "19"}}));
    // The expected names come from the table in the code, so a changed category list needs no
    // change here. Sorting by rowid makes the order of insertion part of the check.
    std::vector<std::string> names;
    for (const auto& c : database::kDefaultCategories) names.push_back(c.name);
    EXPECT_EQ(column(file, "SELECT name FROM expense_categories WHERE company_id = "
                           "'00000000-0000-0000-0000-000000000001' AND is_vat_deductible = 1 AND is_active = 1 "
                           "ORDER BY rowid"),
              names);

    EXPECT_EQ(answer(call(d, "check_onboarding")), "{\"data_path\":\"" + escaped + "\",\"initialized\":true}");
    // Onboarding never touches the managed state; reopening does, and migrates.
    EXPECT_FALSE(t.app.database().is_open());
    // Opening through the application runs the migrations, which take companies from the 21
    // columns checked above to 31.
    ASSERT_EQ(answer(call(d, "reinitialize_database")), "null");
    EXPECT_EQ(column_names(file, "companies").size(), 31u);
}

TEST_F(OnboardingTest, OnboardingAgainUpdatesTheEnteredFieldsInPlaceAndKeepsEverythingElse) {
    const fs::path folder = t.root / "data";
    ASSERT_EQ(answer(onboard(folder.string(), full_company("Bakkerij Noord"))), "null");
    // The migrations have to run first, because the update below sets primary_color, which isn't
    // among the 21 columns of a new database.
    ASSERT_EQ(answer(call(d, "reinitialize_database")), "null");
    const fs::path file = folder / "ledgrin.db";
    // Changes values that the onboarding form doesn't enter, switches off one category, and adds
    // rows that hang off the company: a business with a contact, an invoice with a line, and an
    // expense. If onboarding deleted and recreated the company instead of updating it, or seeded
    // the categories afresh, the checks below could show the loss.
    exec_sql(file,
             "UPDATE companies SET legal_form = 'bv', trade_name = 'Noord', primary_color = '#112233', "
             "created_at = '2020-01-01 00:00:00';"
             "UPDATE expense_categories SET is_active = 0 WHERE name = 'Reiskosten';"
             "INSERT INTO businesses (id, company_id, name) VALUES ('b1', '00000000-0000-0000-0000-000000000001', 'Molen');"
             "INSERT INTO business_contacts (id, business_id, first_name, last_name) VALUES ('c1', 'b1', 'An', 'Jansen');"
             "INSERT INTO invoices (id, company_id, business_id, contact_id, invoice_number, invoice_date, due_date, "
             "status, subtotal, vat_total, total) VALUES ('i1', '00000000-0000-0000-0000-000000000001', 'b1', 'c1', "
             "'2024-001', '2024-01-01', '2024-01-31', 'sent', 100, 21, 121);"
             "INSERT INTO invoice_lines (id, invoice_id, description, quantity, unit_price, vat_rate, total) "
             "VALUES ('l1', 'i1', 'Brood', 1, 100, 21, 100);"
             "INSERT INTO expenses (id, company_id, date, description, amount, vat_amount, category, payment_method) "
             "VALUES ('e1', '00000000-0000-0000-0000-000000000001', '2024-01-02', 'Meel', 500, 105, 'Overig', 'card');");
    clear_log();

    // Covers each way of leaving a field out when a company is already stored: kvk_number is
    // empty, iban is null and address is missing. All three keep their old value, while the filled
    // fields replace it. So kvk_number stays "12345678" and vat_number goes from empty to
    // "NL001234567B01".
    Json again = {{"name", " Bakkerij Zuid "}, {"kvk_number", ""},  {"vat_number", "NL001234567B01"},
                  {"iban", nullptr},           {"email", "zuid@x.nl"}, {"phone", ""}};
    ASSERT_EQ(answer(onboard(folder.string(), again)), "null");
    // Differs from a first run only in the schema line. The "Inserting company" message also
    // appears when an existing row is updated.
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"[INFO] Starting onboarding: data_path=" + folder.string(),
                                                     "[INFO] Created directory structure",
                                                     "[INFO] Database schema already exists",
                                                     "[INFO] Inserting company: Bakkerij Zuid",
                                                     "[INFO] Seeding default expense categories",
                                                     "[INFO] Default categories seeded successfully",
                                                     "[INFO] Onboarding completed successfully"}));
    EXPECT_EQ(rows(file, "SELECT name, kvk_number, vat_number, iban, address, email, phone, legal_form, trade_name, "
                         "primary_color, created_at FROM companies"),
              (Rows{{"Bakkerij Zuid", "12345678", "NL001234567B01", "NL00BANK0123456789", "Dorpsstraat 1",
                     "zuid@x.nl", "", "bv", "Noord", "#112233", "2020-01-01 00:00:00"}}));
    // The six counts show that no linked row was lost and that seeding added no duplicates: there
    // are still 7 categories. The final 0 shows that the switched-off category wasn't turned on
    // again.
    EXPECT_EQ(rows(file, "SELECT (SELECT COUNT(*) FROM businesses), (SELECT COUNT(*) FROM business_contacts), "
                         "(SELECT COUNT(*) FROM invoices), (SELECT COUNT(*) FROM invoice_lines), "
                         "(SELECT COUNT(*) FROM expenses), (SELECT COUNT(*) FROM expense_categories), "
                         "(SELECT is_active FROM expense_categories WHERE name = 'Reiskosten')"),
              (Rows{{"1", "1", "1", "1", "1", "7", "0"}}));
}

TEST_F(OnboardingTest, OptionalFieldsStoreNullAnEmptyTextOrTheAddressPlaceholder) {
    struct Case {
        Json company;
        Rows stored;  // address, kvk_number, email
    };
    // On a first insert a missing or null field becomes NULL, except the address, which becomes
    // "-". An empty text is stored as empty, the address included. Keys that onboarding doesn't
    // know, such as "other", are ignored.
    const std::vector<Case> cases = {
        {Json{{"name", "A"}}, {{"-", "NULL", "NULL"}}},
        {Json{{"name", "A"}, {"address", nullptr}, {"kvk_number", nullptr}}, {{"-", "NULL", "NULL"}}},
        {Json{{"name", "A"}, {"address", ""}, {"kvk_number", ""}, {"email", "a@b.nl"}, {"other", 1}},
         {{"", "", "a@b.nl"}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // A separate folder per case makes each one a first insert; in a shared folder the second
        // case would update the row of the first.
        const fs::path folder = t.root / ("data" + std::to_string(i));
        ASSERT_EQ(answer(onboard(folder.string(), cases[i].company)), "null") << i;
        EXPECT_EQ(rows(folder / "ledgrin.db", "SELECT address, kvk_number, email FROM companies"), cases[i].stored) << i;
    }
}

TEST_F(OnboardingTest, AnOlderDatabaseGetsTheMissingEarlyColumnsFirst) {
    const fs::path folder = ready_folder("old");
    // Takes away two columns to imitate an older database, and the company as well, so that
    // onboarding has to insert one after repairing the tables.
    exec_sql(folder / "ledgrin.db",
             "DELETE FROM companies; ALTER TABLE invoices DROP COLUMN sent_at;"
             "ALTER TABLE business_contacts DROP COLUMN gender;");
    ASSERT_EQ(answer(onboard(folder.string(), full_company("Bakkerij Noord"))), "null");
    const auto lines = log_lines();
    // Skips the start and directory lines, then takes four. Their order is the point: the columns
    // must be added before the company is inserted.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 6),
              (std::vector<std::string>{"[INFO] Database schema already exists",
                                        "[INFO] Adding sent_at column to invoices table",
                                        "[INFO] Adding gender column to business_contacts table",
                                        "[INFO] Inserting company: Bakkerij Noord"}));
    // An added column lands at the end of its table, so finding it last shows that it was put back
    // by onboarding.
    EXPECT_EQ(column_names(folder / "ledgrin.db", "business_contacts").back(), "gender");
    EXPECT_EQ(column_names(folder / "ledgrin.db", "invoices").back(), "sent_at");
}

TEST_F(OnboardingTest, AFailedDatabaseStepLeavesTheDatabaseAndConfigAsTheyWere) {
    struct Case {
        const char* what;
        std::string setup;  // run on a database that has the tables but no company
        std::string error;
        std::string log;
    };
    // The two cases fail at different depths. The first stops at the company insert itself; in the
    // second the company is already in and the trigger refuses a category, so earlier inserts must
    // be undone too.
    const std::vector<Case> cases = {
        {"company columns missing", "ALTER TABLE companies DROP COLUMN date_format;",
         "table companies has no column named date_format",
         "[ERROR] Failed to insert company: table companies has no column named date_format"},
        {"a category refused",
         "CREATE TRIGGER refuse BEFORE INSERT ON expense_categories WHEN NEW.name = 'Apparatuur' "
         "BEGIN SELECT RAISE(ABORT, 'geweigerd'); END;",
         "geweigerd", "[ERROR] Failed to insert category Apparatuur: geweigerd"},
    };
    // Names another folder, so a config written before the database work had succeeded would show
    // up as a changed text.
    const std::string previous = "{\"data_path\": \"/elders\", \"initialized\": true}";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = ready_folder(c.what);
        const fs::path file = folder / "ledgrin.db";
        // Dropping gender gives onboarding a schema change to make before the failing step, so the
        // test also proves that this change is rolled back with the rows.
        exec_sql(file, "DELETE FROM companies; ALTER TABLE business_contacts DROP COLUMN gender;" + c.setup);
        write_text(config, previous);
        clear_log();
        // Taken after the setup, so it holds the case's own alterations. The sql column contains
        // the full table definitions, which makes an added column visible in the comparison.
        const Rows before = rows(file, "SELECT type, name, sql FROM sqlite_master ORDER BY name");

        EXPECT_EQ(answer(onboard(folder.string(), full_company("Bakkerij Noord"))), c.error);
        EXPECT_EQ(log_lines().back(), c.log);
        EXPECT_EQ(read_text(config), previous);
        // The column added on the way is gone again, and so is the company.
        EXPECT_EQ(rows(file, "SELECT type, name, sql FROM sqlite_master ORDER BY name"), before);
        EXPECT_EQ(rows(file, "SELECT (SELECT COUNT(*) FROM companies), (SELECT COUNT(*) FROM expense_categories)"),
                  (Rows{{"0", "0"}}));
    }

    // A file of plain x characters has no SQLite header. It must be refused with its contents
    // intact, not overwritten with a new database.
    const fs::path folder = t.root / "not-a-database";
    write_text(folder / "ledgrin.db", std::string(4096, 'x'));
    EXPECT_EQ(answer(onboard(folder.string(), full_company("Bakkerij Noord"))), "file is not a database");
    EXPECT_EQ(log_lines().back(), "[ERROR] Failed to open database: file is not a database");
    EXPECT_EQ(read_text(folder / "ledgrin.db"), std::string(4096, 'x'));
    EXPECT_EQ(read_text(config), previous);
}

TEST_F(OnboardingTest, FolderAndConfigFailuresAnswerTheSystemsMessage) {
    struct Case {
        const char* what;
        std::function<fs::path()> setup;  // answers the data folder to use
        std::string error;
        std::string log_prefix;
    };
    // The setups are functions because they build on each other and must run just before their own
    // case. The third makes the config folder a file, which works only because the first two fail
    // before that folder is created; the fourth removes that file again. Keep this order.
    const std::vector<Case> cases = {
        {"data folder under a file",
         [&] {
             write_text(t.root / "file", "x");
             return t.root / "file" / "data";
         },
         "Not a directory (os error 20)", "Failed to create data directory: "},
        {"attachments is a file",
         [&] {
             write_text(t.root / "d1" / "attachments", "x");
             return t.root / "d1";
         },
         "Not a directory (os error 20)", "Failed to create attachments directory: "},
        {"config folder under a file",
         [&] {
             write_text(t.config_dir(), "x");
             return t.root / "d3";
         },
         "Not a directory (os error 20)", "Failed to create config directory: "},
        {"config.json is a folder",
         [&] {
             fs::remove_all(t.config_dir());
             fs::create_directories(config);
             return t.root / "d2";
         },
         "Is a directory (os error 21)", "Failed to write config: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = c.setup();
        EXPECT_EQ(answer(onboard(folder.string(), full_company("Bakkerij Noord"))), c.error);
        EXPECT_EQ(log_lines().back(), "[ERROR] " + c.log_prefix + c.error);
    }
    // The failed config write left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(t.config_dir()), fs::directory_iterator()), 1);
}

TEST_F(OnboardingTest, UnsuitableArgumentsAreRefusedBeforeAnythingHappens) {
    // The length 2 is needed: without it the text would end at the zero character and the path
    // would be a valid one ending in "a". The check on folder "a" below catches a path cut off in
    // that way.
    const std::string nul_path = (t.root / "a").string() + std::string("\0b", 2);
    struct Case {
        const char* command;
        Json payload;
        std::string error;
    };
    const Json company = full_company("Bakkerij");
    // The blank name includes a non-breaking space, so trimming has to go beyond ASCII blanks. The
    // company cases use a path that is otherwise acceptable, so the error can only come from the
    // company argument.
    const std::vector<Case> cases = {
        {"initialize_onboarding", {{"dataPath", ""}, {"company", company}}, "Geen map gekozen"},
        {"initialize_onboarding", {{"dataPath", "relatief/pad"}, {"company", company}},
         "Gekozen map moet een volledig pad zijn"},
        {"initialize_onboarding", {{"dataPath", nul_path}, {"company", company}}, "Gekozen map bevat een ongeldig teken"},
        {"initialize_onboarding", {{"dataPath", (t.root / "x").string()}, {"company", full_company(" \t\u00a0")}},
         "Bedrijfsnaam mag niet leeg zijn."},
        {"initialize_onboarding", {{"dataPath", (t.root / "x").string()}},
         "invalid args `company` for command `initialize_onboarding`: command initialize_onboarding missing required "
         "key company"},
        {"initialize_onboarding", {{"dataPath", (t.root / "x").string()}, {"company", {{"name", 5}}}},
         "invalid args `company` for command `initialize_onboarding`: invalid type: integer `5`, expected a string"},
        {"use_existing_database", {{"dataPath", ""}}, "Geen map gekozen"},
        {"use_existing_database", {{"dataPath", "."}}, "Gekozen map moet een volledig pad zijn"},
        {"use_existing_database", {{"dataPath", nul_path}}, "Gekozen map bevat een ongeldig teken"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer(call(d, c.command, c.payload)), c.error) << c.payload.dump();
    }
    // Even the "Starting onboarding" line is absent, so the arguments are checked before the first
    // log message and before any folder is made.
    EXPECT_EQ(t.log_text(), "");
    EXPECT_FALSE(fs::exists(t.root / "config"));
    EXPECT_FALSE(fs::exists(t.root / "a"));
    EXPECT_FALSE(fs::exists(t.root / "x"));
}

TEST_F(OnboardingTest, CheckOnboardingAnswersTheRecordOnlyForACompleteSetUp) {
    const fs::path ready = ready_folder("ready");
    const fs::path empty_db = ready_folder("empty");
    exec_sql(empty_db / "ledgrin.db", "DELETE FROM companies");
    const fs::path no_table = t.root / "no-table";
    // The comma expression creates the folder first and then yields the database path, since
    // SQLite doesn't create missing folders.
    exec_sql((fs::create_directories(no_table), no_table / "ledgrin.db"), "CREATE TABLE other (x)");
    const fs::path junk = t.root / "junk";
    write_text(junk / "ledgrin.db", std::string(4096, 'x'));
    auto cfg = [](const fs::path& folder, bool initialized) {
        return Json{{"data_path", folder.string()}, {"initialized", initialized}}.dump();
    };
    const std::string record = "{\"data_path\":\"" + ready.string() + "\",\"initialized\":true}";
    struct Case {
        std::optional<std::string> file;  // absent: no config.json
        std::string answer;
    };
    // Three kinds of outcome: the record for a complete set-up, "null" for a readable config
    // without a usable company, and an error for a config that breaks the expected form. The
    // record is built anew, so extra keys disappear and data_path comes first whatever the order
    // in the file. A newline at the end is accepted.
    const std::vector<Case> cases = {
        {std::nullopt, "null"},
        {cfg(ready, true), record},
        {"{\"extra\": [1], \"initialized\": true, \"data_path\": \"" + ready.string() + "\"}", record},
        {cfg(ready, false), "null"},
        {cfg(empty_db, true), "null"},
        {cfg(no_table, true), "null"},
        {Json{{"data_path", ready.string() + std::string("\0x", 2)}, {"initialized", true}}.dump(), "null"},
        {"{\"data_path\": \"" + ready.string() + "\"}", "missing field `initialized`"},
        {"{\"data_path\": \"/x\", \"initialized\": \"yes\"}", "invalid type: string \"yes\", expected a boolean"},
        {"{\"data_path\": \"/x\", \"data_path\": \"/y\", \"initialized\": true}", "duplicate field `data_path`"},
        {"{\"data_path\": \"" + ready.string() + "\", \"initialized\": true}\n", record},
        {"{\"data_path\": \"/x\", \"initialized\": \"\xff\"}", "stream did not contain valid UTF-8"},
    };
    for (const auto& c : cases) {
        std::error_code ec;
        // Clears the previous case's file, so that a case without a file really runs without one.
        fs::remove(config, ec);
        if (c.file) write_text(config, *c.file);
        EXPECT_EQ(answer(call(d, "check_onboarding")), c.answer) << c.file.value_or("(none)");
    }
    // Invalid JSON and text after the value are the reader's own errors.
    for (const char* text : {"not json", "{\"data_path\": \"/x\", \"initialized\": true} x", ""}) {
        write_text(config, text);
        const std::string got = answer(call(d, "check_onboarding"));
        // Compares only the start of the message, because the rest names the position and depends
        // on the input. An empty file counts as invalid JSON, not as a missing config.
        EXPECT_EQ(got.rfind("[json.exception.parse_error.101] parse error", 0), 0u) << text << ": " << got;
    }
    EXPECT_EQ(t.log_text(), "");

    // With no folders set there is no place to look for config.json, which is an error and not a
    // first start.
    app::AppHandle no_folders{app::Folders{}};
    EXPECT_EQ(answer(call(shell::Dispatcher(no_folders, shell::command_table()), "check_onboarding")),
              "Failed to get config dir");
}

// A configuration that names a set-up administration which can't be opened
// now is never taken for a first start: the answer says which folder and
// why, and nothing is changed, so trying again opens it once it can.
TEST_F(OnboardingTest, CheckOnboardingSaysWhyTheConfiguredAdministrationCantBeOpened) {
    const fs::path junk = t.root / "junk";
    write_text(junk / "ledgrin.db", std::string(4096, 'x'));
    const fs::path no_db = t.root / "no-db";
    fs::create_directories(no_db);
    const fs::path a_file = t.root / "a-file";
    write_text(a_file, "x");
    struct Case {
        fs::path folder;
        std::string why;
    };
    // A path below a regular file is reported like a missing folder, while the file itself is
    // reported as not being a folder. The last two cases get further: one lacks the database file,
    // the other has one that SQLite can't read.
    const std::vector<Case> cases = {
        {t.root / "moved-away", "de map bestaat niet (meer)"},
        {t.root / "a-file" / "below", "de map bestaat niet (meer)"},
        {a_file, "dit is geen map"},
        {no_db, "de map bevat geen ledgrin.db"},
        {junk, "file is not a database"},
    };
    for (const auto& c : cases) {
        const std::string text = config_bytes(c.folder.string());
        write_text(config, text);
        EXPECT_EQ(answer(call(d, "check_onboarding")),
                  "De administratie in " + c.folder.string() + " kan niet worden geopend: " + c.why + ".")
            << c.folder;
        EXPECT_EQ(read_text(config), text);
    }
    EXPECT_FALSE(fs::exists(t.root / "moved-away"));
    // SQLite can create a missing database when it opens one, so this guards against a check that
    // leaves an empty ledgrin.db behind.
    EXPECT_FALSE(fs::exists(no_db / "ledgrin.db"));
}

TEST_F(OnboardingTest, CheckOnboardingSaysTheDatabaseIsHeldAndAnswersTheRecordOnceItIsFree) {
    const fs::path folder = ready_folder("held");
    write_text(config, config_bytes(folder.string()));
    auto other = db::Connection::open(folder / "ledgrin.db");
    ASSERT_TRUE(other.ok());
    // A plain BEGIN takes no lock until a statement needs one; EXCLUSIVE takes it at once, so the
    // database is held before the command runs.
    ASSERT_TRUE(other->exec("BEGIN EXCLUSIVE").ok());
    EXPECT_EQ(answer(call(d, "check_onboarding")), "De administratie in " + folder.string() +
                                                       " kan niet worden geopend: de database is in gebruik door een "
                                                       "ander programma.");
    ASSERT_TRUE(other->exec("COMMIT").ok());
    EXPECT_EQ(answer(call(d, "check_onboarding")), "{\"data_path\":\"" + folder.string() + "\",\"initialized\":true}");
}

TEST_F(OnboardingTest, CheckOnboardingSaysAnUnreadableFolderIsOutOfReach) {
    // Root can enter a folder whatever its permissions, so the refusal expected here would not
    // occur.
    if (geteuid() == 0) GTEST_SKIP() << "permissions don't stop root";
    const fs::path folder = ready_folder("locked-up");
    write_text(config, config_bytes(folder.string()));
    fs::permissions(folder, fs::perms::none);
    const std::string got = answer(call(d, "check_onboarding"));
    // The permissions are restored before the answer is compared, so that the temporary folder can
    // be cleaned up even when the comparison fails.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(got, "De administratie in " + folder.string() + " kan niet worden geopend: geen toegang tot de map.");
}

TEST_F(OnboardingTest, LinkingAnExistingFolderOnlyReadsItsDatabase) {
    const fs::path folder = ready_folder("bestaand");
    const std::string bytes = read_text(folder / "ledgrin.db");
    ASSERT_EQ(answer(link(folder.string())), "null");
    EXPECT_EQ(read_text(config), config_bytes(folder.string()));
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"[INFO] Using existing database: data_path=" + folder.string(),
                                                     "[INFO] Existing database linked successfully"}));
    EXPECT_TRUE(fs::is_directory(folder / "attachments"));
    // The folder has only the base schema, so a migration or any other write would change these
    // bytes. Linking must leave that to the later reopening.
    EXPECT_EQ(read_text(folder / "ledgrin.db"), bytes);
    EXPECT_FALSE(t.app.database().is_open());
    EXPECT_EQ(answer(call(d, "check_onboarding")), "{\"data_path\":\"" + folder.string() + "\",\"initialized\":true}");
}

TEST_F(OnboardingTest, LinkingRefusesUnsuitableFoldersAndKeepsTheConfig) {
    const std::string previous = "{\"data_path\": \"/elders\", \"initialized\": true}";
    write_text(config, previous);
    const fs::path empty_db = ready_folder("empty");
    exec_sql(empty_db / "ledgrin.db", "DELETE FROM companies");
    const fs::path no_table = t.root / "no-table";
    exec_sql((fs::create_directories(no_table), no_table / "ledgrin.db"), "CREATE TABLE other (x)");
    const fs::path junk = t.root / "junk";
    write_text(junk / "ledgrin.db", std::string(4096, 'x'));
    const fs::path db_folder = t.root / "db-folder";
    fs::create_directories(db_folder / "ledgrin.db");
    const fs::path blocked = ready_folder("blocked");
    write_text(blocked / "attachments", "x");
    write_text(t.root / "a-file", "x");

    // The flag records how far linking got. The attachments folder is made after ledgrin.db is
    // found but before the database is opened, so a folder refused for its contents has one and a
    // folder without the file doesn't.
    struct Case {
        fs::path folder;
        std::string error;
        bool attachments_made;
    };
    // In db_folder the name ledgrin.db belongs to a directory, which passes the search for the
    // file and fails only on opening. In blocked a regular file occupies the name attachments, so
    // the flag stays false although the database itself is fine.
    const std::vector<Case> cases = {
        {t.root / "nowhere", "Gekozen map bestaat niet", false},
        {t.root / "a-file", "Geen ledgrin.db gevonden in deze map", false},
        {t.root.path(), "Geen ledgrin.db gevonden in deze map", false},
        {no_table, "Database mist de tabel 'companies'", true},
        {empty_db, "Geen bedrijf gevonden in deze database", true},
        {junk, "Kan database niet valideren: file is not a database", true},
        {db_folder, "Kan database niet openen: unable to open database file", true},
        {blocked, "Not a directory (os error 20)", false},
    };
    for (const auto& c : cases) {
        clear_log();
        EXPECT_EQ(answer(link(c.folder.string())), c.error) << c.folder;
        EXPECT_EQ(fs::is_directory(c.folder / "attachments"), c.attachments_made) << c.folder;
        EXPECT_EQ(read_text(config), previous);
    }
    // The log is cleared before each case, so this shows the last one only; blocked has to stay at
    // the end of the list.
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"[INFO] Using existing database: data_path=" + blocked.string(),
                                                     "[ERROR] Failed to create attachments directory: Not a directory (os error 20)"}));
}
