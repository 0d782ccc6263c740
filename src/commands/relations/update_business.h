// `update_business`: stores the changed fields of an existing relation.
#pragma once

#include "database/database.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::relations {

// The name check of create_business first. `company_id`, `is_active` and
// `created_at` keep their stored values; a relation no longer stored is
// refused with kBusinessGone.
ledgrin::Status update_business(database::DatabaseState& state, const types::Business& business);

}  // namespace commands::relations
