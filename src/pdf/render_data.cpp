/*
 * Turns the records of one invoice, credit note or quote into finished Typst markup. Each of the
 * three builders formats the dates, fills a context with records, settings and labels, lets the
 * generator in templates.cpp build the markup in the company's design, and puts the document
 * metadata in front of the result. Credit notes share the invoice context and generator: only
 * their labels and values differ, and their lines must first be converted to invoice lines.
 * Nothing is stored between calls.
 */
#include "pdf/render_data.h"

#include <charconv>

#include "pdf/format.h"
#include "pdf/templates.h"
#include "util/clock.h"

namespace pdf {

namespace {

// The longest 64-bit value takes 20 characters with its sign, so 24 are enough and the conversion
// cannot run out of room. to_chars writes no terminating zero, hence the string is built from the
// end pointer.
std::string decimal(int64_t value) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::optional<std::string> logo_path(const RenderSettings& s) {
    if (!s.logo) return std::nullopt;
    return s.logo->path;
}

// None has two meanings here: there is no logo, or the file's extension already tells its type.
// Use logo_path to know whether a logo exists.
std::optional<std::string> logo_format(const RenderSettings& s) {
    if (!s.logo) return std::nullopt;
    return s.logo->format;
}

// The invoice's own term: the days from its invoice date to its due date;
// none when either date cannot be read.
std::optional<int64_t> own_term(const types::Invoice& invoice) {
    const auto from = util::parse_date(invoice.invoice_date);
    const auto to = util::parse_date(invoice.due_date);
    if (!from || !to) return std::nullopt;
    // Counts calendar days: 1 March to 15 March gives 14, the same day gives 0, and a due date
    // before the invoice date gives a negative number, which is passed on unchanged.
    return util::days_from_civil(*to) - util::days_from_civil(*from);
}

}  // namespace

// A colour or template name stored as an empty string is kept, since value_or looks only at
// absence.
RenderSettings render_settings_for(const types::Company& company, std::optional<Logo> logo) {
    return RenderSettings{company.primary_color.value_or("#3b82f6"), company.secondary_color.value_or("#1e293b"),
                          company.accent_color.value_or("#10b981"), company.invoice_template.value_or("modern"),
                          std::move(logo)};
}

std::vector<types::InvoiceLine> credit_note_lines_as_invoice_lines(const std::vector<types::CreditNoteLine>& lines) {
    std::vector<types::InvoiceLine> out;
    out.reserve(lines.size());
    for (const auto& l : lines) {
        // A credit note line belongs to no invoice, so invoice_id stays empty. Amounts are copied
        // with the sign they have.
        out.push_back(types::InvoiceLine{.id = l.id,
                                         .invoice_id = std::nullopt,
                                         .description = l.description,
                                         .quantity = l.quantity,
                                         .unit_price = l.unit_price,
                                         .vat_rate = l.vat_rate,
                                         .total = l.total,
                                         .created_at = l.created_at});
    }
    return out;
}

std::string invoice_typst(const InvoiceRenderData& data, const RenderSettings& settings,
                          const std::optional<std::string>& font_family) {
    const auto& company = data.company;
    const auto& invoice = data.invoice;
    const std::string invoice_date = format::format_date(invoice.invoice_date, company.date_format);
    const std::string due_date = format::format_date(invoice.due_date, company.date_format);
    // The term printed follows the dates on the invoice first, then the customer's payment term,
    // then the company default. With dates 14 days apart it prints "14 dagen" even when the
    // customer's term is 30.
    const int64_t term = own_term(invoice).value_or(data.business.payment_term.value_or(company.default_payment_term));
    // The arguments are positional and many neighbours are strings, so a swapped pair still
    // compiles and prints under the wrong label. After the totals come three label and value
    // pairs, then the payment heading, total label and payment text. The invoice number goes in
    // raw because the generator escapes it.
    const templates::TemplateContext ctx(
        company, data.business, data.contact_name, data.lines, settings.primary_color, settings.secondary_color,
        settings.accent_color, logo_path(settings), logo_format(settings), company.hide_company_name_in_invoice,
        font_family, "FACTUUR", invoice.invoice_number, invoice.notes, invoice.subtotal, invoice.total,
        "Factuurdatum", invoice_date, "Vervaldatum", due_date, "Betalingstermijn", decimal(term) + " dagen",
        "Betaalinformatie", "Totaal (incl. BTW)", "Gelieve te betalen voor *" + due_date + "*");
    return templates::with_document_metadata("Factuur " + invoice.invoice_number,
                                             templates::generate_invoice_typst(ctx, settings.template_name));
}

std::string credit_note_typst(const CreditNoteRenderData& data, const RenderSettings& settings,
                              const std::optional<std::string>& font_family) {
    const auto& company = data.company;
    const auto& note = data.credit_note;
    // Escaped here because the generator puts the second value and the payment text into the
    // markup as they are.
    const std::string reference = format::typst_escape(data.original_invoice_number);
    // The title "CREDITNOTA" is also a switch: the minimal design compares it to decide whether to
    // print the reference line. The third pair holds the original invoice's date where an invoice
    // shows its payment term.
    const templates::TemplateContext ctx(
        company, data.business, data.contact_name, data.lines, settings.primary_color, settings.secondary_color,
        settings.accent_color, logo_path(settings), logo_format(settings), company.hide_company_name_in_invoice,
        font_family, "CREDITNOTA", note.credit_note_number, note.notes, note.subtotal, note.total, "Creditnotadatum",
        format::format_date(note.credit_note_date, company.date_format), "Referentie", reference, "Factuurdatum",
        format::format_date(data.original_invoice_date, company.date_format), "Creditering",
        "Totaal te crediteren (incl. BTW)", "Referentie: factuur " + reference);
    // The number is passed unescaped, as with_document_metadata does the escaping that a Typst
    // string needs.
    return templates::with_document_metadata("Creditnota " + note.credit_note_number,
                                             templates::generate_invoice_typst(ctx, settings.template_name));
}

std::string offerte_typst(const OfferteRenderData& data, const RenderSettings& settings,
                          const std::optional<std::string>& font_family) {
    const templates::OfferteContext ctx(data.company, data.business, data.contact_name, data.offerte, data.lines,
                                        settings.primary_color, settings.secondary_color, settings.accent_color,
                                        logo_path(settings), logo_format(settings),
                                        data.company.hide_company_name_in_invoice, font_family);
    return templates::with_document_metadata("Offerte " + data.offerte.offerte_number,
                                             templates::generate_offerte_typst(ctx, settings.template_name));
}

}  // namespace pdf
