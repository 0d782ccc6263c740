// Where stored files (receipts, the logo) live, and which stored paths may be
// touched. Every command that reads, opens or removes a file named by a record
// or by the page goes through resolve_attachment, so no stored or sent path
// can reach the database file or anything else outside `attachments`.
//
// Thread safety: stateless; config.json is read afresh on every call.
#pragma once

#include <filesystem>
#include <string_view>

#include "util/result.h"

namespace app {

class AppHandle;

inline constexpr const char* kInvalidPath = "Invalid path";
inline constexpr const char* kAttachmentsFolder = "attachments";

// The data folder named by the text `data_path` of config.json, taken
// literally. Errors: "Failed to read config: …", "Failed to parse config: …",
// "data_path not found in config".
ledgrin::Result<std::filesystem::path> find_data_folder(const AppHandle& app);

// Turns a path relative to the data folder into the joined path (data folder,
// "/" unless it already ends in one, then the relative path unchanged), but
// only when it names something inside the `attachments` folder: the relative
// path must not be absolute, have a ".." component or hold U+0000, and after
// resolving symbolic links it must still lie below `attachments` (the folder
// itself does not count). Anything else answers kInvalidPath. Whether a file
// exists there is not examined.
ledgrin::Result<std::filesystem::path> resolve_attachment(const std::filesystem::path& data_folder,
                                                          std::string_view relative_path);

// The check on the text alone, for a path about to be stored in a record:
// "attachments/" and one or more components, none empty, "." or "..", and
// no U+0000. Anything else answers kInvalidPath.
ledgrin::Status check_stored_path(std::string_view relative_path);

}  // namespace app
