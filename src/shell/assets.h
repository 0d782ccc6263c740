// The page's files, built into the program: a table of request paths and
// Brotli-compressed bytes (generated from the UI's build output), and the
// rules by which a request of the web view is answered from it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/result.h"

namespace shell {

struct EmbeddedAsset {
    const char* path;  // "/index.html", "/assets/index-x.js"
    const unsigned char* data;
    std::size_t size;
};

using AssetTable = std::span<const EmbeddedAsset>;

// The table the build generated from the UI's output (or its placeholder).
AssetTable embedded_assets();

// The policy every page response carries.
const char* content_security_policy();

// The entry that answers a request path: the path itself, then the path
// with ".html" and with "/index.html" appended, and last "/index.html".
// Null only when the table holds none of these. A query or fragment is not
// part of the path.
const EmbeddedAsset* resolve_asset(AssetTable table, std::string_view request_path);

std::string_view mime_type(std::string_view path);

struct AssetResponse {
    std::string body;
    std::string mime_type;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Resolves, decompresses and gives the headers: the policy on HTML
// responses. An error text when nothing answers or the data is damaged.
ledgrin::Result<AssetResponse> serve_asset(AssetTable table, std::string_view request_path);

}  // namespace shell
