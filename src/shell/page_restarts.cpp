/*
 * Allows a reload when no end came in the 30 seconds before; refused ends restart that time too.
 */
#include "shell/page_restarts.h"

namespace shell {

bool PageRestarts::reload_at_once(Clock::time_point now) {
    const bool soon_again = last_end_ && now - *last_end_ < kQuietTime;
    last_end_ = now;
    return !soon_again;
}

}  // namespace shell
