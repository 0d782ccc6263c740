// `delete_business`: removes a relation, with its contact persons, unless a
// document still refers to it.
#pragma once

#include <string>

#include "database/database.h"
#include "util/result.h"

namespace commands::relations {

inline constexpr const char* kBusinessInUse =
    "Dit bedrijf kan niet worden verwijderd omdat er nog facturen, offertes of uitgaven aan gekoppeld zijn.";

// Refused with kBusinessInUse while an invoice, quote, expense or credit note names
// the relation, or an invoice, quote or credit note names one of its contact
// persons. An id that matches no row succeeds.
ledgrin::Status delete_business(database::DatabaseState& state, const std::string& id);

}  // namespace commands::relations
