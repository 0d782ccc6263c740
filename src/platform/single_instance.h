// One running copy per configuration folder. With a session bus the
// application's bus name settles it; without one (a bare X server, a test
// run under Xvfb) a lock file in the configuration folder does, and a
// local socket tells the running copy to present its window.
//
// A copy that is ending gives up the bus name as it hides its window, and
// the lock file once its last writes are stored. A start meanwhile (it owns
// the name, or finds the lock held by a copy that answers it is ending, or
// can't be reached) waits for the lock and then runs as the one copy, on
// every write the last one stored; it waits at most a bound, and a request
// to end stops the wait (shell/start_wait.h). The program waits for the lock
// before it registers on the session bus, so a start that waits, or gives up,
// never takes the activation of a later one.
#pragma once

#include <gio/gio.h>

#include <filesystem>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "shell/start_wait.h"

namespace platform {

// The abstract socket name that the copy holding the lock of `folder` listens on.
std::string instance_socket_name(const std::filesystem::path& folder);

class InstanceLock {
public:
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock `instance.lock` in `folder` and listens for later
    // starts, calling `present` on the main loop for each; it answers
    // whether the window is shown, false once this copy is ending. While the
    // copy holding the lock is ending, or out of reach, it waits up to
    // `bound`, running the default main context so its signal handlers can
    // set `stopped`. Answers null unless `outcome` is Own, or Unlocked (the
    // lock can't be taken for another reason, and the program runs all the
    // same).
    static std::unique_ptr<InstanceLock> acquire(const std::filesystem::path& folder, std::function<bool()> present,
                                                 const std::function<bool()>& stopped, shell::StartWait& outcome,
                                                 std::chrono::steady_clock::duration bound = shell::kEndingCopyBound);

private:
    InstanceLock() = default;
    int fd_ = -1;
    GSocketService* service_ = nullptr;
    std::function<bool()> present_;
};

}  // namespace platform
