// `update_offerte_status`: sends, accepts or rejects a quote, and records
// the change in its history.
#pragma once

#include <string>

#include "database/database.h"
#include "util/result.h"

namespace commands::offertes {

// Allowed, on the effective status: concept -> verstuurd; verstuurd ->
// geaccepteerd or afgewezen; verlopen -> afgewezen. Texts compare exactly.
// Anything else: "Statusovergang van '<current>' naar '<new>' is niet
// toegestaan.". The status and its event are written together or not at all.
ledgrin::Status update_offerte_status(database::DatabaseState& state, const std::string& offerte_id,
                                      const std::string& new_status);

}  // namespace commands::offertes
