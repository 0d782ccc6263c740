/*
 * Drives the queue that holds menu events until the page listens for them, and checks what reaches
 * the page and when. `run` plays the bridge's part: it calls the queue for each step and records
 * as text what that step sent, so a case is two lists of equal length. The rule under test is
 * order: an event goes out at once only if it has a listener and nothing older is kept, and kept
 * events leave from the oldest on until one has no listener. A second test fills the queue past
 * its bound.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/page_events.h"

namespace {

using shell::PageEvents;

// One thing that happens to the bridge: a menu event emitted (with the page
// it navigates to, if any), the page adding or removing a listener, or the
// page going (its process ended, or a new page loaded).
struct Step {
    // Forget leaves `event` empty, since it concerns the listeners of every event; `page` has a
    // use in Emit alone.
    enum Kind { Emit, Listen, Unlisten, Forget } kind;
    std::string event;
    std::string page;
};

Step emit(std::string event, std::string page = "") { return {Step::Emit, std::move(event), std::move(page)}; }
Step listen(std::string event) { return {Step::Listen, std::move(event), ""}; }
// Removes the oldest listener of the event still there.
Step unlisten(std::string event) { return {Step::Unlisten, std::move(event), ""}; }
Step forget() { return {Step::Forget, "", ""}; }

// A payload that is text is shown behind the name, as in `menu:navigate invoices`; the null
// payload of the other events leaves the name alone, so expected lists can be written as plain
// strings.
std::string shown(const std::string& name, const types::OJson& payload) {
    return payload.is_string() ? name + " " + payload.get<std::string>() : name;
}

// What each step sent the page, its events joined by ", " ("" for none), as
// the bridge does it: an emitted event goes at once or is kept, and a new
// listener lets go what it can once the page has its id.
std::vector<std::string> run(const std::vector<Step>& steps) {
    PageEvents events;
    // Listener ids per event, oldest first, because removing needs the id that adding returned.
    std::map<std::string, std::vector<int64_t>> ids;
    std::vector<std::string> sent;
    for (const auto& step : steps) {
        std::vector<std::string> now;
        switch (step.kind) {
            case Step::Emit: {
                const types::OJson payload = step.page.empty() ? types::OJson(nullptr) : types::OJson(step.page);
                const auto emitted = events.emit(step.event, payload);
                EXPECT_FALSE(emitted.dropped) << "far below the bound";
                // When `send_now` is false the queue has kept the event itself, and it comes out
                // of a later `release`.
                if (emitted.send_now) now.push_back(shown(step.event, payload));
                break;
            }
            case Step::Listen:
                ids[step.event].push_back(events.add_listener(step.event));
                // Called after each new listener, since one listener may free several events, or
                // none when an older event still lacks its own.
                for (const auto& e : events.release()) now.push_back(shown(e.name, e.payload));
                break;
            case Step::Unlisten:
                // `front` needs a listener still registered, so a case may unlisten only what it
                // listened to before, with no forget in between.
                events.remove_listener(step.event, ids[step.event].front());
                ids[step.event].erase(ids[step.event].begin());
                break;
            case Step::Forget:
                events.forget_listeners();
                // The old ids mean nothing after this, while the kept events stay in `events` for
                // the next page.
                ids.clear();
                break;
        }
        std::string joined;
        for (const auto& e : now) joined += (joined.empty() ? "" : ", ") + e;
        // Added even when empty, so that position n in the result belongs to step n.
        sent.push_back(joined);
    }
    return sent;
}

const std::string kNavigate = "menu:navigate";
const std::string kNewInvoice = "menu:new_invoice";
const std::string kTheme = "menu:toggle_theme";

TEST(PageEvents, EventsReachThePageInTheOrderEmittedEachOnce) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> sent;
    };
    // In the fifth case navigate has a listener, yet emitting it with invoices sends nothing, as
    // new_invoice is kept before it; the fourth step frees both in order, and reports then goes at
    // once because nothing is kept.
    const std::vector<Case> cases = {
        {"an event with a listener goes at once",
         {listen(kNavigate), emit(kNavigate, "invoices")},
         {"", "menu:navigate invoices"}},
        {"an event before any listener waits for its listener",
         {emit(kNavigate, "invoices"), listen(kNewInvoice), listen(kNavigate)},
         {"", "", "menu:navigate invoices"}},
        {"the first listener registered is not the oldest event's: both wait for it",
         {emit(kNewInvoice), emit(kNavigate, "invoices"), listen(kNavigate), listen(kNewInvoice)},
         {"", "", "", "menu:new_invoice, menu:navigate invoices"}},
        {"the oldest event's listener comes first: it goes, the next waits for its own",
         {emit(kNavigate, "invoices"), emit(kNewInvoice), listen(kNavigate), listen(kNewInvoice)},
         {"", "", "menu:navigate invoices", "menu:new_invoice"}},
        {"a new event waits behind a kept one although it has a listener",
         {listen(kNavigate), emit(kNewInvoice), emit(kNavigate, "invoices"), listen(kNewInvoice),
          emit(kNavigate, "reports")},
         {"", "", "", "menu:new_invoice, menu:navigate invoices", "menu:navigate reports"}},
        {"events of one name go in their order, each once, however many listeners come",
         {emit(kNavigate, "invoices"), emit(kNavigate, "reports"), listen(kNavigate), listen(kNavigate),
          emit(kNavigate, "expenses")},
         {"", "", "menu:navigate invoices, menu:navigate reports", "", "menu:navigate expenses"}},
        {"ten presses before the page listens act ten times",
         {emit(kTheme), emit(kTheme), emit(kTheme), emit(kTheme), emit(kTheme), emit(kTheme), emit(kTheme),
          emit(kTheme), emit(kTheme), emit(kTheme), listen(kTheme)},
         {"", "", "", "", "", "", "", "", "", "",
          "menu:toggle_theme, menu:toggle_theme, menu:toggle_theme, menu:toggle_theme, menu:toggle_theme, "
          "menu:toggle_theme, menu:toggle_theme, menu:toggle_theme, menu:toggle_theme, menu:toggle_theme"}},
        {"an event after the page went waits for the next page's listener",
         {listen(kNavigate), forget(), emit(kNavigate, "invoices"), listen(kNavigate)},
         {"", "", "", "menu:navigate invoices"}},
        {"events kept when the page goes wait for the next page, in their order",
         {emit(kNewInvoice), listen(kNavigate), emit(kNavigate, "invoices"), forget(), emit(kNavigate, "reports"),
          listen(kNavigate), listen(kNewInvoice)},
         {"", "", "", "", "", "", "menu:new_invoice, menu:navigate invoices, menu:navigate reports"}},
        {"an event whose only listener was removed is kept, and so is the one after it",
         {listen(kNewInvoice), listen(kNavigate), unlisten(kNewInvoice), emit(kNewInvoice),
          emit(kNavigate, "invoices"), listen(kNewInvoice)},
         {"", "", "", "", "", "menu:new_invoice, menu:navigate invoices"}},
        {"one listener removed of two leaves the event taken",
         {listen(kNavigate), listen(kNavigate), unlisten(kNavigate), emit(kNavigate, "invoices")},
         {"", "", "", "menu:navigate invoices"}},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.steps), c.sent) << c.name;
}

// A page that never listens: the oldest kept events go, one for each event
// beyond the bound, and the rest keep their order.
TEST(PageEvents, KeptEventsBeyondTheBoundDropTheOldest) {
    PageEvents events;
    const std::size_t extra = 3;
    std::vector<int> dropped;
    // With a bound of L this emits 0 to L + 2: the first L fit, and each of the last three pushes
    // out the oldest, so 0, 1 and 2 are dropped.
    for (std::size_t n = 0; n < PageEvents::kKeptLimit + extra; ++n) {
        const auto emitted = events.emit(kNavigate, types::OJson(static_cast<int>(n)));
        EXPECT_FALSE(emitted.send_now);
        if (emitted.dropped) {
            EXPECT_EQ(emitted.dropped->name, kNavigate);
            dropped.push_back(emitted.dropped->payload.get<int>());
        }
    }
    EXPECT_EQ(dropped, (std::vector<int>{0, 1, 2}));

    // The listener comes only now, so that nothing could be sent while the queue filled.
    events.add_listener(kNavigate);
    std::vector<int> sent;
    for (const auto& e : events.release()) sent.push_back(e.payload.get<int>());
    ASSERT_EQ(sent.size(), PageEvents::kKeptLimit);
    // The first event left is number 3, so position n holds n + 3.
    for (std::size_t n = 0; n < sent.size(); ++n) EXPECT_EQ(sent[n], static_cast<int>(n + extra));
    EXPECT_TRUE(events.release().empty()) << "each kept event goes once";
}

}  // namespace
