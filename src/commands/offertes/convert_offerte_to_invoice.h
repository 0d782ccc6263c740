// `convert_offerte_to_invoice`: turns an accepted quote into a draft invoice
// with the quote's relation, amounts and lines, and links the quote to it.
#pragma once

#include <optional>
#include <string>

#include "database/database.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::offertes {

inline constexpr const char* kOnlyAccepted = "Alleen geaccepteerde offertes kunnen worden omgezet naar een factuur.";
inline constexpr const char* kAlreadyConverted = "Deze offerte is al omgezet naar een factuur.";
inline constexpr const char* kDueDateOutOfRange = "De betalingstermijn is te groot om een vervaldatum te berekenen.";

// A quote is converted at most once while its link stands: the check and the
// link are written in the same transaction as the invoice, and the link only
// takes on a quote that has none. `due_date` absent or empty: today plus the
// relation's payment term.
ledgrin::Result<types::Invoice> convert_offerte_to_invoice(database::DatabaseState& state,
                                                           const std::string& offerte_id,
                                                           const std::optional<std::string>& due_date);

}  // namespace commands::offertes
