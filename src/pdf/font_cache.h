// The invoice fonts: seven typefaces fetched on demand from a public font
// repository, kept in <data>/fonts/invoice/, and handed to the engine as the
// fonts of a document.
//
// A download goes to a fresh temporary file next to its final name and is
// renamed only when complete and checked, so a file under its final name is
// always a whole font. A cached file that is empty or holds no font signature
// (left by an older version, or damaged) is fetched again.
//
// Thread safety: stateless; two downloads of the same file may run at once,
// each through its own temporary file. ensure_cached blocks its caller for
// the length of a download (at most 60 s per file).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace pdf::font_cache {

// The repository host; LEDGRIN_FONT_URL overrides it (https://, or plain
// http:// for loopback hosts only). Files lie below kRepositoryPath there.
inline constexpr const char* kDefaultRepository = "https://raw.githubusercontent.com";
inline constexpr const char* kRepositoryPath = "/google/fonts/main/";
inline constexpr std::size_t kMaxFontBytes = 16 * 1024 * 1024;

// The Typst family of a font id ("roboto" -> "Roboto"); none for an id outside
// the table (ids match exactly).
std::optional<std::string> typst_family_for(std::string_view font_id);

// <data>/fonts/invoice/<id>.ttf for position 0, <id>-<n>.ttf after it.
std::filesystem::path cache_path(const std::filesystem::path& data_dir, std::string_view font_id, std::size_t position);

// Downloads every file of the font that is not cached yet. A download ends
// with an error soon after `given_up` answers true (the program ending).
ledgrin::Status ensure_cached(const std::filesystem::path& data_dir, std::string_view font_id,
                              const std::function<bool()>& given_up = {});

// The cached files of the font, in the table's order, each checked to be
// readable; the engine reads them itself.
ledgrin::Result<std::vector<std::string>> load_cached(const std::filesystem::path& data_dir,
                                                      std::string_view font_id);

}  // namespace pdf::font_cache
