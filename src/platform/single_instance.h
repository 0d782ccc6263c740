// One running copy per configuration folder. With a session bus the
// application's bus name settles it; without one (a bare X server, a test
// run under Xvfb) a lock file in the configuration folder does, and a
// local socket tells the running copy to present its window.
#pragma once

#include <gio/gio.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace platform {

class InstanceLock {
public:
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock `instance.lock` in `folder` and listens for later
    // starts, calling `present` on the main loop for each. Answers null when
    // another copy holds the lock, after asking it to present its window.
    // When the lock can't be taken for another reason the program runs.
    static std::unique_ptr<InstanceLock> acquire(const std::filesystem::path& folder, std::function<void()> present,
                                                 bool& another_runs);

private:
    InstanceLock() = default;
    int fd_ = -1;
    GSocketService* service_ = nullptr;
    std::function<void()> present_;
};

}  // namespace platform
