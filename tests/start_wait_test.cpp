#include "shell/start_wait.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

using namespace shell;
using namespace std::chrono_literals;

namespace {

// A lock held by a copy that gives the answers queued (the last one again
// once they run out), on a clock that moves only when the start pauses.
struct Holder {
    std::deque<HolderAnswer> answers;
    int free_after_pauses = -1;  // the lock comes free after that many pauses; never at -1
    int stop_after_pauses = -1;  // a request to end comes during that pause
    int pauses = 0;
    std::chrono::steady_clock::time_point clock{};

    StartWaitSteps steps() {
        StartWaitSteps s;
        s.try_lock = [this] {
            return free_after_pauses >= 0 && pauses >= free_after_pauses ? LockTry::Taken : LockTry::Held;
        };
        s.ask_holder = [this] {
            const HolderAnswer a = answers.front();
            if (answers.size() > 1) answers.pop_front();
            return a;
        };
        s.pause = [this](std::chrono::milliseconds time) {
            clock += time;
            return ++pauses != stop_after_pauses;
        };
        s.now = [this] { return clock; };
        return s;
    }
};

}  // namespace

TEST(StartWait, WaitsForACopyThatIsEndingAndTakesTheLockOnceItIsFree) {
    Holder h{{HolderAnswer::Ending}};
    h.free_after_pauses = 50;  // 5 s
    EXPECT_EQ(wait_for_lock(h.steps()), StartWait::Own);
    EXPECT_EQ(h.pauses, 50);
}

TEST(StartWait, GivesUpOnACopyStillEndingAtTheBound) {
    Holder h{{HolderAnswer::Ending}};
    EXPECT_EQ(wait_for_lock(h.steps()), StartWait::StillEnding);
    EXPECT_GE(h.clock - std::chrono::steady_clock::time_point{}, kEndingCopyBound);
    EXPECT_LE(h.clock - std::chrono::steady_clock::time_point{}, kEndingCopyBound + 200ms);
}

TEST(StartWait, ARequestToEndStopsTheWaitAtOnce) {
    Holder h{{HolderAnswer::Ending}};
    h.stop_after_pauses = 3;
    EXPECT_EQ(wait_for_lock(h.steps()), StartWait::Stopped);
    EXPECT_EQ(h.pauses, 3);
}

TEST(StartWait, OnlyACopyThatShowsItsWindowEndsTheStartBeforeTheBound) {
    Holder shown{{HolderAnswer::Ending, HolderAnswer::Ending, HolderAnswer::Shown}};
    EXPECT_EQ(wait_for_lock(shown.steps()), StartWait::AnotherShown);
    EXPECT_EQ(shown.pauses, 2);

    // Never reached (no one listening, its queue full): no window of its
    // own, and no word of one elsewhere, before the bound.
    Holder unreachable{{HolderAnswer::Unreachable}};
    EXPECT_EQ(wait_for_lock(unreachable.steps()), StartWait::StillEnding);
    EXPECT_GE(unreachable.clock - std::chrono::steady_clock::time_point{}, kEndingCopyBound);

    // Out of reach a moment, then answering as it ends, then gone: the start runs.
    Holder listening_late{{HolderAnswer::Unreachable, HolderAnswer::Unreachable, HolderAnswer::Ending}};
    listening_late.free_after_pauses = 100;
    EXPECT_EQ(wait_for_lock(listening_late.steps()), StartWait::Own);

    // The bound handed in is the one kept.
    Holder short_bound{{HolderAnswer::Unreachable}};
    EXPECT_EQ(wait_for_lock(short_bound.steps(), 1s), StartWait::StillEnding);
    EXPECT_EQ(short_bound.pauses, 10);
}

TEST(StartWait, ALockThatCantBeTriedLetsTheProgramRun) {
    StartWaitSteps s;
    s.try_lock = [] { return LockTry::Failed; };
    s.ask_holder = [] { return HolderAnswer::Shown; };
    s.pause = [](std::chrono::milliseconds) { return true; };
    EXPECT_EQ(wait_for_lock(s), StartWait::Unlocked);
}
