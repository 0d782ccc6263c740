// `duplicate_offerte`: copies a quote of any status into a new concept quote
// with the next number, today's date, 30 days of validity, the source's
// stored amounts and copies of its lines.
#pragma once

#include <string>

#include "database/database.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::offertes {

// All or nothing, the drawn number included.
ledgrin::Result<types::Offerte> duplicate_offerte(database::DatabaseState& state, const std::string& offerte_id);

}  // namespace commands::offertes
