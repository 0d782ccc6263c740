// Small file helpers with English error texts (OS errors in the C locale).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.h"
#include "util/utf8.h"

namespace util {

// strerror in the C locale, whatever locale GTK has set.
std::string os_error_text(int err);

// The reason a write that failed for want of space gives, whether the system
// said so (ENOSPC) or the database did (SQLITE_FULL): the user can act on it,
// unlike on "No space left on device" or "database or disk is full".
inline constexpr const char* kDiskFull = "De schijf is vol. Maak ruimte vrij en probeer het opnieuw.";

ledgrin::Result<std::string> read_file(const std::filesystem::path& path);
// read_file() for a text that must be UTF-8.
ledgrin::Result<std::string> read_text_file(const std::filesystem::path& path);

// Writes the bytes to a temporary file in the same folder, flushes it to
// disk, and renames it over `path`: a reader sees the old or the new file,
// never half of one.
ledgrin::Status write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

}  // namespace util
