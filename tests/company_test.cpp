/*
 * Tests reading and updating the company profile through the command dispatcher, on a database
 * made for each test. The fixture's `get` and `update` go the way a call goes, through JSON, while
 * `stored` and `exec_sql` look at or alter the row directly in the database file. That separation
 * lets the tests tell what is stored from what is answered, such as NULL from an empty text. The
 * refusal tests read the profile first, attempt the update, and compare the row again to show that
 * nothing was kept.
 */
#include <gtest/gtest.h>

#include <functional>

#include "database/database.h"
#include "shell/command_table.h"
#include "support/test_db.h"
#include "support/test_support.h"
#include "types/records.h"
#include "util/files.h"

using testing_support::call;
using testing_support::exec_sql;
using testing_support::rows;
using types::Json;
namespace fs = std::filesystem;

namespace {

// The members depend on one another in the order declared: the dispatcher and the database are
// built from `t`, and `file` comes from `db`. Moving one up would use a member before it is
// constructed.
struct CompanyTest : ::testing::Test {
    testing_support::TestApp t;
    shell::Dispatcher d{t.app, shell::command_table()};
    testing_support::TestDb db{t};
    fs::path file = db.db_file();

    // Reads the profile by the command and converts the answer to a record by way of its JSON
    // text. A failure is recorded and an empty record returned, so use this only where the read
    // should succeed; tests that expect an error call the command themselves.
    types::Company get() {
        auto r = call(d, "get_company");
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
        if (!r.ok()) return {};
        auto c = types::read<types::Company>(Json::parse(types::dump(*r)));
        EXPECT_TRUE(c.ok());
        return c.ok() ? *c : types::Company{};
    }
    // Sends the whole record under the key `company`, as the command takes no partial update. The
    // result is handed back unchecked, so callers can test a refusal as well as a success.
    ledgrin::Result<types::OJson> update(const types::Company& c) {
        return call(d, "update_company", Json{{"company", Json::parse(types::dump(types::to_json(c)))}});
    }
    // "<typeof>:<value>" of one stored column of the company row.
    std::string stored(const std::string& column) {
        // In SQL, joining text to NULL gives NULL, so `ifnull` keeps the type readable: NULL gives
        // "null:", an empty text "text:", and the number 30 "integer:30". The column name is
        // pasted into the statement, since a name cannot be a bound parameter.
        auto r = rows(file, "SELECT typeof(" + column + ") || ':' || ifnull(" + column + ", '') FROM companies");
        return r.size() == 1 ? r[0][0] : "no single row";
    }
};

}  // namespace

TEST_F(CompanyTest, GetCompanyAnswersTheOnboardedProfileWithColumnDefaults) {
    const auto c = get();
    EXPECT_EQ(c.id, testing_support::kCompanyId);
    EXPECT_EQ(c.name, "Testbedrijf");
    EXPECT_EQ(c.legal_form, "sole_proprietor");
    EXPECT_EQ(c.default_payment_term, 30);
    EXPECT_EQ(c.date_format, "DD-MM-YYYY");
    EXPECT_EQ(c.currency_symbol, "€");
    EXPECT_EQ(c.thousands_separator, ".");
    EXPECT_FALSE(c.hide_company_name_in_invoice);
    // Absent in the answer does not settle what is stored: the tests below show that both NULL and
    // an empty text in this column read as no font.
    EXPECT_EQ(c.invoice_font, std::nullopt);
    EXPECT_EQ(c.logo_size, std::nullopt);
    EXPECT_FALSE(c.created_at.empty());
}

TEST_F(CompanyTest, UpdateThenGetFollowsTheStorageRules) {
    // One change to the profile, what the command then answers, and what the column then holds.
    struct Case {
        const char* what;
        std::function<void(types::Company&)> change;
        std::function<void(const types::Company&)> read_back;
        const char* column;
        const char* stored;  // typeof:value
    };
    // The cases share one row, so each starts from what the earlier ones left. Empty texts differ
    // by column: trade name, colour and logo alignment become NULL, while name and thousands
    // separator stay empty texts. The font goes the other way, with an absent value stored as an
    // empty text.
    const Case cases[] = {
        {"empty trade name is stored as NULL", [](auto& c) { c.trade_name = ""; },
         [](auto& c) { EXPECT_EQ(c.trade_name, std::nullopt); }, "trade_name", "null:"},
        {"trade name kept as sent", [](auto& c) { c.trade_name = "  Hanze "; },
         [](auto& c) { EXPECT_EQ(c.trade_name, "  Hanze "); }, "trade_name", "text:  Hanze "},
        {"empty colour is stored as NULL", [](auto& c) { c.primary_color = ""; },
         [](auto& c) { EXPECT_EQ(c.primary_color, std::nullopt); }, "primary_color", "null:"},
        {"empty logo alignment is stored as NULL", [](auto& c) { c.logo_alignment = ""; },
         [](auto& c) { EXPECT_EQ(c.logo_alignment, std::nullopt); }, "logo_alignment", "null:"},
        {"absent font is stored as an empty text", [](auto& c) { c.invoice_font = std::nullopt; },
         [](auto& c) { EXPECT_EQ(c.invoice_font, std::nullopt); }, "invoice_font", "text:"},
        {"font kept", [](auto& c) { c.invoice_font = "ibm-plex-serif"; },
         [](auto& c) { EXPECT_EQ(c.invoice_font, "ibm-plex-serif"); }, "invoice_font", "text:ibm-plex-serif"},
        {"no thousands grouping stays an empty text", [](auto& c) { c.thousands_separator = ""; },
         [](auto& c) { EXPECT_EQ(c.thousands_separator, ""); }, "thousands_separator", "text:"},
        {"empty name is stored, not refused", [](auto& c) { c.name = ""; },
         [](auto& c) { EXPECT_EQ(c.name, ""); }, "name", "text:"},
        {"booleans become 1", [](auto& c) { c.is_kor = c.hide_company_name_in_invoice = true; },
         [](auto& c) { EXPECT_TRUE(c.is_kor && c.hide_company_name_in_invoice); }, "is_kor", "integer:1"},
        {"logo size kept", [](auto& c) { c.logo_size = 48; },
         [](auto& c) { EXPECT_EQ(c.logo_size, 48); }, "logo_size", "integer:48"},
        {"absent logo size is NULL", [](auto& c) { c.logo_size = std::nullopt; },
         [](auto& c) { EXPECT_EQ(c.logo_size, std::nullopt); }, "logo_size", "null:"},
        {"sent created_at is ignored", [](auto& c) { c.created_at = "1999-01-01 00:00:00"; },
         [](auto& c) { EXPECT_NE(c.created_at, "1999-01-01 00:00:00"); }, "created_at", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        types::Company profile = get();
        c.change(profile);
        ASSERT_TRUE(update(profile).ok());
        c.read_back(get());
        // Null for `created_at`, where the case only shows that the sent value was not taken over;
        // the stored time has no fixed text to compare.
        if (c.stored) {
            EXPECT_EQ(stored(c.column), c.stored);
        }
    }
}

TEST_F(CompanyTest, AFullProfileRoundTripsUnchanged) {
    // Starting from the stored profile keeps its `id` and `created_at`. An unknown id is refused
    // and a sent `created_at` ignored, so made-up values for these would break the final
    // comparison.
    types::Company c = get();
    c.name = "Bakkerij de Korrel";
    c.trade_name = "De Korrel";
    c.legal_form = "vof";
    c.address = "Markt 3\n9711 AB Groningen";
    c.country = "NL";
    c.kvk_number = "87654321";
    c.iban = "NL02RABO0123456789";
    c.bic = "RABONL2U";
    c.default_payment_term = 14;
    c.is_kor = true;
    c.logo_path = "attachments/logo.png";
    c.email = "bakker@example.nl";
    c.date_format = "YYYY-MM-DD";
    c.currency = "USD";
    c.currency_symbol = "$";
    c.decimal_separator = ".";
    c.thousands_separator = " ";
    c.primary_color = "#112233";
    c.secondary_color = "#445566";
    c.accent_color = "#778899";
    c.invoice_template = "studio";
    c.hide_company_name_in_invoice = true;
    c.invoice_font = "roboto";
    c.logo_size = 64;
    c.logo_alignment = "right";
    ASSERT_TRUE(update(c).ok());
    EXPECT_EQ(get(), c);
}

// Either `expect` or `error` is set in each case. Where an error is due, `expect` is empty and
// must not be called.
TEST_F(CompanyTest, OddlyStoredValuesReadLenientlyOnlyInTheDesignColumns) {
    struct Case {
        const char* assignment;  // SQL SET clause
        std::function<void(const types::Company&)> expect;
        const char* error;       // when get_company must fail
    };
    // The design columns turn an unfit value into a default: 4294967296 is beyond 32 bits and
    // gives no logo size, while -2147483648 is the lowest 32-bit value and is kept. The other
    // columns answer an error naming the column, as for 5000000000 in the payment term. An empty
    // trade name put straight into the row reads as empty; it is the update that turns it into
    // NULL.
    const Case cases[] = {
        {"hide_company_name_in_invoice = 2", [](auto& c) { EXPECT_TRUE(c.hide_company_name_in_invoice); }, nullptr},
        {"hide_company_name_in_invoice = -1", [](auto& c) { EXPECT_TRUE(c.hide_company_name_in_invoice); }, nullptr},
        {"hide_company_name_in_invoice = 'yes'", [](auto& c) { EXPECT_FALSE(c.hide_company_name_in_invoice); },
         nullptr},
        {"hide_company_name_in_invoice = 1.5", [](auto& c) { EXPECT_FALSE(c.hide_company_name_in_invoice); },
         nullptr},
        {"is_kor = 7", [](auto& c) { EXPECT_TRUE(c.is_kor); }, nullptr},
        {"logo_size = 'big'", [](auto& c) { EXPECT_EQ(c.logo_size, std::nullopt); }, nullptr},
        {"logo_size = 4294967296", [](auto& c) { EXPECT_EQ(c.logo_size, std::nullopt); }, nullptr},
        {"logo_size = -2147483648", [](auto& c) { EXPECT_EQ(c.logo_size, INT32_MIN); }, nullptr},
        {"invoice_font = x'00'", [](auto& c) { EXPECT_EQ(c.invoice_font, std::nullopt); }, nullptr},
        {"invoice_font = NULL", [](auto& c) { EXPECT_EQ(c.invoice_font, std::nullopt); }, nullptr},
        {"logo_alignment = ''", [](auto& c) { EXPECT_EQ(c.logo_alignment, std::nullopt); }, nullptr},
        {"logo_alignment = x'6c656674'", [](auto& c) { EXPECT_EQ(c.logo_alignment, std::nullopt); }, nullptr},
        {"trade_name = ''", [](auto& c) { EXPECT_EQ(c.trade_name, ""); }, nullptr},
        {"date_format = x'4444'", nullptr, "column date_format holds a blob, expected text"},
        {"trade_name = x'00'", nullptr, "column trade_name holds a blob, expected text or NULL"},
        {"default_payment_term = 5000000000", nullptr,
         "column default_payment_term holds 5000000000, out of range for a 32-bit integer"},
        {"is_kor = 'ja'", nullptr, "column is_kor holds text, expected an integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assignment);
        // Resets every column the cases touch, or a blob left in `date_format` would make all
        // later reads fail. Font and alignment get real values, so an absent answer comes from the
        // case's own assignment.
        exec_sql(file, "UPDATE companies SET trade_name = NULL, hide_company_name_in_invoice = 0, is_kor = 0, "
                       "logo_size = NULL, invoice_font = 'roboto', logo_alignment = 'left', date_format = "
                       "'DD-MM-YYYY', default_payment_term = 30");
        exec_sql(file, std::string("UPDATE companies SET ") + c.assignment);
        auto r = call(d, "get_company");
        if (c.error) {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), c.error);
        } else {
            ASSERT_TRUE(r.ok()) << r.error();
            c.expect(*types::read<types::Company>(Json::parse(types::dump(*r))));
        }
    }
}

TEST_F(CompanyTest, AFailedUpdateLeavesTheRowAsItWas) {
    const types::Company before = get();
    types::Company c = before;
    // The name is valid by itself and changed along with the refused legal form, so a partly
    // carried out update would show in the comparison.
    c.name = "Nieuwe naam";
    c.legal_form = "Eenmanszaak";
    auto r = update(c);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("CHECK constraint failed"), std::string::npos) << r.error();
    EXPECT_EQ(get(), before);
}

TEST_F(CompanyTest, AFullDiskIsNamedAsTheReasonAndNothingIsStored) {
    const types::Company before = get();
    const auto pages = db.query("PRAGMA page_count");
    ASSERT_EQ(pages.size(), 1u);
    // Caps the database at its present number of pages, so it cannot grow and the long address
    // below finds no room. SQLite holds this limit per connection, not in the file, so it must be
    // set on the connection the update uses.
    db.exec("PRAGMA max_page_count = " + pages[0][0]);
    types::Company c = before;
    c.address = std::string(200000, 'x');
    auto r = update(c);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), util::kDiskFull);
    EXPECT_EQ(get(), before);
}

TEST_F(CompanyTest, EqualDecimalAndThousandsSeparatorsAreRefusedAndNothingIsStored) {
    struct Case {
        const char* decimal;
        const char* thousands;
        bool refused;
    };
    // Equal separators are refused even when both are empty. One empty separator beside a filled
    // one is accepted.
    const Case cases[] = {
        {",", ",", true}, {".", ".", true}, {" ", " ", true}, {"", "", true},
        {".", ",", false}, {",", " ", false}, {",", "", false}, {",", ".", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.decimal + "' and '" + c.thousands + "'");
        // Read anew for each case, because the accepted cases do change the row.
        const types::Company before = get();
        types::Company profile = before;
        profile.name = "Andere naam";
        profile.decimal_separator = c.decimal;
        profile.thousands_separator = c.thousands;
        auto r = update(profile);
        if (c.refused) {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), "Het decimaalscheidingsteken en het duizendtalscheidingsteken mogen niet gelijk zijn.");
            EXPECT_EQ(get(), before);
        } else {
            ASSERT_TRUE(r.ok()) << r.error();
            EXPECT_EQ(stored("decimal_separator"), std::string("text:") + c.decimal);
            EXPECT_EQ(stored("thousands_separator"), std::string("text:") + c.thousands);
        }
    }
}

TEST_F(CompanyTest, AnUnknownIdIsRefusedAndChangesNothing) {
    // The only other change is the name, so the final comparison shows that the existing row was
    // not updated in place of the unknown one.
    const types::Company before = get();
    types::Company c = before;
    c.id = "00000000-0000-0000-0000-000000000002";
    c.name = "Ander";
    auto r = update(c);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Dit bedrijf bestaat niet meer.");
    EXPECT_EQ(get(), before);
}

TEST_F(CompanyTest, AnEmptyTableAnswersNoRows) {
    exec_sql(file, "DELETE FROM companies");
    // Called directly, as `get` would record the expected error as a failure.
    auto r = call(d, "get_company");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Query returned no rows");
}

TEST_F(CompanyTest, WithoutADatabaseBothCommandsAnswerTheUnavailableText) {
    // Fetched while the database is still there; after the replacement `get` would fail and the
    // update would have no real profile to send.
    const types::Company c = get();
    t.app.database().replace(nullptr);
    EXPECT_EQ(call(d, "get_company").error(), database::kDatabaseUnavailable);
    EXPECT_EQ(update(c).error(), database::kDatabaseUnavailable);
}

TEST_F(CompanyTest, AProfileWithoutEveryRequiredFieldIsAnArgumentError) {
    // Built as JSON because a `Company` record cannot lack a field. `created_at` must be sent
    // although an update ignores its value.
    Json company = Json::parse(types::dump(types::to_json(get())));
    company.erase("created_at");
    auto r = call(d, "update_company", Json{{"company", company}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "invalid args `company` for command `update_company`: missing field `created_at`");
}

TEST_F(CompanyTest, ANegativeDefaultPaymentTermIsRefusedAndTheStoredOneKept) {
    types::Company c = get();
    c.name = "Andere naam";
    // Both the smallest negative term and a larger one are tried; the name changed above shows
    // whether either refused update stored anything.
    for (const int32_t term : {-1, -365}) {
        c.default_payment_term = term;
        auto r = update(c);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "De betalingstermijn mag niet negatief zijn.");
    }
    EXPECT_EQ(stored("default_payment_term"), "integer:30");
    EXPECT_EQ(stored("name"), "text:Testbedrijf");
    // Zero is the lowest term accepted. This update succeeds, so it also stores the new name,
    // which is why the name is checked before it.
    c.default_payment_term = 0;
    EXPECT_TRUE(update(c).ok());
    EXPECT_EQ(stored("default_payment_term"), "integer:0");
}
