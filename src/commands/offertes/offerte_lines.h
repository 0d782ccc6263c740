// The lines of a quote: reading them back, the line-total rule, and storing
// a list of lines under a quote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/sqlite.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::offertes {

inline constexpr const char* kLinesRequired = "Minimaal één offerteregel is verplicht.";

// The lines with their totals computed from quantity, unit price and VAT
// rate (a sent total is replaced), and the quote's amounts, as
// commands::document_figures computes and bounds them.
struct OfferteAmounts {
    std::vector<types::OfferteLine> lines;
    int64_t subtotal = 0;
    int64_t vat_total = 0;
    int64_t total = 0;
};
ledgrin::Result<OfferteAmounts> compute_amounts(const std::vector<types::OfferteLine>& lines);

// Inserts the lines in order under the quote, each with a new id and its own
// reading of the clock, so they read back in the order given. Description,
// quantity, unit price, VAT rate and total are stored as they are.
ledgrin::Status insert_offerte_lines(db::Connection& conn, const std::string& offerte_id,
                                     const std::vector<types::OfferteLine>& lines);

// The stored lines of a quote, oldest first.
ledgrin::Result<std::vector<types::OfferteLine>> lines_of(db::Connection& conn, const std::string& offerte_id);

// `get_offerte_lines`: an id that no quote has answers an empty list.
ledgrin::Result<std::vector<types::OfferteLine>> get_offerte_lines(database::DatabaseState& state,
                                                                   const std::string& offerte_id);

}  // namespace commands::offertes
