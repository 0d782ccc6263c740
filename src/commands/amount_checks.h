// The bounds every stored amount keeps, checked the same way by every command
// that takes document lines or amounts, so no figure that a document cannot
// hold is ever stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace commands {

// € 1.000.000.000.000,00 either way. Within it every amount is a whole number
// that a double holds exactly, and a quantity times a price stays far from
// the 64-bit range.
inline constexpr int64_t kMaxCents = 100'000'000'000'000;

// Money in cents never wraps: a sum or difference past the 64-bit range is
// refused with kAmountTooLarge.
inline constexpr const char* kAmountTooLarge = "Het bedrag is te groot om te verwerken.";
ledgrin::Result<int64_t> checked_add_cents(int64_t a, int64_t b);
// a − b.
ledgrin::Result<int64_t> checked_sub_cents(int64_t a, int64_t b);

// "<label> valt buiten het bereik van € -1.000.000.000.000,00 tot € 1.000.000.000.000,00."
ledgrin::Status require_amount(int64_t cents, std::string_view label);
// The header amounts of a document ("Subtotaal", "Btw-bedrag", "Totaal").
ledgrin::Status require_document_amounts(int64_t subtotal, int64_t vat_total, int64_t total);

// quantity × unit price, rounded half away from zero to whole cents. The
// quantity is finite and the price and the result lie within the bounds;
// the texts name line `number` (counted from 1).
ledgrin::Result<int64_t> line_total(double quantity, int64_t unit_price, size_t number);

// A line's values as every document holds them.
struct LineValues {
    double quantity = 0;
    int64_t unit_price = 0;
    double vat_rate = 0;
    int64_t sent_total = 0;  // the total the page computed, where it is stored as sent
};

// The totals of a document's lines, each line's total and VAT computed here:
// VAT = total × rate / 100 (multiplied first), rounded half away from zero per
// line, never per rate. Every line's VAT rate lies from 0 to 100, and the sums
// lie within the bounds.
struct DocumentFigures {
    std::vector<int64_t> line_totals;
    int64_t subtotal = 0;
    int64_t vat_total = 0;
    int64_t total = 0;
};
ledgrin::Result<DocumentFigures> document_figures(const std::vector<LineValues>& lines);

// For lines whose totals the page computed and that are stored as sent
// (invoices, expenses): the lines pass document_figures, and each sent
// total and their sum lie within the bounds too.
ledgrin::Status check_sent_lines(const std::vector<LineValues>& lines);

// The values of any of the document line records.
template <class Line>
std::vector<LineValues> line_values(const std::vector<Line>& lines) {
    std::vector<LineValues> out;
    out.reserve(lines.size());
    for (const auto& line : lines) out.push_back({line.quantity, line.unit_price, line.vat_rate, line.total});
    return out;
}

}  // namespace commands
