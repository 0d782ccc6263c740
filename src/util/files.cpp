/*
 * Reads whole files, replaces files by way of a temporary one, and turns errno values into text.
 * The reading and writing functions return an error as a result, after closing or removing what
 * they opened. Errors of the write path go through write_error_text(), while
 * data_folder_write_failure() explains an errno by looking at the folder as it is at that moment.
 */
#include "util/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <locale.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace util {

using ledgrin::Err;
using ledgrin::Ok;

std::string os_error_text(int err) {
    // A private locale object, so the process's own locale stays untouched for other threads. The
    // text is copied into a std::string before the locale is freed.
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    std::string text = c ? strerror_l(err, c) : "unknown error";
    if (c) freelocale(c);
    return text + " (os error " + std::to_string(err) + ")";
}

std::optional<std::string> folder_reason(int err, const std::filesystem::path& folder) {
    const std::string name = folder.string();
    switch (err) {
        case ENOENT:
            return "de map " + name + " bestaat niet meer (verplaatst of verwijderd)";
        case EACCES:
        case EPERM:
        case EROFS:
            // Without search permission nothing inside the folder can be reached, whatever its
            // write permission, so this is tested first.
            if (::access(folder.c_str(), X_OK) != 0) return "geen toegang tot de map " + name;
            // A read-only mount and an immutable folder refuse every write;
            // the permissions make a folder read-only only when it is writing
            // they deny.
            if (err != EACCES || ::access(folder.c_str(), W_OK) != 0) return "de map " + name + " is alleen-lezen";
            // What remains is EACCES on a folder that can be both searched and written, so its own
            // permissions don't explain the refusal.
            return "geen toegang tot de map " + name;
        default:
            return std::nullopt;
    }
}

std::string write_error_text(int err) { return err == ENOSPC ? kDiskFull : os_error_text(err); }

std::string unusable_data_folder(const std::string& reason) { return kUnusableDataFolder + reason + "."; }

std::optional<std::string> data_folder_write_failure(int err, const std::filesystem::path& folder) {
    if (err == ENOSPC) return kDiskFull;
    if (auto reason = folder_reason(err, folder)) return unusable_data_folder(*reason);
    return std::nullopt;
}

ledgrin::Result<std::string> read_file(const std::filesystem::path& path) {
    // Plain read(2), so that a failure after opening (a folder, an I/O
    // error) is reported instead of reading as an empty file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Err(os_error_text(errno));
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first, because close() may overwrite errno.
            const int e = errno;
            ::close(fd);
            return Err(os_error_text(e));
        }
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

ledgrin::Result<std::string> read_text_file(const std::filesystem::path& path) {
    LEDGRIN_TRY(std::string text, read_file(path));
    if (!is_valid_utf8(text)) return Err("stream did not contain valid UTF-8");
    return text;
}

ledgrin::Status write_file_atomic(const std::filesystem::path& path, std::string_view bytes) {
    // The temporary file sits beside the target because rename() can't cross file systems. For
    // "a.json" the template is ".a.json.XXXXXX", whose last six characters mkstemp replaces in
    // place, so tmpl then holds the real name.
    std::string tmpl = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(tmpl.data());
    if (fd < 0) return Err(write_error_text(errno));
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            ::unlink(tmpl.c_str());
            return Err(write_error_text(e));
        }
        // write() may take fewer bytes than asked, so the loop goes on from where it stopped.
        p += n;
        left -= static_cast<size_t>(n);
    }
    // mkstemp makes 0600; settings files are ordinary user files.
    (void)::fchmod(fd, 0644);
    // Flushed before the rename, or a crash could leave the new name on a file whose bytes never
    // reached the disk. An error that only close() reports also counts as a failed write.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int e = errno;
        ::unlink(tmpl.c_str());
        return Err(write_error_text(e));
    }
    // Until this call succeeds the old file at the path is untouched, and a failure removes just
    // the temporary one.
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(tmpl.c_str());
        return Err(write_error_text(e));
    }
    return Ok();
}

}  // namespace util
