// The calendar a stored moment falls in for the user. `paid_at` holds UTC
// time, yet a payment counts in the local month and year it was made: one
// made at 00:30 on 1 January belongs to the new year, as the current month
// the figures are compared with is the local one. SQLite's 'localtime'
// follows the process's time zone, as util::format_local does.
#pragma once

#include <string>

namespace commands::reports {

// The SQL of strftime(`format`, `column`) on the local calendar; a text that
// names no moment still yields NULL.
inline std::string local_strftime(const char* format, const char* column) {
    return std::string("strftime('") + format + "', " + column + ", 'localtime')";
}

}  // namespace commands::reports
