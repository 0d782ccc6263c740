// Relations: the customers and suppliers the user deals with (`businesses`).
// The list lives here; creating, changing and deleting each have a module.
#pragma once

#include <vector>

#include "database/database.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::relations {

// The columns of `businesses` in the field order of types::Business.
inline constexpr const char* kColumns =
    "id, company_id, name, trade_name, legal_form, address, country, vat_number, kvk_number, website, email, "
    "phone, payment_term, is_customer, is_supplier, notes, is_active, created_at";

inline constexpr const char* kNameLabel = "Bedrijfsnaam";

// `get_businesses`: the active relations of every company, by name in byte order.
ledgrin::Result<std::vector<types::Business>> get_businesses(database::DatabaseState& state);

}  // namespace commands::relations
