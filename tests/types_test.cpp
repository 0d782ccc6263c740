#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "types/json.h"
#include "types/records.h"

namespace {

using types::Json;
using types::OJson;

// ---- fixtures ----------------------------------------------------------------

// A value for field number `i` of a record: texts that need escaping, numbers
// of each sign, and every third optional left absent.
template <class M>
M sample_value(size_t i) {
    if constexpr (types::is_optional<M>::value) {
        if (i % 3 == 0) return std::nullopt;
        return sample_value<typename M::value_type>(i);
    } else if constexpr (std::is_same_v<M, std::string>) {
        return "v" + std::to_string(i) + " \xe2\x82\xac\n\"\\";
    } else if constexpr (std::is_same_v<M, bool>) {
        return i % 2 == 0;
    } else if constexpr (std::is_same_v<M, int32_t>) {
        return -static_cast<int32_t>(i) * 100000;
    } else if constexpr (std::is_same_v<M, int64_t>) {
        return static_cast<int64_t>(i) * 1000000000000LL;
    } else {
        static_assert(std::is_same_v<M, double>);
        return static_cast<double>(i) + 0.25;
    }
}

// A record with every field set by sample_value.
template <class R>
R sample() {
    R rec{};
    types::detail::for_each_field(types::RecordInfo<R>::fields, [&](size_t i, const auto& f) {
        using M = std::decay_t<decltype(rec.*(f.member))>;
        rec.*(f.member) = sample_value<M>(i);
    });
    return rec;
}

template <class R>
Json json_of(const R& rec) {
    return Json::parse(types::dump(types::to_json(rec)));
}

// The record's values by position, cut or padded with null to `n` elements.
template <class R>
Json array_of(const R& rec, size_t n) {
    const OJson obj = types::to_json(rec);
    Json arr = Json::array();
    for (const auto& el : obj) arr.push_back(Json::parse(types::dump(el)));
    arr.get_ref<Json::array_t&>().resize(n);
    return arr;
}

Json with(Json j, const std::string& key, Json value) {
    j[key] = std::move(value);
    return j;
}

Json without(Json j, std::initializer_list<const char*> keys) {
    for (const char* k : keys) j.erase(k);
    return j;
}

template <class R>
std::string read_error(const Json& j) {
    auto r = types::read<R>(j);
    return r.ok() ? "(no error)" : r.error();
}

template <class R>
std::string keys_of() {
    const OJson written = types::to_json(R{});
    std::string out;
    for (const auto& [key, value] : written.items()) out += (out.empty() ? "" : ",") + key;
    return out;
}

types::Company example_company() {
    return types::Company{
        .id = "00000000-0000-0000-0000-000000000001",
        .name = "Morvik Studio",
        .legal_form = "sole_proprietor",
        .address = "Kade 1\n1011 AA Amsterdam",
        .country = "NL",
        .kvk_number = "12345678",
        .vat_number = "NL001234567B01",
        .iban = "NL91ABNA0417164300",
        .default_payment_term = 30,
        .is_kor = false,
        .email = "info@example.nl",
        .date_format = "DD-MM-YYYY",
        .currency = "EUR",
        .currency_symbol = "\xe2\x82\xac",
        .decimal_separator = ",",
        .thousands_separator = ".",
        .primary_color = "#112233",
        .invoice_template = "modern",
        .hide_company_name_in_invoice = true,
        .logo_size = 60,
        .logo_alignment = "left",
        .created_at = "2024-01-02 03:04:05",
    };
}

// ---- record layout -------------------------------------------------------------

TEST(Records, HaveTheirFieldsInColumnOrderWithTheirReaderTexts) {
    struct Case {
        std::string long_text;
        std::string keys;
        std::string wanted_text;
        std::string wanted_keys;
    };
    const std::string line_tail = ",description,quantity,unit_price,vat_rate,total,created_at";
    const std::vector<Case> cases = {
        {types::record_long_text<types::Company>(), keys_of<types::Company>(), "struct Company with 29 elements",
         "id,name,trade_name,legal_form,address,country,kvk_number,vat_number,iban,bic,default_payment_term,"
         "is_kor,logo_path,email,phone,date_format,currency,currency_symbol,decimal_separator,"
         "thousands_separator,primary_color,secondary_color,accent_color,invoice_template,"
         "hide_company_name_in_invoice,invoice_font,logo_size,logo_alignment,created_at"},
        {types::record_long_text<types::Business>(), keys_of<types::Business>(),
         "struct Business with 18 elements",
         "id,company_id,name,trade_name,legal_form,address,country,vat_number,kvk_number,website,email,phone,"
         "payment_term,is_customer,is_supplier,notes,is_active,created_at"},
        {types::record_long_text<types::BusinessContact>(), keys_of<types::BusinessContact>(),
         "struct BusinessContact with 13 elements",
         "id,business_id,gender,first_name,middle_name,last_name,role,email,phone,is_primary,receives_invoices,"
         "notes,created_at"},
        {types::record_long_text<types::Invoice>(), keys_of<types::Invoice>(), "struct Invoice with 15 elements",
         "id,company_id,business_id,contact_id,invoice_number,invoice_date,due_date,status,subtotal,vat_total,"
         "total,paid_at,sent_at,notes,created_at"},
        {types::record_long_text<types::CreditNote>(), keys_of<types::CreditNote>(),
         "struct CreditNote with 14 elements",
         "id,company_id,business_id,contact_id,original_invoice_id,credit_note_number,credit_note_date,status,"
         "subtotal,vat_total,total,sent_at,notes,created_at"},
        {types::record_long_text<types::Offerte>(), keys_of<types::Offerte>(), "struct Offerte with 20 elements",
         "id,company_id,business_id,contact_id,offerte_number,offerte_date,valid_until,status,effective_status,"
         "subject,intro_text,outro_text,subtotal,vat_total,total,invoice_id,notes,archived_at,created_at,"
         "updated_at"},
        {types::record_long_text<types::Expense>(), keys_of<types::Expense>(), "struct Expense with 13 elements",
         "id,company_id,business_id,date,description,amount,vat_amount,category,payment_method,receipt_path,"
         "notes,paid_at,created_at"},
        {types::record_long_text<types::ExpenseCategory>(), keys_of<types::ExpenseCategory>(),
         "struct ExpenseCategory with 7 elements",
         "id,company_id,name,description,is_vat_deductible,is_active,created_at"},
        {types::record_long_text<types::InvoiceLine>(), keys_of<types::InvoiceLine>(),
         "struct InvoiceLine with 8 elements", "id,invoice_id" + line_tail},
        {types::record_long_text<types::CreditNoteLine>(), keys_of<types::CreditNoteLine>(),
         "struct CreditNoteLine with 8 elements", "id,credit_note_id" + line_tail},
        {types::record_long_text<types::OfferteLine>(), keys_of<types::OfferteLine>(),
         "struct OfferteLine with 8 elements", "id,offerte_id" + line_tail},
        {types::record_long_text<types::ExpenseLine>(), keys_of<types::ExpenseLine>(),
         "struct ExpenseLine with 8 elements", "id,expense_id" + line_tail},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.long_text, c.wanted_text);
        EXPECT_EQ(c.keys, c.wanted_keys) << c.wanted_text;
    }
}

TEST(Records, CreditNoteHasNoReader) {
    static_assert(!types::is_readable<types::CreditNote>::value);
    static_assert(types::is_readable<types::Invoice>::value);
}

// ---- reading -------------------------------------------------------------------

TEST(RecordReader, RefusesFaultyInputWithTheReaderTexts) {
    using types::Business;
    using types::BusinessContact;
    using types::Company;
    using types::ExpenseCategory;
    using types::InvoiceLine;
    using types::Offerte;
    const Json company = json_of(sample<Company>());
    const Json business = json_of(sample<Business>());
    const Json line = json_of(sample<InvoiceLine>());

    struct Case {
        const char* what;
        std::string error;
        std::string wanted;
    };
    const std::vector<Case> cases = {
        {"boolean as number", read_error<Company>(with(company, "is_kor", 1)),
         "invalid type: integer `1`, expected a boolean"},
        {"boolean as string", read_error<Company>(with(company, "is_kor", "true")),
         "invalid type: string \"true\", expected a boolean"},
        {"string shown escaped", read_error<Company>(with(company, "is_kor", "a\"b\\c\nd\te\x01")),
         "invalid type: string \"a\\\"b\\\\c\\nd\\te\\u{1}\", expected a boolean"},
        {"32-bit given a fraction", read_error<Company>(with(company, "default_payment_term", 30.0)),
         "invalid type: floating point `30.0`, expected int32"},
        {"32-bit above range", read_error<Company>(with(company, "default_payment_term", 3000000000LL)),
         "invalid value: integer `3000000000`, expected int32"},
        {"32-bit below range", read_error<Company>(with(company, "default_payment_term", -2147483649LL)),
         "invalid value: integer `-2147483649`, expected int32"},
        {"optional 32-bit given text", read_error<Company>(with(company, "logo_size", "60")),
         "invalid type: string \"60\", expected int32"},
        {"required text as null", read_error<Company>(with(company, "name", nullptr)),
         "invalid type: null, expected a string"},
        {"optional text as sequence", read_error<Company>(with(company, "bic", Json::array())),
         "invalid type: sequence, expected a string"},
        {"text as map", read_error<Company>(with(company, "name", Json::object())),
         "invalid type: map, expected a string"},
        {"missing keys: first in field order", read_error<Company>(without(company, {"created_at", "name"})),
         "missing field `name`"},
        {"present keys read before missing ones",
         read_error<Company>(with(without(company, {"name"}), "phone", 5)),
         "invalid type: integer `5`, expected a string"},
        {"keys match case-sensitively", read_error<Company>(with(without(company, {"name"}), "Name", "X")),
         "missing field `name`"},
        {"array of 28", read_error<Company>(array_of(sample<Company>(), 28)),
         "invalid length 28, expected struct Company with 29 elements"},
        {"array of 30", read_error<Company>(array_of(sample<Company>(), 30)),
         "invalid length 30, expected fewer elements in array"},
        {"array read in field order before its length",
         read_error<InvoiceLine>([&] {
             Json a = array_of(sample<InvoiceLine>(), 7);
             a[4] = 1.5;
             return a;
         }()),
         "invalid type: floating point `1.5`, expected int64"},
        {"keys visited in byte order", read_error<Business>(Json::parse(R"({"phone":5,"address":true})")),
         "invalid type: boolean `true`, expected a string"},
        {"missing required boolean", read_error<Business>(without(business, {"is_active"})),
         "missing field `is_active`"},
        {"record as number", read_error<BusinessContact>(Json(5)),
         "invalid type: integer `5`, expected struct BusinessContact"},
        {"record as null", read_error<BusinessContact>(Json(nullptr)),
         "invalid type: null, expected struct BusinessContact"},
        {"record as string", read_error<Offerte>(Json("x")), "invalid type: string \"x\", expected struct Offerte"},
        {"cents with a zero fraction", read_error<InvoiceLine>(with(line, "unit_price", 1250.0)),
         "invalid type: floating point `1250.0`, expected int64"},
        {"cents with an exponent", read_error<InvoiceLine>(with(line, "unit_price", Json::parse("1e3"))),
         "invalid type: floating point `1000.0`, expected int64"},
        {"cents above range",
         read_error<InvoiceLine>(with(line, "total", Json::parse("9223372036854775808"))),
         "invalid value: integer `9223372036854775808`, expected int64"},
        {"decimal as text", read_error<InvoiceLine>(with(line, "quantity", "2")),
         "invalid type: string \"2\", expected double"},
        {"line array of 7", read_error<InvoiceLine>(array_of(sample<InvoiceLine>(), 7)),
         "invalid length 7, expected struct InvoiceLine with 8 elements"},
        {"line array of 9", read_error<InvoiceLine>(array_of(sample<InvoiceLine>(), 9)),
         "invalid length 9, expected fewer elements in array"},
        {"category active as 1", read_error<ExpenseCategory>(with(json_of(sample<ExpenseCategory>()), "is_active", 1)),
         "invalid type: integer `1`, expected a boolean"},
        {"quote without effective status",
         read_error<Offerte>(without(json_of(sample<Offerte>()), {"effective_status"})),
         "missing field `effective_status`"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error, c.wanted) << c.what;
}

TEST(RecordReader, TreatsMissingAndNullOptionalsAsAbsentAndIgnoresUnknownKeys) {
    Json business = json_of(sample<types::Business>());
    business["trade_name"] = "Handelsnaam";
    business["legal_form"] = "bv";
    business["payment_term"] = 14;
    const auto left_out = types::read<types::Business>(without(business, {"trade_name", "legal_form", "payment_term"}));
    ASSERT_TRUE(left_out.ok()) << left_out.error();
    EXPECT_FALSE(left_out->trade_name || left_out->legal_form || left_out->payment_term);

    Json nulled = business;
    for (const char* k : {"trade_name", "legal_form", "payment_term"}) nulled[k] = nullptr;
    const auto as_null = types::read<types::Business>(nulled);
    ASSERT_TRUE(as_null.ok()) << as_null.error();
    EXPECT_EQ(*as_null, *left_out);

    const auto extra = types::read<types::Business>(with(business, "unknown", Json::parse(R"({"a":[1,null]})")));
    ASSERT_TRUE(extra.ok()) << extra.error();
    EXPECT_EQ(*extra, *types::read<types::Business>(business));

    const auto contact = types::read<types::BusinessContact>(without(json_of(sample<types::BusinessContact>()), {"created_at"}));
    ASSERT_TRUE(contact.ok()) << contact.error();
    EXPECT_FALSE(contact->created_at);

    const auto empty_name = types::read<types::Company>(with(json_of(sample<types::Company>()), "name", ""));
    ASSERT_TRUE(empty_name.ok()) << empty_name.error();
    EXPECT_EQ(empty_name->name, "");
}

TEST(RecordReader, ReadsLinesWithoutIdentityAndWholeQuantities) {
    const Json minimal = Json::parse(R"({"description":"Uren","quantity":2,"unit_price":1250,"vat_rate":21,"total":2500})");
    for (const Json& input : {minimal, with(with(with(minimal, "id", ""), "invoice_id", nullptr), "created_at", nullptr)}) {
        const auto line = types::read<types::InvoiceLine>(input);
        ASSERT_TRUE(line.ok()) << line.error();
        EXPECT_EQ(line->quantity, 2.0);
        EXPECT_EQ(line->unit_price, 1250);
        EXPECT_EQ(line->vat_rate, 21.0);
        EXPECT_FALSE(line->invoice_id || line->created_at);
    }
}

// Every readable record: written, parsed and read back, as an object and by position.
template <class R>
class RecordRoundTrip : public ::testing::Test {};
using ReadableRecords =
    ::testing::Types<types::Company, types::Business, types::BusinessContact, types::Invoice, types::InvoiceLine,
                     types::CreditNoteLine, types::Offerte, types::OfferteLine, types::Expense, types::ExpenseLine,
                     types::ExpenseCategory>;
TYPED_TEST_SUITE(RecordRoundTrip, ReadableRecords);

TYPED_TEST(RecordRoundTrip, ReadsBackWhatItWritesInBothForms) {
    const TypeParam rec = sample<TypeParam>();
    const auto from_object = types::read<TypeParam>(json_of(rec));
    ASSERT_TRUE(from_object.ok()) << from_object.error();
    EXPECT_EQ(*from_object, rec);

    constexpr size_t n = std::tuple_size_v<std::decay_t<decltype(types::RecordInfo<TypeParam>::fields)>>;
    const auto from_array = types::read<TypeParam>(array_of(rec, n));
    ASSERT_TRUE(from_array.ok()) << from_array.error();
    EXPECT_EQ(*from_array, rec);
}

// ---- writing -------------------------------------------------------------------

TEST(RecordWriter, WritesTheCompanyCompactlyInFieldOrder) {
    EXPECT_EQ(types::dump(types::to_json(example_company())),
              "{\"id\":\"00000000-0000-0000-0000-000000000001\",\"name\":\"Morvik Studio\",\"trade_name\":null,"
              "\"legal_form\":\"sole_proprietor\",\"address\":\"Kade 1\\n1011 AA Amsterdam\",\"country\":\"NL\","
              "\"kvk_number\":\"12345678\",\"vat_number\":\"NL001234567B01\",\"iban\":\"NL91ABNA0417164300\","
              "\"bic\":null,\"default_payment_term\":30,\"is_kor\":false,\"logo_path\":null,"
              "\"email\":\"info@example.nl\",\"phone\":null,\"date_format\":\"DD-MM-YYYY\",\"currency\":\"EUR\","
              "\"currency_symbol\":\"\xe2\x82\xac\",\"decimal_separator\":\",\",\"thousands_separator\":\".\","
              "\"primary_color\":\"#112233\",\"secondary_color\":null,\"accent_color\":null,"
              "\"invoice_template\":\"modern\",\"hide_company_name_in_invoice\":true,\"invoice_font\":null,"
              "\"logo_size\":60,\"logo_alignment\":\"left\",\"created_at\":\"2024-01-02 03:04:05\"}");
}

TEST(RecordWriter, WritesDocumentsWithNullsCentsAndDecimals) {
    const types::Invoice invoice{
        .id = "a1",
        .company_id = "c1",
        .business_id = "b1",
        .invoice_number = "2024-001",
        .invoice_date = "2024-03-01",
        .due_date = "2024-03-31",
        .status = "draft",
        .subtotal = 2500,
        .vat_total = 525,
        .total = 3025,
        .created_at = "2024-03-01 10:00:00",
    };
    EXPECT_EQ(types::dump(types::to_json(invoice)),
              R"({"id":"a1","company_id":"c1","business_id":"b1","contact_id":null,"invoice_number":"2024-001",)"
              R"("invoice_date":"2024-03-01","due_date":"2024-03-31","status":"draft","subtotal":2500,)"
              R"("vat_total":525,"total":3025,"paid_at":null,"sent_at":null,"notes":null,)"
              R"("created_at":"2024-03-01 10:00:00"})");

    const types::InvoiceLine line{.id = "l1", .invoice_id = "a1", .description = "Uren", .quantity = 2,
                                  .unit_price = -1250, .vat_rate = 21, .total = -2500, .created_at = "t"};
    const std::vector<types::InvoiceLine> lines = {line};
    EXPECT_EQ(types::dump(types::to_json(lines)),
              R"([{"id":"l1","invoice_id":"a1","description":"Uren","quantity":2.0,"unit_price":-1250,)"
              R"("vat_rate":21.0,"total":-2500,"created_at":"t"}])");
    EXPECT_EQ(types::dump(types::to_json(std::vector<types::InvoiceLine>{})), "[]");
}

TEST(RecordWriter, WritesDecimalsInShortestFormThatReadsBack) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<double, std::string>> cases = {
        {21, "21.0"},
        {1, "1.0"},
        {0.5, "0.5"},
        {0, "0.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {100000, "100000.0"},
        {1e15, "1000000000000000.0"},
        {0.0001, "0.0001"},
        {49659.46013289037, "49659.46013289037"},  // the library's own writer adds a digit here
        {1e21, "1e+21"},
        {1.5e-7, "1.5e-07"},
        {std::nan(""), "null"},
        {inf, "null"},
        {-inf, "null"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(types::dump(OJson(value)), text);
        if (std::isfinite(value)) {
            EXPECT_EQ(Json::parse(text).get<double>(), value) << text;
        }
    }
}

TEST(RecordWriter, EscapesOnlyQuotesBackslashesAndControlCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\"\\/", R"("\"\\/")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"\x7f\xe2\x82\xac\xc3\xa9", "\"\x7f\xe2\x82\xac\xc3\xa9\""},
        {"a\xff", "\"a\xef\xbf\xbd\""},  // invalid UTF-8 is replaced, never thrown
    };
    for (const auto& [text, written] : cases) EXPECT_EQ(types::dump(OJson(text)), written);
    OJson keyed = OJson::object();
    keyed["k\n"] = nullptr;
    EXPECT_EQ(types::dump(keyed), R"({"k\n":null})");
}

// ---- require_non_empty ---------------------------------------------------------

TEST(RequireNonEmpty, TrimsUnicodeWhiteSpaceAtBothEndsOnly) {
    const std::string every_space =
        "\t\n\v\f\r \xc2\x85\xc2\xa0\xe1\x9a\x80\xe2\x80\x80\xe2\x80\x81\xe2\x80\x82\xe2\x80\x83\xe2\x80\x84"
        "\xe2\x80\x85\xe2\x80\x86\xe2\x80\x87\xe2\x80\x88\xe2\x80\x89\xe2\x80\x8a\xe2\x80\xa8\xe2\x80\xa9"
        "\xe2\x80\xaf\xe2\x81\x9f\xe3\x80\x80";
    struct Case {
        std::string value;
        std::string yields;  // empty: refused
    };
    const std::vector<Case> cases = {
        {"  Acme BV  ", "Acme BV"},
        {every_space + "van\xc2\xa0" "de  Berg" + every_space, "van\xc2\xa0" "de  Berg"},
        {"\xe2\x80\x8bx\xe2\x80\x8b", "\xe2\x80\x8bx\xe2\x80\x8b"},  // zero-width space is not white space
        {"\xc3\xa9\xe2\x82\xac", "\xc3\xa9\xe2\x82\xac"},
        {"\xa0x\xa0", "\xa0x\xa0"},  // stray bytes are not a no-break space
        {"x\xe2\x80", "x\xe2\x80"},
        {"", ""},
        {" \t\n", ""},
        {"\xc2\xa0\xc2\xa0", ""},
        {every_space, ""},
    };
    for (const auto& c : cases) {
        const auto r = types::require_non_empty(c.value, "Bedrijfsnaam");
        if (c.yields.empty()) {
            ASSERT_FALSE(r.ok()) << c.value;
            EXPECT_EQ(r.error(), "Bedrijfsnaam mag niet leeg zijn.");
        } else {
            ASSERT_TRUE(r.ok()) << c.value;
            EXPECT_EQ(*r, c.yields);
        }
    }
    const auto named = types::require_non_empty(" ", "Voornaam");
    ASSERT_FALSE(named.ok());
    EXPECT_EQ(named.error(), "Voornaam mag niet leeg zijn.");
}

}  // namespace

TEST(JsonWriter, StringsEscapeLikeTheLibraryAndReplaceInvalidUtf8) {
    // Valid texts: the library's own writer is the reference for every escape.
    const std::vector<std::string> valid = {
        "", "plain", "quote \" and \\ backslash", std::string("nul \0 byte", 10), "\b\t\n\f\r\x01\x1f\x7f",
        "€ é 漢 😀", "/slash/"};
    for (const auto& s : valid)
        EXPECT_EQ(types::dump(types::OJson(s)), types::OJson(s).dump(-1, ' ', false)) << s;
    // Invalid bytes (truncated, overlong, surrogate, beyond U+10FFFF) become
    // U+FFFD; the answer stays readable JSON and keeps the valid text around.
    const std::vector<std::string> invalid = {"\xC3", "\xC3\x28", "\xE2\x82", "\xED\xA0\x80", "\xC0\xAF",
                                              "\xF4\x90\x80\x80", "\xF0\x9F\x98", "ok\xFFok"};
    for (const auto& s : invalid) {
        const std::string out = types::dump(types::OJson(s));
        const auto parsed = types::Json::parse(out, nullptr, false);
        ASSERT_TRUE(parsed.is_string()) << out;
        EXPECT_NE(parsed.get<std::string>().find("\xEF\xBF\xBD"), std::string::npos) << out;
    }
    EXPECT_EQ(types::dump(types::OJson("ok\xFFok")), "\"ok\xEF\xBF\xBDok\"");
}

TEST(JsonWriter, RecordsWrittenAsTextMatchTheirTreeForm) {
    // The answers are written straight to text; the tree form is the reference.
    types::Invoice full;
    full.id = "inv-1";
    full.contact_id = "c \"1\"";
    full.invoice_number = "INV-2025-0001";
    full.status = "sent";
    full.subtotal = std::numeric_limits<int64_t>::min();
    full.total = std::numeric_limits<int64_t>::max();
    full.notes = "regel 1\nregel 2\t€ \x01 bad\xFF";
    types::Invoice sparse;  // every optional absent
    types::InvoiceLine line;
    line.description = "Uren";
    line.quantity = 1.5;
    line.unit_price = 9500;
    line.vat_rate = 0.1 + 0.2;
    types::ExpenseCategory category;
    category.name = "Kantoor";
    const std::vector<types::Invoice> invoices = {full, sparse};
    EXPECT_EQ(types::to_json_text(invoices).text, types::dump(types::to_json(invoices)));
    EXPECT_EQ(types::to_json_text(std::vector<types::Invoice>{}).text, "[]");
    EXPECT_EQ(types::to_json_text(line).text, types::dump(types::to_json(line)));
    EXPECT_EQ(types::to_json_text(std::vector<types::ExpenseCategory>{category}).text,
              types::dump(types::to_json(std::vector<types::ExpenseCategory>{category})));
    EXPECT_EQ(types::to_json_text(std::optional<types::Invoice>{}).text, "null");
    EXPECT_EQ(types::to_json_text(ledgrin::Unit{}).text, "null");
    const types::Json tree = types::Json::parse(R"({"b":[1,-2,0.5,"x",null,true],"a":{}})");
    EXPECT_EQ(types::to_json_text(tree).text, types::dump(types::to_json(tree)));
}
