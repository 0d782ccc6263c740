// Relations: the customers and suppliers the user deals with (`businesses`).
// The list lives here; creating, changing and deleting each have a module.
#pragma once

#include <vector>

#include "database/database.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::relations {

inline constexpr const char* kNameLabel = "Bedrijfsnaam";

// `get_businesses`: the active relations of every company, by name in byte order.
ledgrin::Result<std::vector<types::Business>> get_businesses(database::DatabaseState& state);

}  // namespace commands::relations
