// `archive_offerte` and `unarchive_offerte`: move a quote of any status out
// of the working list and back, each move recorded in its history.
#pragma once

#include <string>

#include "database/database.h"
#include "util/result.h"

namespace commands::offertes {

inline constexpr const char* kNotFoundOrArchived = "Offerte niet gevonden of al gearchiveerd.";
inline constexpr const char* kNotFoundOrNotArchived = "Offerte niet gevonden of niet gearchiveerd.";

ledgrin::Status archive_offerte(database::DatabaseState& state, const std::string& offerte_id);
ledgrin::Status unarchive_offerte(database::DatabaseState& state, const std::string& offerte_id);

}  // namespace commands::offertes
