// The one reader of stored rows: a record read through its RecordInfo, the
// three ways of reading optional fields, and the fields marked lenient.
#include <gtest/gtest.h>

#include <string>

#include "database/row_reader.h"
#include "types/records.h"

namespace {

struct Row {
    const char* label;
    const char* line_sql;  // id, expense_id, description, quantity, unit_price, vat_rate, total, created_at
    db::Optionals optionals;
    const char* error;  // empty: the row reads
    const char* id;     // the id read, "<absent>" when absent
};

db::Connection memory() {
    auto conn = db::Connection::open_memory();
    EXPECT_TRUE(conn.ok());
    return std::move(conn).value();
}

}  // namespace

TEST(RowReader, OptionalFieldsReadAsStoredRequiredOrLeniently) {
    const Row cases[] = {
        {"a good row", "'l', 'e', 'd', 1.5, 100, 21, 210, 'c'", db::Optionals::AsStored, "", "l"},
        {"NULL optional as stored", "NULL, 'e', 'd', 1, 100, 21, 100, 'c'", db::Optionals::AsStored, "", "<absent>"},
        {"NULL optional required", "NULL, 'e', 'd', 1, 100, 21, 100, 'c'", db::Optionals::Required,
         "column id holds NULL, expected text", ""},
        {"odd optional as stored", "7, 'e', 'd', 1, 100, 21, 100, 'c'", db::Optionals::AsStored,
         "column id holds an integer, expected text or NULL", ""},
        {"odd optional leniently", "7, 'e', 'd', 1, 100, 21, 100, 'c'", db::Optionals::Lenient, "", "<absent>"},
        {"odd required field leniently", "'l', 'e', NULL, 1, 100, 21, 100, 'c'", db::Optionals::Lenient,
         "column description holds NULL, expected text", ""},
        {"integer quantity is a number", "'l', 'e', 'd', 2, 100, 21, 200, 'c'", db::Optionals::Required, "", "l"},
        {"real total", "'l', 'e', 'd', 1, 100, 21, 1.5, 'c'", db::Optionals::AsStored,
         "column total holds a real number, expected an integer", ""},
    };
    auto conn = memory();
    for (const auto& c : cases) {
        auto stmt = conn.prepare(std::string("SELECT ") + c.line_sql);
        ASSERT_TRUE(stmt.ok()) << c.label;
        auto lines = db::read_rows<types::ExpenseLine>(*stmt, c.optionals);
        if (*c.error) {
            ASSERT_FALSE(lines.ok()) << c.label;
            EXPECT_EQ(lines.error(), c.error) << c.label;
            continue;
        }
        ASSERT_TRUE(lines.ok()) << c.label << ": " << lines.error();
        ASSERT_EQ(lines->size(), 1u) << c.label;
        EXPECT_EQ(lines->front().id.value_or("<absent>"), c.id) << c.label;
    }
}

TEST(RowReader, FieldsMarkedLenientNeverFailTheRow) {
    // The company's design settings: odd kinds read as absent or false, and
    // the font and logo alignment read an empty text as absent.
    auto conn = memory();
    const std::string head =
        "SELECT 'c1', 'Naam', NULL, 'eenmanszaak', 'Straat 1', 'NL', NULL, NULL, NULL, NULL, 30, 0, NULL, NULL, "
        "NULL, 'dd-MM-yyyy', 'EUR', '€', ',', '.', NULL, NULL, NULL, NULL, ";
    struct Design {
        const char* sql;  // hide_company_name_in_invoice, invoice_font, logo_size, logo_alignment
        bool hide;
        const char* font;
        int logo_size;  // -1: absent
        const char* alignment;
    } designs[] = {
        {"1, 'Inter', 120, 'right'", true, "Inter", 120, "right"},
        {"'yes', '', 'big', ''", false, "<absent>", -1, "<absent>"},
        {"NULL, 5, 99999999999, 3", false, "<absent>", -1, "<absent>"},
    };
    for (const auto& d : designs) {
        auto stmt = conn.prepare(head + d.sql + ", '2025-01-01'");
        ASSERT_TRUE(stmt.ok());
        ASSERT_TRUE(*stmt->step());
        auto co = db::read_row<types::Company>(*stmt);
        ASSERT_TRUE(co.ok()) << d.sql << ": " << co.error();
        EXPECT_EQ(co->hide_company_name_in_invoice, d.hide) << d.sql;
        EXPECT_EQ(co->invoice_font.value_or("<absent>"), d.font) << d.sql;
        EXPECT_EQ(co->logo_size.value_or(-1), d.logo_size) << d.sql;
        EXPECT_EQ(co->logo_alignment.value_or("<absent>"), d.alignment) << d.sql;
    }
}
