// The schema steps that bring a database of any earlier layout up to date,
// run at every opening. They never fail the opening and log nothing.
#pragma once

#include "database/sqlite.h"

namespace database {

void run_schema_steps(db::Connection& conn);

}  // namespace database
