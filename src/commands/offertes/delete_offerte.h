// `delete_offerte`: removes a concept, rejected or expired quote with its
// lines and its history. Its number is not given back.
#pragma once

#include <string>

#include "database/database.h"
#include "util/result.h"

namespace commands::offertes {

inline constexpr const char* kNotDeletable =
    "Alleen concept-, afgewezen- en verlopen offertes kunnen worden verwijderd.";

ledgrin::Status delete_offerte(database::DatabaseState& state, const std::string& offerte_id);

}  // namespace commands::offertes
