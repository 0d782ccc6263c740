// The plain-text log `ledgrin.log` in the per-user log folder.
// Thread safety: log() may be called from any thread; every call opens its
// own append handle, so lines from different threads may interleave.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "util/result.h"

namespace logger {

// The log folder; empty when it could not be determined (then nothing is logged).
using LogDir = std::optional<std::filesystem::path>;

// Creates the log folder and moves a log over 5,000,000 bytes aside as
// "ledgrin.<local %Y%m%d_%H%M%S>.log". Called once at start-up.
ledgrin::Status init_logger(const LogDir& dir);

// Appends "[<local time>] [<level>] <message>\n". Never fails to its caller.
void log(const LogDir& dir, std::string_view level, std::string_view message);

}  // namespace logger
