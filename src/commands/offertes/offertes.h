// Reading quotes back, their effective status, and what the quote commands
// share: the "not found" answer, the clock reading they
// stamp their writes with, the insert of a new quote and the history writer.
//
// "Today" for the effective status is the local calendar date, the user's
// own day, passed in by the caller so one command uses one reading.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/database.h"
#include "database/sqlite.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::offertes {

inline constexpr const char* kOfferteNotFound = "Offerte niet gevonden.";

// A sent quote whose last valid day lies before today reads 'verlopen'; every
// other quote reads its stored status. Byte-wise text order, as SQLite's.
std::string effective_status(std::string_view status, std::string_view valid_until, std::string_view today);

// The quote's effective status on `today`. Any failure to read it, a
// missing row included, answers kOfferteNotFound.
ledgrin::Result<std::string> read_effective_status(db::Connection& conn, const std::string& offerte_id,
                                                   std::string_view today);

// Stores the quote row as it is (its effective status is never stored), for
// every command that makes a quote; the caller holds the transaction.
ledgrin::Status insert_offerte(db::Connection& conn, const types::Offerte& offerte);

// Appends one row to the quote's history.
ledgrin::Status record_event(db::Connection& conn, const std::string& offerte_id, const char* event_type,
                             const types::OptText& old_value, const types::OptText& new_value,
                             const std::string& event_at);

// `get_offertes`: every quote, archived ones included, newest date first.
ledgrin::Result<std::vector<types::Offerte>> get_offertes(database::DatabaseState& state);
// `get_offerte`: one quote; an unknown id answers "Query returned no rows".
ledgrin::Result<types::Offerte> get_offerte(database::DatabaseState& state, const std::string& offerte_id);

}  // namespace commands::offertes
