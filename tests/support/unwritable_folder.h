// Folders that refuse writes for real, for the tests of what the user is told
// then. The tests run as root, whom permissions don't stop, so a folder is
// also made immutable or mounted read-only; each helper says why it can't
// when the machine doesn't allow it, and the test skips with that text.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace testing_support {

// The ways a folder can take no writes, with the error a write then gets.
enum class Unwritable {
    immutable,            // chattr +i: EPERM
    read_only_mount,      // a read-only bind mount: EROFS
    no_write_permission,  // mode 0555: EACCES, for anyone but root
};

inline constexpr Unwritable kUnwritableWays[] = {Unwritable::immutable, Unwritable::read_only_mount,
                                                 Unwritable::no_write_permission};

std::string name_of(Unwritable way);
// How the tests print a way (its name, not its bytes).
inline void PrintTo(Unwritable way, std::ostream* os) { *os << name_of(way); }

// Makes `folder` take no writes in `way` for the object's lifetime.
class ScopedUnwritable {
public:
    ScopedUnwritable(const std::filesystem::path& folder, Unwritable way);
    ~ScopedUnwritable();
    ScopedUnwritable(const ScopedUnwritable&) = delete;
    ScopedUnwritable& operator=(const ScopedUnwritable&) = delete;
    // Why the folder could not be made so (then it is left as it was).
    const std::optional<std::string>& unavailable() const { return unavailable_; }

private:
    std::filesystem::path folder_;
    Unwritable way_;
    std::optional<std::string> unavailable_;
};

// A file system of `bytes` mounted on `folder` (which must exist) for the
// object's lifetime, so a write that needs more finds the disk full.
class ScopedSmallDisk {
public:
    ScopedSmallDisk(const std::filesystem::path& folder, std::size_t bytes);
    ~ScopedSmallDisk();
    ScopedSmallDisk(const ScopedSmallDisk&) = delete;
    ScopedSmallDisk& operator=(const ScopedSmallDisk&) = delete;
    const std::optional<std::string>& unavailable() const { return unavailable_; }

private:
    std::filesystem::path folder_;
    std::optional<std::string> unavailable_;
};

}  // namespace testing_support
