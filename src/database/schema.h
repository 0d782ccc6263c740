// The base schema script (schema.sql, compiled into the program): every
// table and index of a new database. Each statement says IF NOT EXISTS, so
// running it again changes nothing.
#pragma once

namespace database {

extern const char* const kSchemaSql;

}  // namespace database
