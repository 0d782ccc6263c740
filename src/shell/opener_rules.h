// What the system opener may be handed on the page's behalf: URLs of the
// mail, telephone and web schemes only, and files only under the user's
// home folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "util/result.h"

namespace shell {

// Ok for "mailto:…", "tel:…", "http://…" and "https://…" without control
// characters; otherwise the refusal text.
ledgrin::Status check_open_url(std::string_view url);

// The absolute, normalised path (symbolic links followed) when it lies
// inside `home`; otherwise the refusal text.
ledgrin::Result<std::filesystem::path> check_open_path(std::string_view path, const std::filesystem::path& home);

// $HOME, when set to an absolute path.
std::optional<std::filesystem::path> home_folder();

}  // namespace shell
