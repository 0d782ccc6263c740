// The attachment commands: copying a file the user picked into the data
// folder's `attachments` folder, and resolving or removing a stored copy.
// They take no database lock and work whether or not a database is open;
// texts are English.
#pragma once

#include <optional>
#include <string>

#include "util/result.h"

namespace app {
class AppHandle;
}

namespace commands::data_folder {

inline constexpr const char* kNotRegularSource =
    "the source path is neither a regular file nor a symlink to a regular file";

// `copy_attachment`: copies `source_path` (content and permission bits
// without execute bits) to "attachments/<uuid>[.<extension>]" and answers
// that relative path.
ledgrin::Result<std::string> copy_attachment(const app::AppHandle& app, const std::string& source_path);

// `get_attachment_path`: the absolute path of a stored attachment.
ledgrin::Result<std::string> get_attachment_path(const app::AppHandle& app, const std::string& relative_path);

// `delete_attachment`: removes a stored attachment; nothing there is success.
ledgrin::Status delete_attachment(const app::AppHandle& app, const std::string& relative_path);

// The extension of a file name: the text after its last "."; none when there
// is no "." or the only one starts the name (".png"), empty for "scan.".
std::optional<std::string> extension_of(const std::string& file_name);

}  // namespace commands::data_folder
