// The attachment commands: copying a file the user picked into the data
// folder's `attachments` folder, and resolving or removing a stored copy.
// They take no database lock and work whether or not a database is open;
// texts are English, but where the data folder or the disk stops a copy
// (util::data_folder_write_failure), which the page shows as it is.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "util/result.h"

namespace app {
class AppHandle;
}

namespace commands::data_folder {

inline constexpr const char* kNotRegularSource =
    "the source path is neither a regular file nor a symlink to a regular file";

// A copy is written under this prefix in `attachments` and renamed to its
// stored name once it is whole, so a stored name never holds half a file.
inline constexpr const char* kPartialCopyPrefix = ".partial-";

// `copy_attachment`: copies `source_path` (content and permission bits
// without execute bits) to "attachments/<uuid>[.<extension>]" and answers
// that relative path. Of the data folder it makes at most `attachments`; a
// data folder that is gone, a folder that takes no writes and a full disk
// answer util::data_folder_write_failure. Once the application handle is
// ending it copies nothing, stops a copy under way and removes one just
// made, answering app::kEndingText: no record will name it.
ledgrin::Result<std::string> copy_attachment(const app::AppHandle& app, const std::string& source_path);

// Removes what copies cut short (the program ended mid-copy) left in the data
// folder's `attachments`. Run at start, before any copy can begin; a data
// folder that can't be found or read is left alone.
void remove_partial_copies(const app::AppHandle& app);

// How a copy's bytes reach the disk: write(2), unless a test put another
// writer in place (a full disk can't be had on demand).
using CopyWrite = ssize_t (*)(int fd, const void* data, size_t size);

// Puts `write` in place of write(2) for copies, for the object's lifetime
// (tests only).
class ScopedCopyWrite {
public:
    explicit ScopedCopyWrite(CopyWrite write);
    ~ScopedCopyWrite();
    ScopedCopyWrite(const ScopedCopyWrite&) = delete;
    ScopedCopyWrite& operator=(const ScopedCopyWrite&) = delete;

private:
    CopyWrite previous_;
};

// `get_attachment_path`: the absolute path of a stored attachment.
ledgrin::Result<std::string> get_attachment_path(const app::AppHandle& app, const std::string& relative_path);

// `delete_attachment`: removes a stored attachment; nothing there is success.
ledgrin::Status delete_attachment(const app::AppHandle& app, const std::string& relative_path);

// The extension of a file name: the text after its last "."; none when there
// is no "." or the only one starts the name (".png"), empty for "scan.".
std::optional<std::string> extension_of(const std::string& file_name);

}  // namespace commands::data_folder
