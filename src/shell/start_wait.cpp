#include "shell/start_wait.h"

namespace shell {

namespace {
constexpr std::chrono::milliseconds kPause{100};
// A copy that holds the lock but can't be reached may be between taking it
// and listening: it is asked again for a while (20 pauses, about 2 s).
constexpr int kUnreachableTries = 20;
}  // namespace

StartWait wait_for_lock(const StartWaitSteps& steps, std::chrono::steady_clock::duration bound) {
    const auto from = steps.now();
    for (int unreachable = 0;;) {
        switch (steps.try_lock()) {
            case LockTry::Taken: return StartWait::Own;
            case LockTry::Failed: return StartWait::Unlocked;
            case LockTry::Held: break;
        }
        const HolderAnswer holder = steps.ask_holder();
        if (holder == HolderAnswer::Shown) return StartWait::AnotherShown;
        if (holder == HolderAnswer::Unreachable && ++unreachable == kUnreachableTries) return StartWait::AnotherShown;
        if (steps.now() - from >= bound) return StartWait::StillEnding;
        if (!steps.pause(kPause)) return StartWait::Stopped;
    }
}

}  // namespace shell
