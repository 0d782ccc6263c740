/*
 * Hands out the time through one process-wide pointer and turns it into UTC timestamps and local
 * dates. now() loads the pointer on each call, so a ScopedFixedClock changes what moment_now(),
 * local_date_today() and the other readers see, on every thread. Date arithmetic goes from text
 * through parse_date() to a day number, then back through civil_from_days() and format_date(),
 * which leaves month lengths and leap years to std::chrono.
 */
#include "util/clock.h"

#include <atomic>
#include <charconv>
#include <ctime>
#include <mutex>

namespace util {

namespace {

class SystemClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::system_clock::now(); }
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(TimePoint t) : t_(t.time_since_epoch().count()) {}
    TimePoint now() const override { return TimePoint(TimePoint::duration(t_.load())); }
    void set(TimePoint t) { t_ = t.time_since_epoch().count(); }

private:
    // The tick count of the time point, atomic so that set() may run while other threads call
    // now().
    std::atomic<TimePoint::rep> t_;
};

SystemClock g_system;
FixedClock g_fixed{TimePoint{}};
std::atomic<const Clock*> g_clock{&g_system};

// The width counts digits, not the sign, which goes in last: pad(-5, 4) gives "-0005". A longer
// number is never cut.
std::string pad(int64_t v, int width) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v < 0 ? -v : v);
    std::string s(buf, res.ptr);
    while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
    if (v < 0) s.insert(s.begin(), '-');
    return s;
}

std::string format_tm(const std::tm& tm, const char* fmt) {
    char buf[128];
    // strftime returns 0 when the text doesn't fit the buffer, so the caller then gets an empty
    // string.
    const size_t n = std::strftime(buf, sizeof buf, fmt, &tm);
    return std::string(buf, n);
}

}  // namespace

const Clock& clock() { return *g_clock.load(); }
TimePoint now() { return clock().now(); }

// Instances share g_fixed, and the end of any of them puts the system clock back, so at most one
// should live at a time. The time is set before the pointer moves, or another thread could briefly
// read the previous fixed time.
ScopedFixedClock::ScopedFixedClock(TimePoint fixed) {
    g_fixed.set(fixed);
    g_clock = &g_fixed;
}
ScopedFixedClock::~ScopedFixedClock() { g_clock = &g_system; }
void ScopedFixedClock::set(TimePoint t) { g_fixed.set(t); }

std::string format_local(TimePoint t, const char* fmt) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return format_tm(tm, fmt);
}

std::string format_utc(TimePoint t, const char* fmt) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    return format_tm(tm, fmt);
}

std::string rfc3339_utc(TimePoint t) {
    using namespace std::chrono;
    // floor rounds down where a plain cast rounds towards zero, so the remainder isn't negative
    // before 1970 either: -0.25 s becomes second -1 plus 750000000 ns, written ".750".
    const auto secs = floor<seconds>(t);
    const int64_t nanos = duration_cast<nanoseconds>(t - secs).count();
    std::string out = format_utc(secs, "%Y-%m-%dT%H:%M:%S");
    if (nanos != 0) {
        // Takes the shortest of the three lengths that loses nothing: 123000000 gives ".123", and
        // 5000 gives ".000005".
        if (nanos % 1000000 == 0)
            out += "." + pad(nanos / 1000000, 3);
        else if (nanos % 1000 == 0)
            out += "." + pad(nanos / 1000, 6);
        else
            out += "." + pad(nanos, 9);
    }
    out += "+00:00";
    return out;
}

std::string rfc3339_utc_now() { return rfc3339_utc(now()); }

std::string local_date_today() { return format_local(now(), "%Y-%m-%d"); }

int local_year_now() {
    const std::time_t tt = std::chrono::system_clock::to_time_t(now());
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm.tm_year + 1900;
}

std::optional<Date> parse_date(std::string_view s) {
    // The length is tested first, which keeps the fixed positions read here and below inside the
    // text.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    auto num = [&](size_t pos, size_t len, int& out) {
        // from_chars alone would accept a minus sign and stop quietly at the first other
        // character, reading "1x" as 1.
        for (size_t i = pos; i < pos + len; ++i)
            if (s[i] < '0' || s[i] > '9') return false;
        auto res = std::from_chars(s.data() + pos, s.data() + pos + len, out);
        return res.ec == std::errc();
    };
    int y = 0, m = 0, d = 0;
    if (!num(0, 4, y) || !num(5, 2, m) || !num(8, 2, d)) return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                          std::chrono::day{static_cast<unsigned>(d)}};
    // Refuses days the calendar doesn't have: 2025-02-29 fails, 2024-02-29 passes.
    if (!ymd.ok()) return std::nullopt;
    return Date{y, static_cast<unsigned>(m), static_cast<unsigned>(d)};
}

bool is_valid_date(std::string_view text) { return parse_date(text).has_value(); }

int64_t days_from_civil(const Date& d) {
    using namespace std::chrono;
    const sys_days sd = year_month_day{year{d.year}, month{d.month}, day{d.day}};
    return sd.time_since_epoch().count();
}

Date civil_from_days(int64_t days) {
    using namespace std::chrono;
    // std::chrono::year holds no more than about 32767 either way, which is why add_days() bounds
    // the day number before calling this.
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    return Date{static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day())};
}

std::string format_date(const Date& d) {
    return pad(d.year, 4) + "-" + pad(d.month, 2) + "-" + pad(d.day, 2);
}

std::optional<TimePoint> parse_utc(std::string_view s) {
    // "YYYY-MM-DDTHH:MM:SSZ"
    if (s.size() != 20 || s[10] != 'T' || s[19] != 'Z') return std::nullopt;
    auto date = parse_date(s.substr(0, 10));
    if (!date) return std::nullopt;
    int hh = 0, mm = 0, ss = 0;
    auto two = [&](size_t pos, int& out) {
        return std::from_chars(s.data() + pos, s.data() + pos + 2, out).ec == std::errc();
    };
    if (!two(11, hh) || !two(14, mm) || !two(17, ss)) return std::nullopt;
    using namespace std::chrono;
    // "1970-01-02T00:01:05Z" is day 1, so 86400 + 60 + 5 = 86465 seconds.
    return TimePoint(seconds(days_from_civil(*date) * 86400 + hh * 3600 + mm * 60 + ss));
}

Moment moment_now() {
    // Read once, so that the timestamp and the date can't fall on either side of midnight. They
    // may still name different days, as one is UTC and the other local.
    const util::TimePoint at = util::now();
    std::string date = util::format_local(at, "%Y-%m-%d");
    const auto parsed = util::parse_date(date);
    return Moment{util::rfc3339_utc(at), std::move(date), parsed ? parsed->year : 0};
}

ledgrin::Result<std::string> add_days(const std::string& date, int64_t days, const char* too_far) {
    const auto parsed = util::parse_date(date);
    if (!parsed) return ledgrin::Err(too_far);
    int64_t target = 0;
    // A huge day count must fail here; plain addition would overflow before the range test could
    // see it.
    if (__builtin_add_overflow(util::days_from_civil(*parsed), days, &target)) return ledgrin::Err(too_far);
    // Both limits are included and compared as day numbers, -719528 and 2932896, so a year that
    // doesn't fit four digits never reaches format_date().
    if (target < util::days_from_civil({0, 1, 1}) || target > util::days_from_civil({9999, 12, 31}))
        return ledgrin::Err(too_far);
    return util::format_date(util::civil_from_days(target));
}

}  // namespace util
