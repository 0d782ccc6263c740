/*
 * Builds the Typst markup of invoices, credit notes and quotes by filling named slots in a
 * design's template text. A generator first prepares the values common to the designs, then adds
 * those of the chosen design, fills the template once and puts the font line in front. The block
 * helpers return finished markup, or an empty string when there is nothing to print, so stored
 * text must be escaped before or inside them and never afterwards. Totals are printed as stored;
 * only the VAT per rate is calculated here, from the lines.
 */
#include "pdf/templates.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "pdf/designs/designs.h"
#include "pdf/format.h"

namespace pdf::templates {

namespace {

using format::typst_escape;
using format::typst_escape_multiline;

using Slots = std::vector<std::pair<std::string_view, std::string>>;

// Replaces every «name» of the template by its value in one pass, so a value
// is never searched for slots itself.
std::string fill(std::string_view tpl, const Slots& slots) {
    // These marks take two bytes each in UTF-8, so positions advance by their size and not by one.
    static constexpr std::string_view open = "\u00ab";
    static constexpr std::string_view close = "\u00bb";
    std::string out;
    // Only a guess to save reallocations; longer results still grow as needed.
    out.reserve(tpl.size() * 2);
    size_t pos = 0;
    while (pos < tpl.size()) {
        const size_t start = tpl.find(open, pos);
        // Leaving the loop here keeps pos where it was, so the append after the loop copies the
        // remaining text, including an opening mark that has no closing one.
        if (start == std::string_view::npos) break;
        const size_t end = tpl.find(close, start + open.size());
        if (end == std::string_view::npos) break;
        const std::string_view name = tpl.substr(start + open.size(), end - start - open.size());
        out.append(tpl.substr(pos, start - pos));
        bool found = false;
        // The first entry with the name wins, so a slot added later cannot replace an earlier one
        // of the same name. The common slots come first in the list and therefore take precedence
        // over a design's own.
        for (const auto& [key, value] : slots) {
            if (key == name) {
                out += value;
                found = true;
                break;
            }
        }
        // An unknown name is copied with its marks and shows up in the document. This is why the
        // generators add a slot even when its value is empty.
        if (!found) out.append(tpl.substr(start, end + close.size() - start));
        pos = end + close.size();
    }
    // pos may equal the length here, which substr allows and answers with an empty view.
    out.append(tpl.substr(pos));
    return out;
}

// Absent and empty count as the same. Text of only white space counts as present, unlike in
// address_markup and customer_info_lines, which trim first.
bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

// Returns a view into the caller's text, so that text must outlive the result. Only ASCII white
// space is removed.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\n\r\f\v");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\n\r\f\v");
    return s.substr(first, last - first + 1);
}

// Separators stand only between parts, so one part comes back unchanged and an empty list gives an
// empty string. Callers rely on that to detect that nothing is left to print.
std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

// An address prints line by line: each stored line escaped, blank lines
// dropped, the lines joined with `separator`.
std::string address_markup(std::string_view address, std::string_view separator) {
    std::vector<std::string> lines;
    size_t pos = 0;
    // The comparison includes the end so that a last line without a newline, or an empty one after
    // a final newline, gets its turn. It still ends: without another newline nl becomes the
    // length, and pos moves one past it.
    while (pos <= address.size()) {
        size_t nl = address.find('\n', pos);
        if (nl == std::string_view::npos) nl = address.size();
        std::string_view line = address.substr(pos, nl - pos);
        // Text with Windows line ends leaves a carriage return at the end of the line after the
        // split at the newline.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Trimming serves only to test for a blank line; the line itself keeps its leading and
        // trailing spaces. "Main St 1\n\nTown" becomes two parts joined by one separator.
        if (!trim(line).empty()) lines.push_back(typst_escape(line));
        pos = nl + 1;
    }
    return join(lines, separator);
}

// 24 characters hold any 64-bit number with its sign, and to_chars adds neither grouping nor a
// terminating zero.
std::string decimal(long long value) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

// Rounds half away from zero to a whole number; beyond the 64-bit range it
// saturates, not-a-number gives 0.
int64_t round_saturating(double value) {
    if (std::isnan(value)) return 0;
    const double r = std::round(value);
    // This literal cannot be held exactly by a double and becomes 2^63, one more than the largest
    // 64-bit integer. Equality must therefore saturate too, because converting 2^63 to int64_t is
    // undefined.
    if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (r <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

int64_t add_saturating(int64_t a, int64_t b) {
    int64_t sum;
    // Two numbers can overflow only when they have the same sign, so the sign of b tells at which
    // end to stop.
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}

// VAT is rounded per line and then added up, not calculated over the sum. Two lines of 1050 at 21%
// give 220.5 each, rounded to 221, so 442 together; 21% of 2100 would give 441. Changing the order
// of rounding and adding changes the printed amounts. A rate that is not a number never equals
// itself and so could not serve as a key, which is why it is replaced.
template <class Line>
VatByRate vat_by_rate_of(const std::vector<Line>& lines) {
    VatByRate vat;
    for (const auto& line : lines) {
        // One key for 0 and -0; a rate that is not a number counts as 0.
        const double rate = std::isnan(line.vat_rate) ? 0.0 : line.vat_rate + 0.0;
        // The rate is a percentage, hence the division by 100. The result is in the same unit as
        // the line total.
        const int64_t amount = round_saturating(rate * static_cast<double>(line.total) / 100.0);
        auto& entry = vat[rate];
        entry = add_saturating(entry, amount);
    }
    return vat;
}

// Typst fills a table cell by cell, so the number and order of cells must match the columns in the
// design's template. Full gives five cells, including the VAT rate; the other two give four,
// without it.
enum class RowStyle { Full, QuantityFirst, DescriptionFirst };

// One piece of code serves invoice lines and quote lines, which only need the same field names.
// Rows keep the order of the lines, and without lines the result is empty.
template <class Line>
std::string rows_of(const std::vector<Line>& lines, const types::Company& company, RowStyle style) {
    std::vector<std::string> rows;
    rows.reserve(lines.size());
    for (const auto& line : lines) {
        // A description may span several lines, so it gets the multiline escape; the other cells
        // are formatted numbers.
        const std::string description = typst_escape_multiline(line.description);
        const std::string quantity = format::format_quantity(line.quantity, company);
        const std::string price = format::format_currency(line.unit_price, company);
        const std::string total = format::format_currency(line.total, company);
        switch (style) {
            case RowStyle::Full:
                // The comma at the end lets the next row's cells follow in the same argument list.
                // The total is set in bold by the asterisks.
                rows.push_back("  table.cell[" + description + "], table.cell[" + quantity +
                               "], table.cell(align: right)[" + price + "], table.cell[" +
                               format::format_vat_rate(line.vat_rate) + "%], table.cell(align: right)[*" + total +
                               "*],");
                break;
            case RowStyle::QuantityFirst:
                rows.push_back("  table.cell[" + quantity + "], table.cell[" + description +
                               "], table.cell(align: right)[" + price + "], table.cell(align: right)[*" + total +
                               "*],");
                break;
            case RowStyle::DescriptionFirst:
                rows.push_back("  table.cell[" + description + "], table.cell(align: right)[" + quantity +
                               "], table.cell(align: right)[" + price + "], table.cell(align: right)[*" + total +
                               "*],");
                break;
        }
    }
    return join(rows, "\n");
}

// Pieces of markup that some designs put into their slots.
const char* const kNameLine = "  #text(size: 22pt, fill: \u00abprimary\u00bb, weight: \"bold\")[\u00abcompany_name\u00bb]\n  #v(4pt)";
// This piece and the others here contain slots of their own. They must go through fill before they
// become a slot value, because fill never looks inside a value and would leave the marks in the
// document.
const char* const kLogoPlaceholder = "#text(size: 8pt, fill: \u00absecondary\u00bb.lighten(40%))[LOGO]";
const char* const kLogoChip = "#block(fill: \u00absecondary\u00bb.lighten(70%), inset: 8pt, radius: 8pt)[\n  \u00ablogo\u00bb\n]";
// The logo chip takes the narrow column on the right and the company block the remaining width.
const char* const kStudioGridRight =
    "#grid(columns: (1fr, auto), gutter: 16pt,\n  align(right)[\n    \u00abcompany\u00bb\n  ],\n  [\n    \u00abchip\u00bb\n  ]\n)";
// The mirror image: chip on the left, company block still aligned right in the wide column. It
// also serves when there is no chip, leaving the first cell empty.
const char* const kStudioGrid =
    "#grid(columns: (auto, 1fr), gutter: 16pt,\n  [\n    \u00abchip\u00bb\n  ],\n  align(right)[\n    \u00abcompany\u00bb\n  ]\n)";
// Starts with its own line breaks and spacing, so a document without notes keeps no gap where the
// block would have been.
const char* const kBoldNotes =
    "\n\n    #v(16pt)\n"
    "    #block(fill: \u00abprimary\u00bb.lighten(95%), inset: 12pt, radius: 4pt, width: 100%)[\n"
    "      #text(size: 9pt, fill: \u00abprimary\u00bb, weight: \"bold\")[Opmerkingen:] \\\n"
    "      #text(size: 8pt)[\u00abnotes\u00bb]\n"
    "    ]";

// The values every design may use, prepared once per document.
struct Common {
    // Typst colour expressions after conversion from the stored hex text, not the hex text itself;
    // the markup calls methods such as lighten on them.
    std::string primary, secondary, accent;
    std::string company_name;  // escaped; empty when hidden
    std::string alignment;     // normalized_alignment
    Slots slots;               // the common slots
};

// An empty result is the signal that the name is not printed; name_line, sender_block and the
// header blocks test for it. A company whose stored name is empty is treated the same way.
std::string company_name_of(const types::Company& company, bool hide) { return hide ? "" : typst_escape(company.name); }

// An empty string means there is no logo. The design's default height, in points, applies only
// when the company has not set its own size. Designs that place the logo themselves pass "left",
// so that the image is not wrapped in an alignment.
std::string logo_for(const types::Company& company, const std::optional<std::string>& path,
                     const std::optional<std::string>& format_hint, uint32_t design_default, std::string_view alignment) {
    if (!path) return "";
    return logo_image_typst(*path, format_hint, logo_height(company, design_default), alignment);
}

// Only the minimal design uses this: it prints the word LOGO in a light tint of the secondary
// colour where other designs leave the space empty.
std::string logo_or_placeholder(const Common& c, std::string logo) {
    if (!logo.empty()) return logo;
    return fill(kLogoPlaceholder, {{"secondary", c.secondary}});
}

// Filled here in full, since the piece becomes a slot value of the classic design.
std::string name_line(const Common& c) {
    if (c.company_name.empty()) return "";
    return fill(kNameLine, {{"primary", c.primary}, {"company_name", c.company_name}});
}

// The space separates logo and name, so it is needed only when both are printed.
std::string classic_logo_spacer(const std::string& logo, const Common& c) {
    return !logo.empty() && !c.company_name.empty() ? "  #v(12pt)" : "";
}

std::string bold_logo_spacer(const std::string& logo) { return logo.empty() ? "" : "\n    #v(16pt)"; }

// Notes that happen to contain text such as «total» are printed as written, because neither this
// fill nor the one over the whole template searches inserted values.
std::string bold_notes(const std::optional<std::string>& notes, const Common& c) {
    if (!present(notes)) return "";
    return fill(kBoldNotes, {{"primary", c.primary}, {"notes", typst_escape_multiline(*notes)}});
}

// The minimal design's form: label and text run on in one paragraph, without the coloured box.
std::string notes_line(const std::optional<std::string>& notes) {
    if (!present(notes)) return "";
    return "\n#v(12pt)\n#text(weight: \"bold\")[Opmerking:] #text()[" + typst_escape_multiline(*notes) + "]";
}

// Builds the studio header from a logo chip and a company block. The list of fields is passed in
// because invoices and quotes show different ones.
std::string studio_header_grid(const Common& c, const types::Company& company, const std::string& logo,
                               std::span<const CompanyFieldEntry> fields) {
    const std::string chip = logo.empty() ? "" : fill(kLogoChip, {{"secondary", c.secondary}, {"logo", logo}});
    std::string heading;
    // The backslash is a Typst line break. With a hidden name the whole heading line goes, so the
    // fields do not start with an empty line.
    if (!c.company_name.empty()) heading = "#text(size: 10pt, weight: \"bold\")[" + c.company_name + "] \\\n      ";
    const std::string block = heading + "#text(size: 8pt)[\n      " + company_field_lines(company, fields) + "\n      ]";
    // The sides are swapped only for "right" with a logo present. "center" uses the same grid as
    // "left"; the image was already centred within its chip by logo_for.
    const char* grid = c.alignment == "right" && !chip.empty() ? kStudioGridRight : kStudioGrid;
    return fill(grid, {{"company", block}, {"chip", chip}});
}

// A Typst set rule works on what follows it, so the line must come before the markup. Without a
// family the markup is returned untouched and the default font applies.
std::string with_font_line(const std::optional<std::string>& family, std::string markup) {
    if (!family) return markup;
    return "#set text(font: \"" + format::typst_escape_string(*family) + "\")\n" + markup;
}

// The document number must arrive escaped, whereas the colours and the company name arrive raw and
// are converted here. Passing an escaped name or a raw number would print wrongly.
Common common_values(const types::Company& company, const types::Business& business,
                     const std::optional<std::string>& contact_name, const std::string& primary,
                     const std::string& secondary, const std::string& accent, bool hide_company_name,
                     const VatByRate& vat, int64_t subtotal, int64_t total, std::string number) {
    Common c;
    c.primary = format::hex_to_typst_rgb(primary);
    c.secondary = format::hex_to_typst_rgb(secondary);
    c.accent = format::hex_to_typst_rgb(accent);
    c.company_name = company_name_of(company, hide_company_name);
    c.alignment = normalized_alignment(company);
    // The list copies the colours and the name out of the members, so these must be set before it
    // is built; changing a member later has no effect on the slots. The values are ready markup
    // and are not escaped again.
    c.slots = {
        {"primary", c.primary},
        {"secondary", c.secondary},
        {"accent", c.accent},
        {"number", std::move(number)},
        {"subtotal", format::format_currency(subtotal, company)},
        {"total", format::format_currency(total, company)},
        {"vat_lines", vat_breakdown_lines(vat, company)},
        {"customer", customer_info_lines(business, contact_name)},
        {"closing_text", closing_text(company)},
        {"company_name", c.company_name},
        {"product_web_address", typst_escape(kProductWebAddress)},
    };
    return c;
}

}  // namespace

// ---- blocks ------------------------------------------------------------------

std::optional<std::string> CompanyField::value(const types::Company& company) const {
    // Points at the stored field so that one check and one escape serve every simple field. The
    // address is built from several lines and returns from its own case.
    const std::optional<std::string>* stored = nullptr;
    switch (kind_) {
        case Address: {
            // Backslash and newline form a line break in Typst; the spaces after it only indent
            // the markup.
            std::string address = address_markup(company.address, " \\\n  ");
            if (address.empty()) return std::nullopt;
            return address;
        }
        case Phone: stored = &company.phone; break;
        case Email: stored = &company.email; break;
        case KvkNumber: stored = &company.kvk_number; break;
        case VatNumber: stored = &company.vat_number; break;
        case Iban: stored = &company.iban; break;
    }
    // An empty field counts as absent, so that callers do not print a label with nothing behind
    // it.
    if (!stored || !present(*stored)) return std::nullopt;
    return typst_escape(**stored);
}

// Fields follow the order of the given list, and absent ones leave no gap. The label goes into the
// markup unescaped, so it has to be valid markup itself. With a phone number and no e-mail
// address, only the phone line appears.
std::string company_field_lines(const types::Company& company, std::span<const CompanyFieldEntry> fields) {
    std::vector<std::string> lines;
    for (const auto& entry : fields) {
        if (auto value = entry.field.value(company)) lines.push_back(entry.label + *value);
    }
    return join(lines, " \\\n  ");
}

// The lines stand in a fixed order: name in bold, contact person, address, VAT number. The name
// line is printed even when the name is empty, while the others appear only when they hold
// something.
std::string customer_info_lines(const types::Business& business, const std::optional<std::string>& contact_name) {
    std::vector<std::string> lines;
    // Appended piecewise: `"*" + std::string&&` trips a false -Wrestrict in g++ 12 at -O3.
    std::string name_line = "*";
    name_line += typst_escape(business.name);
    name_line += '*';
    lines.push_back(std::move(name_line));
    if (contact_name) {
        // The contact name is printed without surrounding white space, and a blank one is skipped
        // so that "t.a.v." never stands alone.
        const std::string_view name = trim(*contact_name);
        if (!name.empty()) lines.push_back("t.a.v. " + typst_escape(name));
    }
    if (business.address) {
        std::string address = address_markup(*business.address, " \\\n  ");
        if (!address.empty()) lines.push_back(std::move(address));
    }
    if (present(business.vat_number)) lines.push_back("BTW: " + typst_escape(*business.vat_number));
    return join(lines, " \\\n  ");
}

// Takes the raw company name and escapes it itself, unlike sender_block, which expects it escaped.
// The hide flag is therefore passed separately and is not read from an empty name.
std::string footer_contact_line(const types::Company& company, bool hide_name) {
    std::vector<std::string> parts;
    if (!hide_name && !company.name.empty()) parts.push_back("*" + typst_escape(company.name) + "*");
    // The footer is one line: the address lines stand side by side.
    std::string address = address_markup(company.address, ", ");
    if (!address.empty()) parts.push_back(std::move(address));
    // The array fixes the printing order. The e-mail address has no label.
    const std::pair<CompanyField, const char*> rest[] = {{CompanyField::Phone, "Tel: "},
                                                         {CompanyField::Email, ""},
                                                         {CompanyField::KvkNumber, "KvK: "},
                                                         {CompanyField::VatNumber, "BTW: "},
                                                         {CompanyField::Iban, "IBAN: "}};
    for (const auto& [field, label] : rest) {
        if (auto value = field.value(company)) parts.push_back(label + *value);
    }
    // A middle dot with two spaces on either side; Typst reads such a run of spaces as one.
    return join(parts, "  \u00b7  ");
}

// IBAN and BIC are returned apart because they fill separate slots. The separator travels with the
// BIC, so a company without one gets no loose line break after its IBAN.
std::pair<std::string, std::string> payment_info_lines(const types::Company& company, std::string_view separator) {
    std::string iban;
    std::string bic;
    if (present(company.iban)) iban = "IBAN: *" + typst_escape(*company.iban) + "*";
    if (present(company.bic)) bic = std::string(separator) + "BIC: *" + typst_escape(*company.bic) + "*";
    return {iban, bic};
}

namespace {
// The colour must already be a Typst expression, as it is used for the text and, lightened by 92%,
// for the background. The lead is the white space before the block: two newlines on invoices, one
// on quotes.
std::string notes_box(const std::optional<std::string>& notes, std::string_view colour, const char* lead) {
    if (!present(notes)) return "";
    const std::string c(colour);
    return std::string(lead) + "#v(12pt)\n#block(fill: " + c +
           ".lighten(92%), inset: 12pt, radius: 4pt, width: 100%)[\n  #text(size: 9pt, fill: " + c +
           ", weight: \"bold\")[Opmerkingen:] \\\n  #text(size: 8pt)[" + typst_escape_multiline(*notes) + "]\n]";
}

// Shared by the opening and closing text of a quote, which differ only in the space above them.
// Line breaks in the stored text go through the multiline escape.
std::string offerte_text_block(const std::optional<std::string>& text, const char* spacing) {
    if (!present(text)) return "";
    return std::string("\n") + spacing + "\n#text(size: 9pt)[" + typst_escape_multiline(*text) + "]";
}
}  // namespace

std::string notes_section_block(const std::optional<std::string>& notes, std::string_view colour) {
    return notes_box(notes, colour, "\n\n");
}

std::string offerte_notes_block(const types::Offerte& offerte, std::string_view colour) {
    return notes_box(offerte.notes, colour, "\n");
}

// Intro text gets 12pt above it and outro text 16pt. The bold design uses the same distances but
// writes these blocks itself, with deeper indentation.
std::string offerte_intro_block(const types::Offerte& offerte) { return offerte_text_block(offerte.intro_text, "#v(12pt)"); }

std::string offerte_outro_block(const types::Offerte& offerte) { return offerte_text_block(offerte.outro_text, "#v(16pt)"); }

// The colour is the caller's choice: the footer, classic and modern quotes pass the accent colour.
std::string offerte_subject_line(const types::Offerte& offerte, std::string_view colour) {
    if (!present(offerte.subject)) return "";
    return "\n#v(8pt)\n#text(size: 10pt, fill: " + std::string(colour) + ")[Betreft: " + typst_escape(*offerte.subject) +
           "]";
}

// Each rate gives two cells, label and bold amount, with a comma at the end so that rows can
// follow one another in a table. The tilde is Typst's non-breaking space. Rows come in the order
// in which the map yields its rates, and a document without lines gives no rows at all.
std::string vat_breakdown_lines(const VatByRate& vat, const types::Company& company) {
    std::vector<std::string> rows;
    for (const auto& [rate, amount] : vat) {
        rows.push_back("      [BTW " + format::format_vat_rate(rate) + "%:~], [*" +
                       format::format_currency(amount, company) + "*],");
    }
    return join(rows, "\n");
}

// The templates stay inside this source file; these overloads offer them for the two line types. A
// new line type needs its own overload here and in the row functions below.
VatByRate vat_by_rate(const std::vector<types::InvoiceLine>& lines) { return vat_by_rate_of(lines); }
VatByRate vat_by_rate(const std::vector<types::OfferteLine>& lines) { return vat_by_rate_of(lines); }

std::string line_items_rows(const std::vector<types::InvoiceLine>& lines, const types::Company& company) {
    return rows_of(lines, company, RowStyle::Full);
}
std::string line_items_rows(const std::vector<types::OfferteLine>& lines, const types::Company& company) {
    return rows_of(lines, company, RowStyle::Full);
}
// Used by the studio design. These rows have no VAT rate column, so the rates are seen only in the
// breakdown below the table.
std::string quantity_first_rows(const std::vector<types::InvoiceLine>& lines, const types::Company& company) {
    return rows_of(lines, company, RowStyle::QuantityFirst);
}
std::string quantity_first_rows(const std::vector<types::OfferteLine>& lines, const types::Company& company) {
    return rows_of(lines, company, RowStyle::QuantityFirst);
}
// Used by the minimal design, also without a VAT rate column; here the quantity is aligned right
// as well.
std::string description_first_rows(const std::vector<types::InvoiceLine>& lines, const types::Company& company) {
    return rows_of(lines, company, RowStyle::DescriptionFirst);
}
std::string description_first_rows(const std::vector<types::OfferteLine>& lines, const types::Company& company) {
    return rows_of(lines, company, RowStyle::DescriptionFirst);
}

std::string logo_image_typst(std::string_view path, const std::optional<std::string>& format_hint, uint32_t height,
                             std::string_view alignment) {
    std::string slashed(path);
    // Must happen before the escape, which is meant for text inside a Typst string. A stored path
    // such as logos\a.png becomes logos/a.png, the form Typst paths take.
    for (char& c : slashed) {
        if (c == '\\') c = '/';
    }
    std::string image = "#image(\"" + format::typst_escape_string(slashed) + "\", ";
    // Given only when the extension would mislead: PNG content in a .jpg file gets format: "png".
    // Without a hint Typst works out the type itself.
    if (format_hint) image += "format: \"" + format::typst_escape_string(*format_hint) + "\", ";
    image += "height: " + decimal(height) + "pt)";
    // "left" needs no wrapper, since it is the default position. Other values are also left
    // unwrapped, so only these two words can reach the markup here.
    if (alignment == "right" || alignment == "center") return "#align(" + std::string(alignment) + ")[" + image + "]";
    return image;
}

// The name must already be escaped, because it is placed in the markup as it is. The 8pt gap
// appears only between a logo and a name, and with neither of them the block is empty.
std::string build_logo_name_block(std::string_view logo, bool has_logo, std::string_view name, bool show_name) {
    const std::string name_text = "#text(size: 18pt, weight: \"bold\")[" + std::string(name) + "]";
    if (has_logo && show_name) return std::string(logo) + "\n  #v(8pt)\n  " + name_text;
    if (has_logo) return std::string(logo);
    if (show_name) return name_text;
    return "";
}

// The first block is the logo and name, the second the title. The logo's column takes the width
// that the title's leaves over.
std::string build_modern_header_grid(std::string_view first, std::string_view second, std::string_view alignment) {
    const std::string a(first);
    const std::string b(second);
    // For "right" the cells change places, so the title stands on the left and the logo on the
    // right.
    if (alignment == "right") {
        return "#grid(columns: (auto, 1fr), gutter: 20pt,\n  [\n    " + b + "\n  ],\n  align(right)[\n    " + a +
               "\n  ]\n)";
    }
    // Centring works within the logo's own column and not across the page, as the title keeps its
    // place on the right.
    const std::string opening = alignment == "center" ? "align(center)[" : "[";
    return "#grid(columns: (1fr, auto), gutter: 20pt,\n  " + opening + "\n    " + a + "\n  ],\n  align(right)[\n    " +
           b + "\n  ]\n)";
}

// A company under the KOR scheme charges no VAT, and the exemption text takes the place of the
// thank-you line. Only this flag decides; the VAT rows are still built from the lines.
std::string closing_text(const types::Company& company) {
    return company.is_kor ? "Vrijgesteld van btw op grond van de kleineondernemersregeling (KOR)"
                          : "Hartelijk dank voor uw opdracht";
}

// Only a stored size is limited to 10 through 500 points: 5 becomes 10, 900 becomes 500. The lower
// limit also catches negative numbers before the cast, which would turn them into huge unsigned
// values. The design's default is returned as it is.
uint32_t logo_height(const types::Company& company, uint32_t design_default) {
    if (!company.logo_size) return design_default;
    const int32_t size = *company.logo_size;
    return static_cast<uint32_t>(size < 10 ? 10 : size > 500 ? 500 : size);
}

// The rest of the code compares against these exact words, so anything else, including an absent
// value or "Right" with a capital, becomes "left".
std::string normalized_alignment(const types::Company& company) {
    if (company.logo_alignment == "right") return "right";
    if (company.logo_alignment == "center") return "center";
    return "left";
}

// An empty name means hidden, and then the fields start on the first line. The name must be
// escaped by the caller, which passes the one prepared in common_values.
std::string sender_block(std::string_view escaped_company_name, const types::Company& company) {
    const std::string fields = company_field_lines(company, STANDARD_COMPANY_FIELDS);
    if (escaped_company_name.empty()) return fields;
    return "*" + std::string(escaped_company_name) + "* \\\n  " + fields;
}

// ---- invoices and credit notes ---------------------------------------------

TemplateContext::TemplateContext(const types::Company& company_, const types::Business& business_,
                                 std::optional<std::string> contact_name_,
                                 const std::vector<types::InvoiceLine>& lines_, std::string primary_color_,
                                 std::string secondary_color_, std::string accent_color_,
                                 std::optional<std::string> logo_path_, std::optional<std::string> logo_format_,
                                 bool hide_company_name_, std::optional<std::string> font_family_,
                                 std::string title_, std::string number_, std::optional<std::string> notes_,
                                 int64_t subtotal_, int64_t total_, std::string date_label_,
                                 std::string date_value_, std::string second_label_, std::string second_value_,
                                 std::string third_label_, std::string third_value_, std::string payment_heading_,
                                 std::string total_label_, std::string payment_text_)
    : company(company_),
      business(business_),
      contact_name(std::move(contact_name_)),
      lines(lines_),
      primary_color(std::move(primary_color_)),
      secondary_color(std::move(secondary_color_)),
      accent_color(std::move(accent_color_)),
      logo_path(std::move(logo_path_)),
      logo_format(std::move(logo_format_)),
      hide_company_name(hide_company_name_),
      font_family(std::move(font_family_)),
      title(std::move(title_)),
      number(std::move(number_)),
      notes(std::move(notes_)),
      subtotal(subtotal_),
      total(total_),
      date_label(std::move(date_label_)),
      date_value(std::move(date_value_)),
      second_label(std::move(second_label_)),
      second_value(std::move(second_value_)),
      third_label(std::move(third_label_)),
      third_value(std::move(third_value_)),
      payment_heading(std::move(payment_heading_)),
      total_label(std::move(total_label_)),
      payment_text(std::move(payment_text_)),
      vat_by_rate(templates::vat_by_rate(lines_)) {}

// Serves both invoices and credit notes. A branch must add a value for every slot its template
// names, since a missing one stays visible in the output; extra slots do no harm. Logos are built
// per branch because the default height and the alignment depend on the design.
std::string generate_invoice_typst(const TemplateContext& ctx, std::string_view design) {
    const types::Company& company = ctx.company;
    Common c = common_values(company, ctx.business, ctx.contact_name, ctx.primary_color, ctx.secondary_color,
                             ctx.accent_color, ctx.hide_company_name, ctx.vat_by_rate, ctx.subtotal, ctx.total,
                             typst_escape(ctx.number));
    Slots slots = c.slots;
    // These values go in without escaping, as they may contain markup: the invoice's payment text
    // sets the due date in bold. Stored text among them has to be escaped by whoever fills the
    // context.
    slots.insert(slots.end(), {{"title", ctx.title},
                               {"date_label", ctx.date_label},
                               {"date_value", ctx.date_value},
                               {"second_label", ctx.second_label},
                               {"second_value", ctx.second_value},
                               {"third_label", ctx.third_label},
                               {"third_value", ctx.third_value},
                               {"payment_heading", ctx.payment_heading},
                               {"total_label", ctx.total_label},
                               {"payment_text", ctx.payment_text}});
    // Appends without checking for duplicates, and fill uses the first match, so a name must not
    // be added twice in the hope of overriding it.
    auto add = [&slots](std::string_view name, std::string value) { slots.emplace_back(name, std::move(value)); };
    // Adds both slots even when the company has no IBAN or BIC, so that their marks vanish from
    // the output. The separators passed below differ only in the indentation after the line break.
    auto payment = [&](std::string_view separator) {
        auto [iban, bic] = payment_info_lines(company, separator);
        add("iban_line", std::move(iban));
        add("bic_line", std::move(bic));
    };
    const std::string number = typst_escape(ctx.number);
    std::string markup;

    // Names are compared exactly. "modern" has no test of its own: it is the last branch, which
    // also catches unknown or empty template names, so that a document always gets a design.
    if (design == "bold") {
        const std::string logo = logo_for(company, ctx.logo_path, ctx.logo_format, 80, c.alignment);
        add("logo", logo);
        add("logo_spacer", bold_logo_spacer(logo));
        add("company_fields", company_field_lines(company, STANDARD_COMPANY_FIELDS));
        add("rows", line_items_rows(ctx.lines, company));
        payment(" \\\n    ");
        add("notes_block", bold_notes(ctx.notes, c));
        markup = fill(designs::kInvoiceBold, slots);
    } else if (design == "studio") {
        const std::string logo = logo_for(company, ctx.logo_path, ctx.logo_format, 40, c.alignment);
        // Must use the logo built just above: an empty string there removes the chip and fixes the
        // grid's shape.
        add("header_grid", studio_header_grid(c, company, logo, STUDIO_INVOICE_COMPANY_FIELDS));
        // Studio prints the IBAN inside a line of text, so it is not bold and carries a space
        // behind it that disappears with it.
        add("iban_line", present(company.iban) ? "IBAN: " + typst_escape(*company.iban) + " " : "");
        add("rows", quantity_first_rows(ctx.lines, company));
        markup = fill(designs::kInvoiceStudio, slots);
    } else if (design == "footer") {
        add("footer_line", footer_contact_line(company, ctx.hide_company_name));
        // Passed as "left" whatever the company chose, so the image is not wrapped in an alignment
        // before it is joined with the name.
        const std::string logo = logo_for(company, ctx.logo_path, ctx.logo_format, 56, "left");
        add("logo_name_block", build_logo_name_block(logo, !logo.empty(), c.company_name, !c.company_name.empty()));
        add("rows", line_items_rows(ctx.lines, company));
        payment(" \\\n");
        add("notes_block", notes_section_block(ctx.notes, c.accent));
        markup = fill(designs::kInvoiceFooter, slots);
    } else if (design == "classic") {
        // The image itself stays unwrapped, and the company's alignment goes to the template in a
        // slot of its own, so that it can apply to more than the image.
        const std::string logo = logo_for(company, ctx.logo_path, ctx.logo_format, 80, "left");
        add("logo", logo);
        add("alignment", c.alignment);
        add("logo_spacer", classic_logo_spacer(logo, c));
        add("name_line", name_line(c));
        add("address", address_markup(company.address, " \\\n  "));
        add("sender_block", sender_block(c.company_name, company));
        add("rows", line_items_rows(ctx.lines, company));
        payment(" \\\n");
        add("notes_block", notes_section_block(ctx.notes, c.accent));
        markup = fill(designs::kInvoiceClassic, slots);
    } else if (design == "minimal") {
        add("logo_or_placeholder",
            logo_or_placeholder(c, logo_for(company, ctx.logo_path, ctx.logo_format, 44, c.alignment)));
        // The minimal design prints the original invoice number only on a credit note, reusing the
        // second label and value. On an invoice that pair holds the due date, and this slot is
        // empty.
        add("credit_reference", ctx.title == "CREDITNOTA" ? "\n#text(weight: \"bold\")[" + ctx.second_label +
                                                                ":] #text()[" + ctx.second_value + "]"
                                                          : "");
        // A fixed light grey, independent of the company's colours.
        add("header_fill", "rgb(240, 240, 240)");
        // Without an IBAN the dash goes too, leaving just the payment method.
        add("payment_method",
            present(company.iban)
                ? "#text(weight: \"bold\")[Betaalmethode:] #text()[Bankoverschrijving \u2013 " +
                      typst_escape(*company.iban) + "]"
                : "#text(weight: \"bold\")[Betaalmethode:] #text()[Bankoverschrijving]");
        add("notes_line", notes_line(ctx.notes));
        add("sender_block", sender_block(c.company_name, company));
        add("rows", description_first_rows(ctx.lines, company));
        markup = fill(designs::kInvoiceMinimal, slots);
    } else {
        // The grid below takes care of the alignment, so the image is built as "left"; otherwise
        // it would be aligned twice.
        const std::string logo = logo_for(company, ctx.logo_path, ctx.logo_format, 50, "left");
        const std::string logo_name =
            build_logo_name_block(logo, !logo.empty(), c.company_name, !c.company_name.empty());
        // The number is put into the markup here and not through its slot, because the header grid
        // becomes a slot value and is not searched again.
        const std::string title_block = "#text(size: 20pt, weight: \"bold\")[" + ctx.title +
                                        "] \\\n  #text(size: 14pt, fill: white.darken(10%))[" + number + "]";
        add("header_grid", build_modern_header_grid(logo_name, title_block, c.alignment));
        add("sender_block", sender_block(c.company_name, company));
        add("rows", line_items_rows(ctx.lines, company));
        payment(" \\\n  ");
        add("notes_block", notes_section_block(ctx.notes, c.accent));
        markup = fill(designs::kInvoiceModern, slots);
    }
    // The font comes after filling, so it stands before everything in the design. The callers then
    // put the document metadata in front of it.
    return with_font_line(ctx.font_family, std::move(markup));
}

// ---- quotes ------------------------------------------------------------------

OfferteContext::OfferteContext(const types::Company& company_, const types::Business& business_,
                               std::optional<std::string> contact_name_, const types::Offerte& offerte_,
                               const std::vector<types::OfferteLine>& lines_, std::string primary_color_,
                               std::string secondary_color_, std::string accent_color_,
                               std::optional<std::string> logo_path_, std::optional<std::string> logo_format_,
                               bool hide_company_name_, std::optional<std::string> font_family_)
    : company(company_),
      business(business_),
      contact_name(std::move(contact_name_)),
      offerte(offerte_),
      lines(lines_),
      primary_color(std::move(primary_color_)),
      secondary_color(std::move(secondary_color_)),
      accent_color(std::move(accent_color_)),
      logo_path(std::move(logo_path_)),
      logo_format(std::move(logo_format_)),
      hide_company_name(hide_company_name_),
      font_family(std::move(font_family_)),
      offerte_date_text(format::format_date(offerte_.offerte_date, company_.date_format)),
      valid_until_text(format::format_date(offerte_.valid_until, company_.date_format)),
      vat_by_rate(templates::vat_by_rate(lines_)) {}

// Follows the same steps as the invoice generator, with the same heights and design names, but
// with subject, intro and outro instead of payment details. A change to a shared block affects
// both, so check both when editing one.
std::string generate_offerte_typst(const OfferteContext& ctx, std::string_view design) {
    const types::Company& company = ctx.company;
    const types::Offerte& offerte = ctx.offerte;
    const std::string number = typst_escape(offerte.offerte_number);
    // Subtotal and total are taken from the quote's record, while the VAT rows come from the lines
    // through the context. Nothing here makes the two agree.
    Common c = common_values(company, ctx.business, ctx.contact_name, ctx.primary_color, ctx.secondary_color,
                             ctx.accent_color, ctx.hide_company_name, ctx.vat_by_rate, offerte.subtotal,
                             offerte.total, number);
    Slots slots = c.slots;
    // The dates were already formatted in the context's constructor, following the company's date
    // format.
    slots.insert(slots.end(), {{"offerte_date", ctx.offerte_date_text}, {"valid_until", ctx.valid_until_text}});
    auto add = [&slots](std::string_view name, std::string value) { slots.emplace_back(name, std::move(value)); };
    const bool has_subject = present(offerte.subject);
    // Escaped once for the designs that write their own subject line. The others call
    // offerte_subject_line, which takes the raw text and must not be given this one.
    const std::string subject = has_subject ? typst_escape(*offerte.subject) : "";
    std::string markup;

    if (design == "bold") {
        const std::string logo = logo_for(company, ctx.logo_path, ctx.logo_format, 80, c.alignment);
        add("logo", logo);
        add("logo_spacer", bold_logo_spacer(logo));
        add("company_fields", company_field_lines(company, STANDARD_COMPANY_FIELDS));
        // Bold writes its subject and text blocks itself, with a 12pt gap above the subject where
        // the shared helper uses 8pt.
        add("subject_line", has_subject ? "\n    #v(12pt)\n    #text(size: 10pt, fill: " + c.accent +
                                              ")[Betreft: " + subject + "]"
                                        : "");
        add("intro_block", present(offerte.intro_text)
                               ? "\n    #v(12pt)\n    #text(size: 9pt)[" + typst_escape_multiline(*offerte.intro_text) + "]"
                               : "");
        add("outro_block", present(offerte.outro_text)
                               ? "\n    #v(16pt)\n    #text(size: 9pt)[" + typst_escape_multiline(*offerte.outro_text) + "]"
                               : "");
        add("notes_block", bold_notes(offerte.notes, c));
        add("rows", line_items_rows(ctx.lines, company));
        markup = fill(designs::kOfferteBold, slots);
    } else if (design == "studio") {
        const std::string logo = logo_for(company, ctx.logo_path, ctx.logo_format, 40, c.alignment);
        add("header_grid", studio_header_grid(c, company, logo, STUDIO_OFFERTE_COMPANY_FIELDS));
        // Same layout as the shared helper, but in the secondary colour.
        add("subject_line",
            has_subject ? "\n#v(8pt)\n#text(size: 10pt, fill: " + c.secondary + ")[Betreft: " + subject + "]" : "");
        add("intro_block", offerte_intro_block(offerte));
        add("outro_block", offerte_outro_block(offerte));
        // Notes appear here as plain small text in a lighter secondary colour, without the heading
        // and box of the other designs.
        add("notes_block", present(offerte.notes) ? "\n#v(12pt)\n#text(size: 9pt, fill: " + c.secondary +
                                                        ".lighten(30%))[" + typst_escape_multiline(*offerte.notes) + "]"
                                                  : "");
        add("rows", quantity_first_rows(ctx.lines, company));
        markup = fill(designs::kOfferteStudio, slots);
    } else if (design == "footer") {
        add("footer_line", footer_contact_line(company, ctx.hide_company_name));
        const std::string logo = logo_for(company, ctx.logo_path, ctx.logo_format, 56, "left");
        add("logo_name_block", build_logo_name_block(logo, !logo.empty(), c.company_name, !c.company_name.empty()));
        add("subject_line", offerte_subject_line(offerte, c.accent));
        add("intro_block", offerte_intro_block(offerte));
        add("outro_block", offerte_outro_block(offerte));
        add("notes_block", offerte_notes_block(offerte, c.accent));
        add("rows", line_items_rows(ctx.lines, company));
        markup = fill(designs::kOfferteFooter, slots);
    } else if (design == "classic") {
        const std::string logo = logo_for(company, ctx.logo_path, ctx.logo_format, 80, "left");
        add("logo", logo);
        add("alignment", c.alignment);
        add("address", address_markup(company.address, " \\\n  "));
        // Depends on the logo just built and on the name: the gap is there only when both are
        // printed.
        add("logo_spacer", classic_logo_spacer(logo, c));
        add("name_line", name_line(c));
        add("company_fields", company_field_lines(company, STANDARD_COMPANY_FIELDS));
        add("subject_line", offerte_subject_line(offerte, c.accent));
        add("intro_block", offerte_intro_block(offerte));
        add("outro_block", offerte_outro_block(offerte));
        add("notes_block", offerte_notes_block(offerte, c.accent));
        add("rows", line_items_rows(ctx.lines, company));
        markup = fill(designs::kOfferteClassic, slots);
    } else if (design == "minimal") {
        add("logo_or_placeholder",
            logo_or_placeholder(c, logo_for(company, ctx.logo_path, ctx.logo_format, 44, c.alignment)));
        // Only the word "Betreft:" is bold, and no colour is set, so the subject takes the
        // surrounding text's colour.
        add("subject_line", has_subject ? "\n#v(8pt)\n#text(size: 9pt)[*Betreft:* " + subject + "]" : "");
        add("intro_block", offerte_intro_block(offerte));
        add("outro_block", offerte_outro_block(offerte));
        add("notes_line", notes_line(offerte.notes));
        add("header_fill", "rgb(240, 240, 240)");
        add("sender_block", sender_block(c.company_name, company));
        add("rows", description_first_rows(ctx.lines, company));
        markup = fill(designs::kOfferteMinimal, slots);
    } else {
        // As for invoices, this branch also serves unknown design names, and the image stays
        // unaligned because the header grid places it.
        const std::string logo = logo_for(company, ctx.logo_path, ctx.logo_format, 50, "left");
        const std::string logo_name =
            build_logo_name_block(logo, !logo.empty(), c.company_name, !c.company_name.empty());
        // The title is fixed text here, whereas the invoice generator takes it from the context.
        // The number is the escaped one from above.
        const std::string title_block =
            "#text(size: 20pt, weight: \"bold\")[OFFERTE] \\\n  #text(size: 14pt, fill: white.darken(10%))[" + number +
            "]";
        add("header_grid", build_modern_header_grid(logo_name, title_block, c.alignment));
        add("sender_block", sender_block(c.company_name, company));
        add("subject_line", offerte_subject_line(offerte, c.accent));
        add("intro_block", offerte_intro_block(offerte));
        add("outro_block", offerte_outro_block(offerte));
        add("notes_block", offerte_notes_block(offerte, c.accent));
        add("rows", line_items_rows(ctx.lines, company));
        markup = fill(designs::kOfferteModern, slots);
    }
    return with_font_line(ctx.font_family, std::move(markup));
}

// Must be the last step, as these rules have to stand before the markup they govern. The title
// sits inside a quoted Typst string and so needs the string escape, not the one for markup:
// callers pass it raw. The language setting makes Typst use Dutch rules for things such as
// hyphenation.
std::string with_document_metadata(std::string_view title, std::string markup) {
    return "#set document(title: \"" + format::typst_escape_string(title) + "\")\n#set text(lang: \"nl\")\n" +
           markup;
}

}  // namespace pdf::templates
