// `get_logo_base64`: a stored logo as a data URL, so the page can show it
// without file access of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "util/result.h"

namespace app {
class AppHandle;
}

namespace commands::data_folder {

// Larger files are refused: the whole file and its base64 form are held in
// memory and sent to the page in one message.
inline constexpr size_t kMaxLogoBytes = 10 * 1024 * 1024;
inline constexpr const char* kLogoTooLarge = "Failed to read file: the file is larger than the 10 MiB limit";
inline constexpr const char* kNotRegularFile = "Failed to read file: the path is not a regular file";

ledgrin::Result<std::string> get_logo_base64(const app::AppHandle& app, const std::string& relative_path);

// RFC 4648 base64 with the standard alphabet and padding, no line breaks.
std::string base64_encode(std::string_view bytes);
// The MIME type for a file name, by its exactly-cased extension.
const char* mime_type_for(const std::string& file_name);

}  // namespace commands::data_folder
