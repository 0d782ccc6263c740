/*
 * Makes folders refuse or run out of space through the kernel itself: an inode flag, a read-only
 * bind mount, permission bits or a tiny tmpfs. Each constructor tries its change and on failure
 * stores the reason in unavailable_, which tells the test to skip. The destructors look at the
 * same field and undo only a change that took effect. They must run before the surrounding temp
 * folder is removed, so declare these objects after it.
 */
#include "support/unwritable_folder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/files.h"

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// Sets or clears the immutable flag; the errno of a failure, else 0.
int set_immutable(const fs::path& folder, bool on) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int flags = 0;
    int err = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        // Saved at once, because the close below may overwrite errno.
        err = errno;
    } else {
        // Changes only the immutable bit and writes the folder's other flags back as they were
        // read.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) err = errno;
    }
    ::close(fd);
    return err;
}

}  // namespace

std::string name_of(Unwritable way) {
    switch (way) {
        case Unwritable::immutable:
            return "Immutable";
        case Unwritable::read_only_mount:
            return "ReadOnlyMount";
        case Unwritable::no_write_permission:
            return "NoWritePermission";
    }
    // Reached only for a value outside the enum.
    return "Unknown";
}

ScopedUnwritable::ScopedUnwritable(const fs::path& folder, Unwritable way) : folder_(folder), way_(way) {
    switch (way) {
        case Unwritable::immutable:
            if (const int err = set_immutable(folder, true))
                unavailable_ = "can't mark a folder immutable here: " + util::os_error_text(err);
            break;
        case Unwritable::read_only_mount:
            // Two mounts are needed: the kernel ignores the read-only flag when a bind mount is
            // first made, so the folder is bound onto itself and then remounted read-only.
            if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
                unavailable_ = "can't bind-mount a folder here: " + util::os_error_text(errno);
            } else if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
                // The text is built from errno before the unmount, which could change it; the
                // unmount then takes the writable bind away again.
                unavailable_ = "can't mount a folder read-only here: " + util::os_error_text(errno);
                ::umount2(folder.c_str(), MNT_DETACH);
            }
            break;
        case Unwritable::no_write_permission:
            // Root writes whatever the mode says, so the folder is left alone and the way is
            // reported as unavailable.
            if (::geteuid() == 0)
                unavailable_ = "permissions don't stop root";
            else
                fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
            break;
    }
}

ScopedUnwritable::~ScopedUnwritable() {
    // Nothing was changed, and an unmount here could hit a mount this object didn't make.
    if (unavailable_) return;
    switch (way_) {
        case Unwritable::immutable:
            // While the flag is set not even root can delete the folder's entries, so it has to go
            // before cleanup.
            set_immutable(folder_, false);
            break;
        case Unwritable::read_only_mount:
            ::umount2(folder_.c_str(), MNT_DETACH);
            break;
        case Unwritable::no_write_permission:
            // The owner needs write permission again for the folder's contents to be deleted.
            fs::permissions(folder_, fs::perms::owner_all);
            break;
    }
}

ScopedSmallDisk::ScopedSmallDisk(const fs::path& folder, std::size_t bytes) : folder_(folder) {
    // For 65536 bytes this gives "size=65536,mode=0755". tmpfs rounds the size up to whole memory
    // pages.
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    // The mount hides whatever the folder held until it is unmounted, so files a test needs there
    // must be written afterwards.
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        unavailable_ = "can't mount a small disk here: " + util::os_error_text(errno);
}

ScopedSmallDisk::~ScopedSmallDisk() {
    // MNT_DETACH lets the unmount succeed even while a file on it is still open; what was written
    // there is lost.
    if (!unavailable_) ::umount2(folder_.c_str(), MNT_DETACH);
}

}  // namespace testing_support
