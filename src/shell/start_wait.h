// How a start waits for the copy that holds the running lock: it asks that
// copy to show its window, and while the copy answers that it is ending (or
// can't be reached at all) the start waits for the lock, but only so long:
// past the bound it tells the user that Ledgrin is still closing and ends,
// and a request to end (a signal) ends the wait at once. Only a copy that
// answers that it shows its window ends the start early. The steps
// that touch the lock, the socket and the clock are handed in, so the rule
// is tried without any of them.
#pragma once

#include <chrono>
#include <functional>

namespace shell {

// What the start does when the copy holding the lock lives on past the bound.
inline constexpr const char* kStillEndingText =
    "Ledgrin wordt nog afgesloten. Probeer het over een ogenblik opnieuw.";
inline constexpr std::chrono::seconds kEndingCopyBound{30};

enum class LockTry { Taken, Held, Failed };
enum class HolderAnswer { Shown, Ending, Unreachable };
enum class StartWait {
    Own,           // the lock is this start's: it runs as the one copy
    Unlocked,      // the lock can't be had for another reason: it runs all the same
    AnotherShown,  // another copy runs and shows its window
    StillEnding,   // the copy holding the lock was still ending at the bound
    Stopped,       // asked to end while waiting
};

struct StartWaitSteps {
    std::function<LockTry()> try_lock;
    std::function<HolderAnswer()> ask_holder;
    // Waits a moment; answers false when a request to end cut it short.
    std::function<bool(std::chrono::milliseconds)> pause;
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
};

StartWait wait_for_lock(const StartWaitSteps& steps, std::chrono::steady_clock::duration bound = kEndingCopyBound);

}  // namespace shell
