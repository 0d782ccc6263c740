// The program's one source of "now". Tests install a fixed clock; everything
// that needs the current time or date asks here.
//
// Business dates and numbering follow the local calendar (the user's own
// day); record timestamps are UTC.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace util {

using TimePoint = std::chrono::system_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
};

// The installed clock (the system clock unless a test replaced it).
const Clock& clock();
TimePoint now();

// Replaces the clock for the lifetime of the object (tests only).
class ScopedFixedClock {
public:
    explicit ScopedFixedClock(TimePoint fixed);
    ~ScopedFixedClock();
    void set(TimePoint t);
    ScopedFixedClock(const ScopedFixedClock&) = delete;
    ScopedFixedClock& operator=(const ScopedFixedClock&) = delete;
};

// "2025-03-07T09:05:03.123+00:00": RFC 3339 in UTC, with a fraction of 3, 6
// or 9 digits, none when the fraction is zero.
std::string rfc3339_utc(TimePoint t);
std::string rfc3339_utc_now();
// strftime-style formatting of local or UTC time.
std::string format_local(TimePoint t, const char* fmt);
std::string format_utc(TimePoint t, const char* fmt);
// "YYYY-MM-DD" of the local calendar, and its year.
std::string local_date_today();
int local_year_now();

// Parses a real calendar date "YYYY-MM-DD" (four-digit year, zero-padded).
struct Date {
    int year;
    unsigned month;
    unsigned day;
};
std::optional<Date> parse_date(std::string_view text);
bool is_valid_date(std::string_view text);
// Days since 1970-01-01 of a civil date, and back.
int64_t days_from_civil(const Date& d);
Date civil_from_days(int64_t days);
std::string format_date(const Date& d);

// One reading of the clock for a command's writes: its UTC timestamp and the
// local calendar date and year of that same moment.
struct Moment {
    std::string timestamp;  // RFC 3339, UTC
    std::string date;       // "YYYY-MM-DD", local
    int year;               // local
};
Moment moment_now();

// "YYYY-MM-DD" of `date` plus `days`; refuses a result outside the years
// 0000 to 9999 with `too_far`.
ledgrin::Result<std::string> add_days(const std::string& date, int64_t days, const char* too_far);

// Parses TZ-style "parse a timestamp" for tests: "2025-03-07T09:05:03Z".
std::optional<TimePoint> parse_utc(std::string_view text);

}  // namespace util
