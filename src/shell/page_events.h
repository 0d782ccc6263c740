// The page's event listeners, and the events kept for them. The page listens
// only once its script has run, and a menu key pressed before that must
// still act, once, in the order the keys were pressed: an event that no
// listener takes yet is kept, and so is every event after it, even one that
// has a listener, until the oldest kept one has a listener. The page listens
// for every menu event in one go, so the oldest is not kept for long. When
// the page goes (a new one is loaded, or its process has ended) its listeners
// go with it, and an event then waits for the next page's listeners as one
// sent before the first page listened.
//
// Main thread only (the bridge's calls and the menu's events arrive there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "types/json.h"

namespace shell {

struct PageEvent {
    std::string name;
    types::OJson payload;
};

class PageEvents {
public:
    // A page that never listens must not make the kept events grow without
    // end: beyond this many the oldest goes. Far more than a user presses
    // before the page listens.
    static constexpr std::size_t kKeptLimit = 100;

    // What became of an event emitted: it goes to the page now, or it is
    // kept; keeping it may have given up the oldest kept one.
    struct Emitted {
        bool send_now = false;
        std::optional<PageEvent> dropped;
    };
    Emitted emit(const std::string& event, const types::OJson& payload);

    // The registry behind `event_listen` / `event_unlisten`. A new listener
    // may let kept events go: call release() once the page has its id.
    int64_t add_listener(const std::string& event);
    void remove_listener(const std::string& event, int64_t id);

    // The kept events that may go to the page now, oldest first: each in
    // turn while the oldest has a listener. Each leaves the list as it goes.
    std::vector<PageEvent> release();

    // No listener of the page shown so far takes an event any more. The kept
    // events stay, for the next page.
    void forget_listeners() { listeners_.clear(); }

private:
    bool listened(const std::string& event) const { return listeners_.find(event) != listeners_.end(); }

    std::multimap<std::string, int64_t> listeners_;
    // Oldest first.
    std::deque<PageEvent> kept_;
    int64_t next_listener_ = 1;
};

}  // namespace shell
