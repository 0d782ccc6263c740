// `update_business`: stores the changed fields of an existing relation.
#pragma once

#include "database/database.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::relations {

// The name check of create_business first. `company_id`, `is_active` and
// `created_at` keep their stored values; an id that matches no row changes
// nothing and succeeds.
ledgrin::Status update_business(database::DatabaseState& state, const types::Business& business);

}  // namespace commands::relations
