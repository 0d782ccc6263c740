// Linking a data folder that already holds a database (`use_existing_database`).
// The database is only checked, never changed: the schema is brought up to
// date when reinitialize_database opens it afterwards.
#pragma once

#include <string>

#include "commands/data_folder/onboarding.h"
#include "util/result.h"

namespace app {
class AppHandle;
}

namespace commands::data_folder {

ledgrin::Status use_existing_database(const app::AppHandle& app, const std::string& data_path);

}  // namespace commands::data_folder
