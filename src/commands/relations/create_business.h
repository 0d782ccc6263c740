// `create_business`: stores a new relation with a fresh id and creation time.
#pragma once

#include "database/database.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::relations {

// Refuses a name that is empty after trimming ("Bedrijfsnaam mag niet leeg
// zijn.") before looking at the database. Stores the trimmed name and every
// other field as sent (the sent id and created_at are replaced) and answers
// the stored record.
ledgrin::Result<types::Business> create_business(database::DatabaseState& state, const types::Business& business);

}  // namespace commands::relations
