/*
 * Lists the relations with is_active = 1; others stay in the table but are left out here. Query
 * and reader share types::Business, so selected columns and fields correspond.
 */
#include "commands/relations/businesses.h"

#include <string>

#include "database/row_reader.h"

namespace commands::relations {

using ledgrin::Result;

Result<std::vector<types::Business>> get_businesses(database::DatabaseState& state) {
    return state.with_db([](db::Connection& conn) -> Result<std::vector<types::Business>> {
        LEDGRIN_TRY(auto stmt, conn.prepare("SELECT " + db::column_list<types::Business>() +
                                            " FROM businesses WHERE is_active = 1 ORDER BY name"));
        return db::read_rows<types::Business>(stmt);
    });
}

}  // namespace commands::relations
