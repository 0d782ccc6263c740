// `reinitialize_database`: opens the database of the folder config.json now
// names, after onboarding or linking an existing folder.
#pragma once

#include "database/database.h"
#include "util/result.h"

namespace app {
class AppHandle;
}

namespace commands::data_folder {

// Opens the new database before taking the lock, and swaps it in only when
// the opening succeeded.
ledgrin::Status reinitialize_database(const app::AppHandle& app, database::DatabaseState& state);

}  // namespace commands::data_folder
