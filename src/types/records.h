// The records that cross the command interface, one row of their table each.
// Field names equal the column names and stand in column order; that order is
// also the JSON key order and the positional order of the array form.
//
// Kinds: std::string is required text, std::optional<...> is optional (null or
// a missing key on input, null on output), int32_t a 32-bit integer, int64_t
// an amount in cents, double a decimal, bool a boolean.
// Every member has an initialiser, so designated initialisers may leave any
// field out without a warning.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "types/json.h"
#include "util/result.h"

namespace types {

using OptText = std::optional<std::string>;

// ---- company and relations -------------------------------------------------

struct Company {
    // JSON order and positional order come from the tuple in RecordInfo<Company>, not from this
    // list. A member added here but not there would be neither read nor written, yet would still
    // count in operator==.
    std::string id{};
    std::string name{};
    // An empty optional and one holding "" are different values: they compare unequal and are
    // written as null and "".
    OptText trade_name{};
    std::string legal_form{};
    std::string address{};
    std::string country{};
    OptText kvk_number{};
    OptText vat_number{};
    OptText iban{};
    OptText bic{};
    // The JSON reader takes integers only, so 30.0 and "30" are both refused, as is a number that
    // does not fit 32 bits.
    int32_t default_payment_term = 0;
    // The initialiser serves records built in code. In a JSON object a missing is_kor is an error,
    // not false.
    bool is_kor = false;
    OptText logo_path{};
    OptText email{};
    OptText phone{};
    std::string date_format{};
    std::string currency{};
    std::string currency_symbol{};
    std::string decimal_separator{};
    std::string thousands_separator{};
    OptText primary_color{};
    OptText secondary_color{};
    OptText accent_color{};
    OptText invoice_template{};
    // Being a plain bool, this has no absent state: a stored value of another kind reads as false.
    bool hide_company_name_in_invoice = false;
    OptText invoice_font{};
    // Empty means that no size is set, which 0 would not express. In JSON both null and a missing
    // key give the empty state.
    std::optional<int32_t> logo_size{};
    OptText logo_alignment{};
    std::string created_at{};

    // Compares all members, created_at included, so two records with equal content but different
    // creation times are unequal.
    bool operator==(const Company&) const = default;
};

// Legal form, address and country are optional here but required in Company, so code that moves
// values from this record to that one must decide what an empty one becomes.
struct Business {
    std::string id{};
    std::string company_id{};
    std::string name{};
    OptText trade_name{};
    OptText legal_form{};
    OptText address{};
    OptText country{};
    OptText vat_number{};
    OptText kvk_number{};
    OptText website{};
    OptText email{};
    OptText phone{};
    // Empty and 0 stay distinct through reading and writing: null against 0.
    std::optional<int32_t> payment_term{};
    // The two flags are independent, so a business can be customer and supplier at once, or
    // neither.
    bool is_customer = false;
    bool is_supplier = false;
    OptText notes{};
    // A Business built in code is inactive unless this is set. JSON input has to state it.
    bool is_active = false;
    std::string created_at{};

    bool operator==(const Business&) const = default;
};

// Holds no company_id; the link to a company runs through the business that business_id names.
struct BusinessContact {
    std::string id{};
    std::string business_id{};
    OptText gender{};
    std::string first_name{};
    OptText middle_name{};
    std::string last_name{};
    OptText role{};
    OptText email{};
    OptText phone{};
    bool is_primary = false;
    bool receives_invoices = false;
    OptText notes{};
    // Optional here, while Company and Business require theirs, so an input object may leave it
    // out.
    OptText created_at{};

    bool operator==(const BusinessContact&) const = default;
};

// ---- documents ---------------------------------------------------------------

struct Invoice {
    // The lines are not held in this record. Each is an InvoiceLine of its own that points back
    // through invoice_id, so reading or writing an Invoice leaves them untouched.
    std::string id{};
    std::string company_id{};
    std::string business_id{};
    OptText contact_id{};
    std::string invoice_number{};
    std::string invoice_date{};
    std::string due_date{};
    // Plain text to the reader: any string is accepted, so a check on the permitted values has to
    // happen elsewhere.
    std::string status{};
    // Whole cents, so 12.50 is 1250, and a JSON 1250.0 is refused as a float. The three amounts
    // are read independently of each other; the record does not derive total from the other two.
    int64_t subtotal = 0;
    int64_t vat_total = 0;
    int64_t total = 0;
    OptText paid_at{};
    OptText sent_at{};
    OptText notes{};
    std::string created_at{};

    bool operator==(const Invoice&) const = default;
};

// Only ever written: credit notes change through their own request records.
struct CreditNote {
    std::string id{};
    std::string company_id{};
    std::string business_id{};
    OptText contact_id{};
    // Has no null form: if it is left unset in code it is written as "", not as null.
    std::string original_invoice_id{};
    std::string credit_note_number{};
    std::string credit_note_date{};
    std::string status{};
    int64_t subtotal = 0;
    int64_t vat_total = 0;
    int64_t total = 0;
    OptText sent_at{};
    OptText notes{};
    std::string created_at{};

    bool operator==(const CreditNote&) const = default;
};

struct Offerte {
    std::string id{};
    std::string company_id{};
    std::string business_id{};
    OptText contact_id{};
    std::string offerte_number{};
    std::string offerte_date{};
    // Used in the SQL of effective_status, where it is compared with today's date. As texts, both
    // must be laid out year first with fixed widths for the comparison to follow the calendar.
    std::string valid_until{};
    std::string status{};
    // Computed when read, never stored; required on input but not used.
    // The reading statement takes today's local date as ?1.
    std::string effective_status{};
    OptText subject{};
    OptText intro_text{};
    OptText outro_text{};
    int64_t subtotal = 0;
    int64_t vat_total = 0;
    int64_t total = 0;
    // Empty is written as null, so an offerte without an invoice still shows the key in its JSON.
    OptText invoice_id{};
    OptText notes{};
    OptText archived_at{};
    std::string created_at{};
    // Required on input like created_at, so an object that lacks it fails even when every other
    // field is present.
    std::string updated_at{};

    bool operator==(const Offerte&) const = default;
};

struct Expense {
    std::string id{};
    std::string company_id{};
    // Optional, unlike in Invoice, CreditNote and Offerte, so code that looks up the business of
    // an expense must handle an empty id.
    OptText business_id{};
    std::string date{};
    std::string description{};
    // Cents, as is vat_amount. The record has no separate total, and nothing in it relates the two
    // amounts to each other.
    int64_t amount = 0;
    int64_t vat_amount = 0;
    std::string category{};
    std::string payment_method{};
    OptText receipt_path{};
    OptText notes{};
    OptText paid_at{};
    std::string created_at{};

    bool operator==(const Expense&) const = default;
};

struct ExpenseCategory {
    std::string id{};
    std::string company_id{};
    std::string name{};
    OptText description{};
    // Required on input, as is is_active: the false given here does not stand in for a missing
    // key.
    bool is_vat_deductible = false;
    bool is_active = false;
    std::string created_at{};

    bool operator==(const ExpenseCategory&) const = default;
};

// The four line records share one layout. Their id, parent id and creation
// time are optional on input: the storing command always sets them afresh.
struct InvoiceLine {
    // The members other than the parent id must keep the same names in all four line structs,
    // because line_fields refers to them by name for each type. Renaming one in a single struct
    // stops its RecordInfo from compiling.
    OptText id{};
    OptText invoice_id{};
    std::string description{};
    // JSON input may say 2 or 2.5. Output keeps a decimal part, so 2 is written as 2.0. A NaN
    // would be written as null, which the reader then refuses for this required field.
    double quantity = 0;
    // Price and total are whole cents while quantity may be fractional, so code that computes
    // total has to round: 1.5 times 333 is 499.5, which does not fit.
    int64_t unit_price = 0;
    double vat_rate = 0;
    int64_t total = 0;
    OptText created_at{};

    // The decimals are compared exactly, so a quantity computed as 0.1 + 0.2 differs from one read
    // as 0.3, and a line holding NaN is unequal even to itself.
    bool operator==(const InvoiceLine&) const = default;
};

// A type of its own despite the shared layout, because RecordInfo ties one record name and one
// parent key to each type.
struct CreditNoteLine {
    OptText id{};
    OptText credit_note_id{};
    std::string description{};
    double quantity = 0;
    int64_t unit_price = 0;
    double vat_rate = 0;
    int64_t total = 0;
    OptText created_at{};

    bool operator==(const CreditNoteLine&) const = default;
};

struct OfferteLine {
    OptText id{};
    OptText offerte_id{};
    std::string description{};
    double quantity = 0;
    int64_t unit_price = 0;
    double vat_rate = 0;
    int64_t total = 0;
    OptText created_at{};

    bool operator==(const OfferteLine&) const = default;
};

struct ExpenseLine {
    OptText id{};
    OptText expense_id{};
    std::string description{};
    double quantity = 0;
    int64_t unit_price = 0;
    double vat_rate = 0;
    int64_t total = 0;
    OptText created_at{};

    bool operator==(const ExpenseLine&) const = default;
};

// Trims Unicode white space from both ends; refuses a text with nothing left
// with "<label> mag niet leeg zijn.".
ledgrin::Result<std::string> require_non_empty(std::string_view value, std::string_view label);

// ---- JSON descriptions -------------------------------------------------------

// The design settings of the company were added to the table later and are
// written by several versions of the page; an odd value there must not lock
// the user out of the settings or the documents, so they read leniently.
template <>
struct RecordInfo<Company> {
    // Shows up in reader errors: a number in place of the record is answered with "expected struct
    // Company", and an array that is too short with "expected struct Company with 29 elements".
    static constexpr const char* name = "Company";
    // Leniency concerns stored rows only. A row with text in logo_size loads with that field
    // empty, while JSON with "logo_size": "big" is refused as an invalid type. For the font and
    // the alignment a stored empty text becomes an empty optional as well.
    static constexpr auto fields = std::make_tuple(
        field("id", &Company::id), field("name", &Company::name), field("trade_name", &Company::trade_name),
        field("legal_form", &Company::legal_form), field("address", &Company::address),
        field("country", &Company::country), field("kvk_number", &Company::kvk_number),
        field("vat_number", &Company::vat_number), field("iban", &Company::iban), field("bic", &Company::bic),
        field("default_payment_term", &Company::default_payment_term), field("is_kor", &Company::is_kor),
        field("logo_path", &Company::logo_path), field("email", &Company::email), field("phone", &Company::phone),
        field("date_format", &Company::date_format), field("currency", &Company::currency),
        field("currency_symbol", &Company::currency_symbol),
        field("decimal_separator", &Company::decimal_separator),
        field("thousands_separator", &Company::thousands_separator),
        field("primary_color", &Company::primary_color), field("secondary_color", &Company::secondary_color),
        field("accent_color", &Company::accent_color), field("invoice_template", &Company::invoice_template),
        lenient_field("hide_company_name_in_invoice", &Company::hide_company_name_in_invoice),
        lenient_field("invoice_font", &Company::invoice_font, ColumnRead::LenientNonBlank),
        lenient_field("logo_size", &Company::logo_size),
        lenient_field("logo_alignment", &Company::logo_alignment, ColumnRead::LenientNonBlank),
        field("created_at", &Company::created_at));
};

template <>
struct RecordInfo<Business> {
    static constexpr const char* name = "Business";
    // Whether a field is required follows from the type of its member, so making address required
    // means changing the member, not this tuple. Keys that are not listed here are ignored on
    // input, and an empty object fails with "missing field `id`".
    static constexpr auto fields = std::make_tuple(
        field("id", &Business::id), field("company_id", &Business::company_id), field("name", &Business::name),
        field("trade_name", &Business::trade_name), field("legal_form", &Business::legal_form),
        field("address", &Business::address), field("country", &Business::country),
        field("vat_number", &Business::vat_number), field("kvk_number", &Business::kvk_number),
        field("website", &Business::website), field("email", &Business::email), field("phone", &Business::phone),
        field("payment_term", &Business::payment_term), field("is_customer", &Business::is_customer),
        field("is_supplier", &Business::is_supplier), field("notes", &Business::notes),
        field("is_active", &Business::is_active), field("created_at", &Business::created_at));
};

template <>
struct RecordInfo<BusinessContact> {
    static constexpr const char* name = "BusinessContact";
    // An object may omit created_at, but the array form may not: twelve elements give "invalid
    // length 12, expected struct BusinessContact with 13 elements", so null has to fill the last
    // place.
    static constexpr auto fields = std::make_tuple(
        field("id", &BusinessContact::id), field("business_id", &BusinessContact::business_id),
        field("gender", &BusinessContact::gender), field("first_name", &BusinessContact::first_name),
        field("middle_name", &BusinessContact::middle_name), field("last_name", &BusinessContact::last_name),
        field("role", &BusinessContact::role), field("email", &BusinessContact::email),
        field("phone", &BusinessContact::phone), field("is_primary", &BusinessContact::is_primary),
        field("receives_invoices", &BusinessContact::receives_invoices), field("notes", &BusinessContact::notes),
        field("created_at", &BusinessContact::created_at));
};

template <>
struct RecordInfo<Invoice> {
    static constexpr const char* name = "Invoice";
    // Several neighbours share a type, such as the three amounts or paid_at and sent_at. Swapping
    // two of them still compiles but changes what each position means in the array form.
    static constexpr auto fields = std::make_tuple(
        field("id", &Invoice::id), field("company_id", &Invoice::company_id),
        field("business_id", &Invoice::business_id), field("contact_id", &Invoice::contact_id),
        field("invoice_number", &Invoice::invoice_number), field("invoice_date", &Invoice::invoice_date),
        field("due_date", &Invoice::due_date), field("status", &Invoice::status),
        field("subtotal", &Invoice::subtotal), field("vat_total", &Invoice::vat_total),
        field("total", &Invoice::total), field("paid_at", &Invoice::paid_at), field("sent_at", &Invoice::sent_at),
        field("notes", &Invoice::notes), field("created_at", &Invoice::created_at));
};

template <>
struct RecordInfo<CreditNote> {
    static constexpr const char* name = "CreditNote";
    // Makes is_readable false, so reading a CreditNote stops at the static_assert in read_record.
    // Writing depends on is_record alone and keeps working.
    static constexpr bool write_only = true;
    static constexpr auto fields = std::make_tuple(
        field("id", &CreditNote::id), field("company_id", &CreditNote::company_id),
        field("business_id", &CreditNote::business_id), field("contact_id", &CreditNote::contact_id),
        field("original_invoice_id", &CreditNote::original_invoice_id),
        field("credit_note_number", &CreditNote::credit_note_number),
        field("credit_note_date", &CreditNote::credit_note_date), field("status", &CreditNote::status),
        field("subtotal", &CreditNote::subtotal), field("vat_total", &CreditNote::vat_total),
        field("total", &CreditNote::total), field("sent_at", &CreditNote::sent_at),
        field("notes", &CreditNote::notes), field("created_at", &CreditNote::created_at));
};

template <>
struct RecordInfo<Offerte> {
    static constexpr const char* name = "Offerte";
    // A statement that selects effective_status must bind today's date as ?1. A 'verstuurd'
    // offerte still reads as 'verstuurd' on its valid_until day, because the comparison is strict,
    // and as 'verlopen' from the next day on. Any other status passes through unchanged, however
    // old the date is. The stored status column is not altered by this.
    static constexpr auto fields = std::make_tuple(
        field("id", &Offerte::id), field("company_id", &Offerte::company_id),
        field("business_id", &Offerte::business_id), field("contact_id", &Offerte::contact_id),
        field("offerte_number", &Offerte::offerte_number), field("offerte_date", &Offerte::offerte_date),
        field("valid_until", &Offerte::valid_until), field("status", &Offerte::status),
        computed_field("effective_status", &Offerte::effective_status,
                       "CASE WHEN status = 'verstuurd' AND valid_until < ?1 THEN 'verlopen' ELSE status END"),
        field("subject", &Offerte::subject),
        field("intro_text", &Offerte::intro_text), field("outro_text", &Offerte::outro_text),
        field("subtotal", &Offerte::subtotal), field("vat_total", &Offerte::vat_total),
        field("total", &Offerte::total), field("invoice_id", &Offerte::invoice_id),
        field("notes", &Offerte::notes), field("archived_at", &Offerte::archived_at),
        field("created_at", &Offerte::created_at), field("updated_at", &Offerte::updated_at));
};

template <>
struct RecordInfo<Expense> {
    static constexpr const char* name = "Expense";
    // With several faults in one object, the first key in byte order decides the message, not the
    // order here: {"description":5,"amount":"x"} reports the string found for amount. A missing
    // field is reported only when the present ones have all been read without error.
    static constexpr auto fields = std::make_tuple(
        field("id", &Expense::id), field("company_id", &Expense::company_id),
        field("business_id", &Expense::business_id), field("date", &Expense::date),
        field("description", &Expense::description), field("amount", &Expense::amount),
        field("vat_amount", &Expense::vat_amount), field("category", &Expense::category),
        field("payment_method", &Expense::payment_method), field("receipt_path", &Expense::receipt_path),
        field("notes", &Expense::notes), field("paid_at", &Expense::paid_at),
        field("created_at", &Expense::created_at));
};

template <>
struct RecordInfo<ExpenseCategory> {
    static constexpr const char* name = "ExpenseCategory";
    // Only description may be null or left out. The array form needs all seven places filled, with
    // null standing for an absent description.
    static constexpr auto fields = std::make_tuple(
        field("id", &ExpenseCategory::id), field("company_id", &ExpenseCategory::company_id),
        field("name", &ExpenseCategory::name), field("description", &ExpenseCategory::description),
        field("is_vat_deductible", &ExpenseCategory::is_vat_deductible),
        field("is_active", &ExpenseCategory::is_active), field("created_at", &ExpenseCategory::created_at));
};

// The line records differ only in the name of their parent field.
template <class Line>
constexpr auto line_fields(const char* parent_key, OptText Line::*parent) {
    // Only the pointer parent_key is stored, so it must outlive the tuple; the callers pass string
    // literals. The parent stands second, so [null, null, "Text", 1, 1250, 21, 1250, null] reads
    // as a complete line, while the same array without its last null is refused for its length.
    return std::make_tuple(field("id", &Line::id), field(parent_key, parent),
                           field("description", &Line::description), field("quantity", &Line::quantity),
                           field("unit_price", &Line::unit_price), field("vat_rate", &Line::vat_rate),
                           field("total", &Line::total), field("created_at", &Line::created_at));
}

// This specialisation must be declared before anything asks whether InvoiceLine is a record. The
// same holds for the other records, since is_record takes its answer from the fields member found
// here.
template <>
struct RecordInfo<InvoiceLine> {
    static constexpr const char* name = "InvoiceLine";
    // Line is deduced from the member pointer, so the pointer also selects the struct whose other
    // members are listed.
    static constexpr auto fields = line_fields("invoice_id", &InvoiceLine::invoice_id);
};

template <>
struct RecordInfo<CreditNoteLine> {
    static constexpr const char* name = "CreditNoteLine";
    // The key text and the member pointer are not tied together by the compiler: a misspelt key
    // still compiles and changes the name used in the JSON.
    static constexpr auto fields = line_fields("credit_note_id", &CreditNoteLine::credit_note_id);
};

template <>
struct RecordInfo<OfferteLine> {
    static constexpr const char* name = "OfferteLine";
    // offerte_id is optional in the struct, so a line sent without its parent id reads without
    // error and leaves it empty.
    static constexpr auto fields = line_fields("offerte_id", &OfferteLine::offerte_id);
};

template <>
struct RecordInfo<ExpenseLine> {
    static constexpr const char* name = "ExpenseLine";
    // A field meant for expense lines alone cannot go into line_fields, which would then demand it
    // of the other three types too; it would need a tuple written out here.
    static constexpr auto fields = line_fields("expense_id", &ExpenseLine::expense_id);
};

}  // namespace types
