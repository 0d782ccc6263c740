// What the window does when its page's process ends without being asked to:
// it loads the page again on its own, but not twice in a short time, so a
// page that keeps failing doesn't loop; then the user is asked instead.
//
// Main thread only (the window's signals arrive there).
#pragma once

#include <chrono>
#include <optional>

namespace shell {

class PageRestarts {
public:
    using Clock = std::chrono::steady_clock;
    // An end this soon after the one before is not met by loading again.
    static constexpr std::chrono::seconds kQuietTime{30};

    // Counts an end of the page's process at `now`; true when the page may
    // be loaded again at once, false when the user is to be asked.
    bool reload_at_once(Clock::time_point now);

private:
    std::optional<Clock::time_point> last_end_;
};

}  // namespace shell
