#include "commands/amount_checks.h"

#include <cmath>
#include <string>

namespace commands {

using ledgrin::Err;
using ledgrin::Ok;
using ledgrin::Result;
using ledgrin::Status;

namespace {

std::string out_of_range(std::string_view label) {
    return std::string(label) + " valt buiten het bereik van € -1.000.000.000.000,00 tot € 1.000.000.000.000,00.";
}

std::string in_line(std::string_view field, size_t number) {
    return std::string(field) + " in regel " + std::to_string(number);
}

bool within_bounds(int64_t cents) { return cents >= -kMaxCents && cents <= kMaxCents; }

// Rounds half away from zero; refuses anything outside the bounds before it
// becomes an integer, so no conversion ever leaves the 64-bit range.
Result<int64_t> bounded_cents(double value, std::string_view label) {
    const double r = std::round(value);
    if (!(std::fabs(r) <= static_cast<double>(kMaxCents))) return Err(out_of_range(label));
    return static_cast<int64_t>(r);
}

// A sum of bounded amounts: it wraps only after some 90,000 of them, and
// then it lies far beyond the bounds as well, so it is refused as out of range.
Status add_bounded(int64_t& sum, int64_t cents, std::string_view label) {
    auto added = checked_add_cents(sum, cents);
    if (!added.ok()) return Err(out_of_range(label));
    sum = *added;
    return Ok();
}

}  // namespace

Result<int64_t> checked_add_cents(int64_t a, int64_t b) {
    int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out)) return Err(kAmountTooLarge);
    return out;
}

Result<int64_t> checked_sub_cents(int64_t a, int64_t b) {
    int64_t out = 0;
    if (__builtin_sub_overflow(a, b, &out)) return Err(kAmountTooLarge);
    return out;
}

Status require_amount(int64_t cents, std::string_view label) {
    if (within_bounds(cents)) return Ok();
    return Err(out_of_range(label));
}

Status require_document_amounts(int64_t subtotal, int64_t vat_total, int64_t total) {
    LEDGRIN_CHECK(require_amount(subtotal, "Subtotaal"));
    LEDGRIN_CHECK(require_amount(vat_total, "Btw-bedrag"));
    return require_amount(total, "Totaal");
}

Result<int64_t> line_total(double quantity, int64_t unit_price, size_t number) {
    if (!std::isfinite(quantity)) return Err(in_line("Aantal", number) + " is geen geldig getal.");
    LEDGRIN_CHECK(require_amount(unit_price, in_line("Prijs", number)));
    return bounded_cents(quantity * static_cast<double>(unit_price), in_line("Totaal", number));
}

namespace {

// The figures of the lines; with `sent_totals` each line's sent total and
// their sum are checked too, right after that line's own values.
Result<DocumentFigures> figures_of(const std::vector<LineValues>& lines, bool sent_totals) {
    DocumentFigures out;
    out.line_totals.reserve(lines.size());
    int64_t sent_sum = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const LineValues& line = lines[i];
        LEDGRIN_TRY(int64_t total, line_total(line.quantity, line.unit_price, i + 1));
        if (!(line.vat_rate >= 0 && line.vat_rate <= 100))
            return Err(in_line("Btw-percentage", i + 1) + " moet tussen 0 en 100 liggen.");
        if (sent_totals) {
            LEDGRIN_CHECK(require_amount(line.sent_total, in_line("Totaal", i + 1)));
            LEDGRIN_CHECK(add_bounded(sent_sum, line.sent_total, "Subtotaal"));
        }
        // Within the bounds by the checks above.
        const int64_t vat = static_cast<int64_t>(std::round(static_cast<double>(total) * line.vat_rate / 100.0));
        LEDGRIN_CHECK(add_bounded(out.subtotal, total, "Subtotaal"));
        LEDGRIN_CHECK(add_bounded(out.vat_total, vat, "Btw-bedrag"));
        out.line_totals.push_back(total);
    }
    if (sent_totals) LEDGRIN_CHECK(require_amount(sent_sum, "Subtotaal"));
    LEDGRIN_CHECK(require_amount(out.subtotal, "Subtotaal"));
    LEDGRIN_CHECK(require_amount(out.vat_total, "Btw-bedrag"));
    out.total = out.subtotal + out.vat_total;
    LEDGRIN_CHECK(require_amount(out.total, "Totaal"));
    return out;
}

}  // namespace

Result<DocumentFigures> document_figures(const std::vector<LineValues>& lines) { return figures_of(lines, false); }

Status check_sent_lines(const std::vector<LineValues>& lines) {
    LEDGRIN_CHECK(figures_of(lines, true));
    return Ok();
}

}  // namespace commands
