#include "commands/data_folder/file_management.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/app_handle.h"
#include "app/attachment_paths.h"
#include "commands/data_folder/unsaved_copies.h"
#include "util/files.h"
#include "util/uuid.h"

namespace commands::data_folder {

namespace fs = std::filesystem;
using ledgrin::Err;
using ledgrin::Error;
using ledgrin::Ok;
using ledgrin::Result;
using ledgrin::Status;

namespace {

using util::Fd;

// The last named component of a path: "." and empty components are skipped,
// and a path that ends in ".." or names no component has none.
std::optional<std::string> final_component(std::string_view path) {
    std::optional<std::string_view> last;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const auto part = path.substr(start, end - start);
        if (!part.empty() && part != ".") last = part;
        start = end + 1;
    }
    if (!last || *last == "..") return std::nullopt;
    return std::string(*last);
}


std::atomic<CopyWrite> copy_write{&::write};

Error copy_failure(int err) { return Err("Failed to copy file: " + util::os_error_text(err)); }

// A write into `folder` that the data folder or the disk stopped gives their
// reason instead, which the page shows as it is.
Error write_failure(int err, const fs::path& folder) {
    if (auto reason = util::data_folder_write_failure(err, folder)) return Err(std::move(*reason));
    return copy_failure(err);
}

Status write_all(int fd, const char* p, size_t n, const fs::path& folder) {
    while (n > 0) {
        const ssize_t w = copy_write.load()(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return write_failure(errno, folder);
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return Ok();
}

Status copy_contents(int in, int out, const fs::path& folder, const std::function<bool()>& given_up) {
    std::vector<char> buf(1 << 16);
    for (;;) {
        if (given_up()) return Err(app::kEndingText);
        const ssize_t r = ::read(in, buf.data(), buf.size());
        if (r < 0) {
            if (errno == EINTR) continue;
            return copy_failure(errno);
        }
        if (r == 0) return Ok();
        LEDGRIN_CHECK(write_all(out, buf.data(), static_cast<size_t>(r), folder));
    }
}

// Copies a regular file (or the regular file a link points to) to a new file
// `name` in `folder`, written under kPartialCopyPrefix and renamed once it is
// whole and on disk; `started` runs once the partial file is made, before its
// first byte, and a failure of it stops the copy. The copy never gets execute
// bits: it is a document, and the opener must not run it. It stays readable
// and writable by its owner. A failed copy leaves no file behind; one cut
// short by the end of the program leaves only the partial name, which the
// next start removes; one given up leaves nothing.
Status copy_regular_file(const std::string& from, const fs::path& folder, const std::string& name,
                         const std::function<Status()>& started, const std::function<bool()>& given_up) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer before we can
    // tell that it is not a regular file.
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (in.get() < 0) return copy_failure(errno);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) return copy_failure(errno);
    if (!S_ISREG(st.st_mode)) return Err(std::string("Failed to copy file: ") + kNotRegularSource);
    const mode_t mode = (st.st_mode & 0666) | 0600;
    const std::string partial = (folder / (kPartialCopyPrefix + name)).string();
    Fd out(::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (out.get() < 0) return write_failure(errno, folder);
    auto copied = started();
    if (copied.ok()) copied = copy_contents(in.get(), out.get(), folder, given_up);
    if (copied.ok() && ::fsync(out.get()) != 0) copied = write_failure(errno, folder);
    const int close_error = out.close();
    if (copied.ok() && close_error != 0) copied = write_failure(close_error, folder);
    if (copied.ok() && ::rename(partial.c_str(), (folder / name).c_str()) != 0)
        copied = write_failure(errno, folder);
    if (!copied.ok()) ::unlink(partial.c_str());
    return copied;
}

}  // namespace

std::optional<std::string> extension_of(const std::string& file_name) {
    if (file_name == "..") return std::nullopt;
    const size_t dot = file_name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return file_name.substr(dot + 1);
}

Result<std::string> copy_attachment(const app::AppHandle& app, const std::string& source_path) {
    LEDGRIN_TRY(const fs::path data_folder, app::find_data_folder(app));
    const fs::path folder = data_folder / app::kAttachmentsFolder;
    // Only `attachments` itself is made: a data folder that is gone stays gone,
    // or a new one at its place would stand in the way of moving it back.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        const int err = errno;
        if (auto reason = util::data_folder_write_failure(err, data_folder)) return Err(std::move(*reason));
        return Err("Failed to create attachments directory: " + util::os_error_text(err));
    }

    // A relative path would be read against the program's working folder.
    if (source_path.find('\0') != std::string::npos || !fs::path(source_path).is_absolute())
        return Err("Invalid source path");
    const auto name = final_component(source_path);
    if (!name) return Err("Invalid source path");
    if (!util::is_valid_utf8(*name)) return Err("Invalid filename");

    std::string stored = util::new_uuid_v4();
    if (const auto ext = extension_of(*name); ext && !ext->empty()) stored += "." + *ext;
    const std::string relative = std::string(app::kAttachmentsFolder) + "/" + stored;
    // A copy is the user's data only once a record names it, and only the page
    // makes that record, from this answer. Until then it is noted, from before
    // its first byte, so one no record comes to name is found again, also
    // after a kill. Once the program is ending no page will make the record,
    // so the copy stops, or goes again, and leaves nothing behind.
    const auto note = [&]() -> Status {
        note_unsaved_copy(app, data_folder, relative);
        return Ok();
    };
    const auto ending = [&app] { return app.ending(); };
    auto copied = copy_regular_file(source_path, folder, stored, note, ending);
    if (copied.ok() && ending()) {
        ::unlink((folder / stored).c_str());
        copied = Err(app::kEndingText);
    }
    if (!copied.ok()) {
        drop_unsaved_copy(app, data_folder, relative);
        return std::move(copied).take_error();
    }
    return relative;
}

void remove_partial_copies(const app::AppHandle& app) {
    const auto data_folder = app::find_data_folder(app);
    if (!data_folder.ok()) return;
    std::error_code ec;
    for (fs::directory_iterator it(*data_folder / app::kAttachmentsFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code entry_ec;
        if (it->path().filename().string().rfind(kPartialCopyPrefix, 0) == 0 &&
            it->symlink_status(entry_ec).type() == fs::file_type::regular)
            fs::remove(it->path(), entry_ec);
    }
}

ScopedCopyWrite::ScopedCopyWrite(CopyWrite write) : previous_(copy_write.exchange(write)) {}

ScopedCopyWrite::~ScopedCopyWrite() { copy_write.store(previous_); }

Result<std::string> get_attachment_path(const app::AppHandle& app, const std::string& relative_path) {
    LEDGRIN_TRY(const fs::path data_folder, app::find_data_folder(app));
    LEDGRIN_TRY(const fs::path path, app::resolve_attachment(data_folder, relative_path));
    return path.string();
}

Status delete_attachment(const app::AppHandle& app, const std::string& relative_path) {
    LEDGRIN_TRY(const fs::path data_folder, app::find_data_folder(app));
    LEDGRIN_CHECK(remove_stored_copy(app, data_folder, relative_path));
    return Ok();
}

}  // namespace commands::data_folder
