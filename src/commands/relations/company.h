// The user's own company profile: identity, address, bank details and every
// formatting and document setting of the program, in the one `companies` row.
#pragma once

#include "app/app_handle.h"
#include "database/database.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::relations {

// `get_company`: the first row of `companies`; "Query returned no rows" when
// there is none.
ledgrin::Result<types::Company> get_company(database::DatabaseState& state);

// `update_company`: stores the whole profile in the row with its id. `id`,
// `created_at` and the default quote texts are not written; an id that
// matches no row is refused with kCompanyGone. Equal decimal and thousands
// separators are refused; otherwise only the table's own constraints check
// the values. The logo it names is the company's now and leaves the note of
// unsaved copies.
ledgrin::Status update_company(const app::AppHandle& app, database::DatabaseState& state, const types::Company& company);

}  // namespace commands::relations
