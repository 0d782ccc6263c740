// Where receipt files live and which stored paths may be touched.
//
// Records keep a receipt as a path relative to the data folder, inside its
// `attachments` folder. Such a path comes from the page and from the
// database, so it is never trusted: only a path that stays inside
// `attachments`, also after following links, is ever removed. A receipt
// path of "ledgrin.db" must never reach the database file.
#pragma once

#include <filesystem>
#include <string_view>

#include "util/result.h"

namespace app {
class AppHandle;
}

namespace commands::receipt_paths {

inline constexpr const char* kInvalidPath = "Invalid path";
inline constexpr const char* kNoConfigDir = "Failed to get config dir";

// The data folder named by `data_path` in config.json of the per-user
// configuration folder, read afresh on every call.
ledgrin::Result<std::filesystem::path> data_folder(const app::AppHandle& app);

// The check on the text alone: "attachments/" followed by one or more
// non-empty components, none of them "." or "..", and no NUL character.
// Anything else is refused with kInvalidPath.
ledgrin::Status check_stored_path(std::string_view relative);

// check_stored_path, then the same after resolving links: the folder that
// holds the file must lie inside the resolved `attachments` folder, and so
// must the file itself when it is a link. Answers the path to act on.
ledgrin::Result<std::filesystem::path> resolve(const std::filesystem::path& data_folder, std::string_view relative);

}  // namespace commands::receipt_paths
