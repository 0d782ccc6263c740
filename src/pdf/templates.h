// The document designs: invoices and credit notes (six designs) and quotes
// (six designs of their own under the same names), each built as Typst
// markup from the records of one document and the company's settings.
//
// Every block returns markup. Stored texts pass through pdf::format's
// escapers on the way in, so nothing a user typed can act as markup or name
// a file; labels and design texts are fixed literals. All functions are pure
// and never fail.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "types/records.h"

namespace pdf::templates {

// Printed after "Gemaakt met " on every document.
inline constexpr const char* kProductWebAddress = "ledgrin.nl";

// One of the company's details, as printed in the designs' sender blocks.
class CompanyField {
public:
    enum Kind { Address, Phone, Email, KvkNumber, VatNumber, Iban };
    constexpr CompanyField(Kind kind) : kind_(kind) {}
    constexpr Kind kind() const { return kind_; }

    // The escaped value, none when absent or empty. An address keeps its line
    // breaks (forced breaks in the markup).
    std::optional<std::string> value(const types::Company& company) const;

private:
    Kind kind_;
};

struct CompanyFieldEntry {
    CompanyField field;
    const char* label;  // printed before the value; "" prints the value alone
};

inline constexpr std::array<CompanyFieldEntry, 5> STANDARD_COMPANY_FIELDS = {{
    {CompanyField::Address, ""},
    {CompanyField::Phone, "Tel: "},
    {CompanyField::Email, "Email: "},
    {CompanyField::KvkNumber, "KvK: "},
    {CompanyField::VatNumber, "BTW: "},
}};
inline constexpr std::array<CompanyFieldEntry, 6> STUDIO_INVOICE_COMPANY_FIELDS = {{
    {CompanyField::Address, ""},
    {CompanyField::Phone, "Tel: "},
    {CompanyField::Email, ""},
    {CompanyField::VatNumber, "BTW nr.: "},
    {CompanyField::KvkNumber, "KvK: "},
    {CompanyField::Iban, "IBAN: "},
}};
inline constexpr std::array<CompanyFieldEntry, 5> STUDIO_OFFERTE_COMPANY_FIELDS = {{
    {CompanyField::Address, ""},
    {CompanyField::Phone, "Tel: "},
    {CompanyField::Email, ""},
    {CompanyField::VatNumber, "BTW nr.: "},
    {CompanyField::KvkNumber, "KvK: "},
}};

// VAT in cents per rate, in ascending order of the rate. Lines are grouped by
// their exact rate (5.5 % stays 5.5 %); each line's VAT is rounded to whole
// cents on its own.
using VatByRate = std::map<double, int64_t>;
VatByRate vat_by_rate(const std::vector<types::InvoiceLine>& lines);
VatByRate vat_by_rate(const std::vector<types::OfferteLine>& lines);

// ---- blocks ------------------------------------------------------------------

std::string company_field_lines(const types::Company& company, std::span<const CompanyFieldEntry> fields);
std::string customer_info_lines(const types::Business& business, const std::optional<std::string>& contact_name);
std::string footer_contact_line(const types::Company& company, bool hide_name);
// (IBAN line, BIC line); the BIC line starts with `separator`.
std::pair<std::string, std::string> payment_info_lines(const types::Company& company, std::string_view separator);
std::string notes_section_block(const std::optional<std::string>& notes, std::string_view colour);
std::string vat_breakdown_lines(const VatByRate& vat, const types::Company& company);

// Table rows: description, quantity, price, rate, total.
std::string line_items_rows(const std::vector<types::InvoiceLine>& lines, const types::Company& company);
std::string line_items_rows(const std::vector<types::OfferteLine>& lines, const types::Company& company);
// Quantity, description, price, total.
std::string quantity_first_rows(const std::vector<types::InvoiceLine>& lines, const types::Company& company);
std::string quantity_first_rows(const std::vector<types::OfferteLine>& lines, const types::Company& company);
// Description, quantity, price, total.
std::string description_first_rows(const std::vector<types::InvoiceLine>& lines, const types::Company& company);
std::string description_first_rows(const std::vector<types::OfferteLine>& lines, const types::Company& company);

// `path` is the logo's stored path; it must be mapped into the engine at the
// same path with backslashes turned into slashes.
std::string logo_image_typst(std::string_view path, const std::optional<std::string>& format_hint, uint32_t height,
                             std::string_view alignment);
std::string build_logo_name_block(std::string_view logo, bool has_logo, std::string_view name, bool show_name);
std::string build_modern_header_grid(std::string_view first, std::string_view second, std::string_view alignment);

std::string offerte_subject_line(const types::Offerte& offerte, std::string_view colour);
std::string offerte_intro_block(const types::Offerte& offerte);
std::string offerte_outro_block(const types::Offerte& offerte);
std::string offerte_notes_block(const types::Offerte& offerte, std::string_view colour);

// The KOR exemption sentence, or the thanks.
std::string closing_text(const types::Company& company);
// The company's logo size clamped to 10..500, else the design's default.
uint32_t logo_height(const types::Company& company, uint32_t design_default);
// "right" or "center" when stored exactly so, else "left".
std::string normalized_alignment(const types::Company& company);
// The bold company name (when not empty) and the standard fields.
std::string sender_block(std::string_view escaped_company_name, const types::Company& company);

// ---- invoices and credit notes ---------------------------------------------

// Everything one invoice or credit note shows. The records and lines are
// borrowed and must outlive the context. The label, value and payment texts
// are markup: the caller escapes what came from storage.
struct TemplateContext {
    TemplateContext(const types::Company& company, const types::Business& business,
                    std::optional<std::string> contact_name, const std::vector<types::InvoiceLine>& lines,
                    std::string primary_color, std::string secondary_color, std::string accent_color,
                    std::optional<std::string> logo_path, std::optional<std::string> logo_format,
                    bool hide_company_name, std::optional<std::string> font_family, std::string title,
                    std::string number, std::optional<std::string> notes, int64_t subtotal, int64_t total,
                    std::string date_label, std::string date_value, std::string second_label,
                    std::string second_value, std::string third_label, std::string third_value,
                    std::string payment_heading, std::string total_label, std::string payment_text);

    const types::Company& company;
    const types::Business& business;
    std::optional<std::string> contact_name;
    const std::vector<types::InvoiceLine>& lines;
    std::string primary_color;
    std::string secondary_color;
    std::string accent_color;
    std::optional<std::string> logo_path;
    std::optional<std::string> logo_format;
    bool hide_company_name;
    // The Typst family of the invoice font, only when its files are loaded.
    std::optional<std::string> font_family;
    std::string title;
    std::string number;  // as stored; escaped when printed
    std::optional<std::string> notes;
    int64_t subtotal;
    int64_t total;
    std::string date_label;
    std::string date_value;
    std::string second_label;
    std::string second_value;
    std::string third_label;
    std::string third_value;
    std::string payment_heading;
    std::string total_label;
    std::string payment_text;
    VatByRate vat_by_rate;
};

// The markup in the named design: "bold", "studio", "footer", "classic",
// "minimal"; any other name gives "modern".
std::string generate_invoice_typst(const TemplateContext& ctx, std::string_view design);

// ---- quotes ------------------------------------------------------------------

struct OfferteContext {
    OfferteContext(const types::Company& company, const types::Business& business,
                   std::optional<std::string> contact_name, const types::Offerte& offerte,
                   const std::vector<types::OfferteLine>& lines, std::string primary_color,
                   std::string secondary_color, std::string accent_color, std::optional<std::string> logo_path,
                   std::optional<std::string> logo_format, bool hide_company_name,
                   std::optional<std::string> font_family);

    const types::Company& company;
    const types::Business& business;
    std::optional<std::string> contact_name;
    const types::Offerte& offerte;
    const std::vector<types::OfferteLine>& lines;
    std::string primary_color;
    std::string secondary_color;
    std::string accent_color;
    std::optional<std::string> logo_path;
    std::optional<std::string> logo_format;
    bool hide_company_name;
    std::optional<std::string> font_family;
    std::string offerte_date_text;  // formatted (markup)
    std::string valid_until_text;   // formatted (markup)
    VatByRate vat_by_rate;
};

std::string generate_offerte_typst(const OfferteContext& ctx, std::string_view design);

// ---- every document ------------------------------------------------------------

// The markup with the document's metadata set before it: its title (such as
// "Factuur INV-2026-0002") and Dutch as its language.
std::string with_document_metadata(std::string_view title, std::string markup);

}  // namespace pdf::templates
