// Small file helpers with English error texts (OS errors in the C locale).
#pragma once

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "util/result.h"
#include "util/utf8.h"

namespace util {

// strerror in the C locale, whatever locale GTK has set.
std::string os_error_text(int err);

// The reason a write that failed for want of space gives, whether the system
// said so (ENOSPC) or the database did (SQLITE_FULL): the user can act on it,
// unlike on "No space left on device" or "database or disk is full".
inline constexpr const char* kDiskFull = "De schijf is vol. Maak ruimte vrij en probeer het opnieuw.";

// The one reading of a failed write's errno that the user is shown. Why a
// write into `folder` failed, where the folder itself is the cause, as a Dutch
// clause that names it: gone (moved or removed), out of reach, or taking no
// writes, however that comes about (not writable for the user, mounted
// read-only, marked immutable). None for any other error.
std::optional<std::string> folder_reason(int err, const std::filesystem::path& folder);

// What a write that failed with `err` says: kDiskFull for a full disk, else
// the system's text.
std::string write_error_text(int err);

// The whole text of a write that the data folder (the administration) or a
// folder inside it stopped, for a folder_reason clause: kUnusableDataFolder,
// the clause and a full stop. The page knows the reason by its beginning.
inline constexpr const char* kUnusableDataFolder = "Kan de administratie niet gebruiken: ";
std::string unusable_data_folder(const std::string& reason);

// The user's text for a write into `folder`, the data folder or a folder
// inside it, that failed with `err`: unusable_data_folder of the folder's
// reason, kDiskFull for a full disk; none for any other error.
std::optional<std::string> data_folder_write_failure(int err, const std::filesystem::path& folder);

ledgrin::Result<std::string> read_file(const std::filesystem::path& path);
// read_file() for a text that must be UTF-8.
ledgrin::Result<std::string> read_text_file(const std::filesystem::path& path);

// Writes the bytes to a temporary file in the same folder, flushes it to
// disk, and renames it over `path`: a reader sees the old or the new file,
// never half of one. A failure reads as write_error_text.
ledgrin::Status write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// An open file descriptor, closed when it goes; -1 holds none.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now, answering the errno of a failed close (0 on success).
    int close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0 ? 0 : errno;
    }

private:
    int fd_;
};

}  // namespace util
