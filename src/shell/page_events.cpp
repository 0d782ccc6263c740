/*
 * Sends an event at once only when a listener exists and nothing older is waiting; otherwise it
 * joins a queue that release() empties from the front. Both paths rest on the same rule, that no
 * event overtakes an older one.
 */
#include "shell/page_events.h"

#include <utility>

namespace shell {

PageEvents::Emitted PageEvents::emit(const std::string& event, const types::OJson& payload) {
    Emitted emitted;
    if (kept_.empty() && listened(event)) {
        emitted.send_now = true;
        return emitted;
    }
    // With 100 events kept, the next one pushes out the oldest, which goes back to the caller in
    // `dropped`.
    if (kept_.size() >= kKeptLimit) {
        emitted.dropped = std::move(kept_.front());
        kept_.pop_front();
    }
    kept_.push_back({event, payload});
    return emitted;
}

int64_t PageEvents::add_listener(const std::string& event) {
    const int64_t id = next_listener_++;
    listeners_.emplace(event, id);
    return id;
}

// Both event and id must match; an unknown pair changes nothing.
void PageEvents::remove_listener(const std::string& event, int64_t id) {
    auto [from, to] = listeners_.equal_range(event);
    for (auto it = from; it != to; ++it) {
        if (it->second == id) {
            listeners_.erase(it);
            return;
        }
    }
}

std::vector<PageEvent> PageEvents::release() {
    std::vector<PageEvent> going;
    while (!kept_.empty() && listened(kept_.front().name)) {
        going.push_back(std::move(kept_.front()));
        kept_.pop_front();
    }
    return going;
}

}  // namespace shell
