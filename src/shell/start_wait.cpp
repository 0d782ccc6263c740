#include "shell/start_wait.h"

namespace shell {

namespace {
constexpr std::chrono::milliseconds kPause{100};
}  // namespace

// Only the answer "shown" lets the start go: a copy out of reach (between
// taking the lock and listening, its loop gone, its queue full) is asked
// again until the bound, like one that answers it is ending.
StartWait wait_for_lock(const StartWaitSteps& steps, std::chrono::steady_clock::duration bound) {
    const auto from = steps.now();
    for (;;) {
        switch (steps.try_lock()) {
            case LockTry::Taken: return StartWait::Own;
            case LockTry::Failed: return StartWait::Unlocked;
            case LockTry::Held: break;
        }
        const HolderAnswer holder = steps.ask_holder();
        if (holder == HolderAnswer::Shown) return StartWait::AnotherShown;
        if (steps.now() - from >= bound) return StartWait::StillEnding;
        if (!steps.pause(kPause)) return StartWait::Stopped;
    }
}

}  // namespace shell
