#include "database/migrations.h"
namespace database {
void run_schema_steps(db::Connection&) {}
}  // namespace database
