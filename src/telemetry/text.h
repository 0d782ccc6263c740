// Text and JSON helpers for the files and documents that come from outside:
// telemetry.json, the crash log and the update manifest.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "types/json.h"
#include "util/utf8.h"
#include "util/result.h"

namespace telemetry {

using util::is_valid_utf8;
using util::utf8_lossy;
// The first `count` characters (code points, not bytes) of valid UTF-8 text.
std::string first_chars(std::string_view text, std::size_t count);
std::string_view trim_whitespace(std::string_view text);

// Parses one JSON value with nothing but white space around it. Unlike the
// plain parser, a key that occurs twice in one object is an error
// ("duplicate field `key`") instead of silently keeping the last value.
ledgrin::Result<types::Json> parse_json_strict(std::string_view text);

}  // namespace telemetry
