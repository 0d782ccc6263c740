// A save of a record that is no longer stored: another run on the data folder,
// or a repair tool, removed it meanwhile. The command then stores nothing and
// answers one Dutch sentence naming the record as the screens call it, so the
// editor stays open with what was typed instead of closing as saved.
#pragma once

#include <string_view>

#include "database/row_reader.h"
#include "database/sqlite.h"
#include "util/result.h"

namespace commands {

inline constexpr const char* kBusinessGone = "Deze relatie bestaat niet meer.";
inline constexpr const char* kContactGone = "Deze contactpersoon bestaat niet meer.";
inline constexpr const char* kInvoiceGone = "Deze factuur bestaat niet meer.";
inline constexpr const char* kCreditNoteGone = "Deze creditnota bestaat niet meer.";
inline constexpr const char* kExpenseGone = "Deze uitgave bestaat niet meer.";
inline constexpr const char* kCategoryGone = "Deze categorie bestaat niet meer.";
inline constexpr const char* kCompanyGone = "Dit bedrijf bestaat niet meer.";

// Runs the prepared UPDATE of one stored record. When it changed no row the
// record is gone and `gone` is the answer; inside a transaction the caller's
// rollback then undoes the steps before it too.
ledgrin::Status update_stored(db::Connection& conn, db::Statement& update, const char* gone);

// db::single_row for the record a save changes: no row answers `gone`, any
// other failure its own text. Read inside the save's transaction, the row
// found stays until the save commits.
template <class... Args>
ledgrin::Result<db::Statement> stored_row(db::Connection& conn, const char* gone, std::string_view sql,
                                          const Args&... args) {
    auto row = db::single_row(conn, sql, args...);
    if (!row.ok() && row.error() == db::kNoRows) return ledgrin::Err(gone);
    return row;
}

}  // namespace commands
