/*
 * Turns a request path into a finished response: serve_asset finds the entry through
 * resolve_asset, unpacks its Brotli data into memory, and derives the type and headers from the
 * entry found. The table is only read and nothing is cached, so each request searches and
 * decompresses anew. As the lookup ends at "/index.html", an unknown path gets that page and not
 * an error.
 */
#include "shell/assets.h"

#include <brotli/decode.h>

#include <array>

namespace shell {

const char* content_security_policy() {
    // No 'unsafe-inline' or 'unsafe-eval' for scripts: the page's script is a
    // file of its own, and the bridge arrives as a user script, which the
    // policy doesn't govern.
    return "default-src 'self'; "
           "img-src 'self' asset: https://asset.localhost data: blob:; "
           "style-src 'self' 'unsafe-inline'; "
           "font-src 'self' data:; "
           "script-src 'self'";
}

namespace {

// An exact, case-sensitive match; the pointer leads into the table's own data and is valid as long
// as that is.
const EmbeddedAsset* find(AssetTable table, std::string_view path) {
    for (const auto& a : table)
        if (path == a.path) return &a;
    return nullptr;
}

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

const EmbeddedAsset* resolve_asset(AssetTable table, std::string_view request_path) {
    // "/a.js?v=1" becomes "/a.js"; with neither sign present the whole path stays.
    std::string path(request_path.substr(0, request_path.find_first_of("?#")));
    if (path.empty() || path[0] != '/') path.insert(path.begin(), '/');
    if (const auto* a = find(table, path)) return a;
    // "/" and "/reports/" look for "/index.html" and "/reports/index.html".
    std::string base = path;
    while (!base.empty() && base.back() == '/') base.pop_back();
    // For "/reports/" the base is "/reports", which tries "/reports.html" before
    // "/reports/index.html". For "/" the base is empty.
    if (const auto* a = find(table, base + ".html")) return a;
    if (const auto* a = find(table, base + "/index.html")) return a;
    // Lets a path that only the page's own script knows still load the page.
    return find(table, "/index.html");
}

std::string_view mime_type(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> types{{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".webp", "image/webp"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".txt", "text/plain"},
    }};
    // The dot is part of each ending, so "x.mjs" doesn't match ".js" and the order of the rows
    // doesn't matter. Capitals do: ".PNG" gets the general type.
    for (const auto& [ext, type] : types)
        if (ends_with(path, ext)) return type;
    return "application/octet-stream";
}

namespace {

ledgrin::Result<std::string> decompress(const EmbeddedAsset& asset) {
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state) return ledgrin::Err("out of memory");
    std::string out;
    const uint8_t* next_in = asset.data;
    size_t avail_in = asset.size;
    std::array<uint8_t, 64 * 1024> buffer;
    // Only a start value that lets the loop begin.
    BrotliDecoderResult r = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        uint8_t* next_out = buffer.data();
        size_t avail_out = buffer.size();
        r = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
        // The decoder lowers avail_out by what it wrote, so the difference is this round's bytes.
        // All input is given at once: a request for more means it was cut short, and ends the
        // loop.
        out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - avail_out);
    }
    BrotliDecoderDestroyInstance(state);
    // Bytes left after a complete stream count as damage as well. The state is already destroyed,
    // so both returns are free of it.
    if (r != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0)
        return ledgrin::Err(std::string("damaged asset ") + asset.path);
    return out;
}

}  // namespace

ledgrin::Result<AssetResponse> serve_asset(AssetTable table, std::string_view request_path) {
    const EmbeddedAsset* asset = resolve_asset(table, request_path);
    if (!asset) return ledgrin::Err("asset not found: " + std::string(request_path));
    LEDGRIN_TRY(std::string body, decompress(*asset));
    AssetResponse response;
    response.body = std::move(body);
    // Taken from the entry, not the request: "/reports" answered by "/reports.html" is HTML and so
    // gets the policy.
    response.mime_type = std::string(mime_type(asset->path));
    if (response.mime_type == "text/html")
        response.headers.emplace_back("Content-Security-Policy", content_security_policy());
    return response;
}

}  // namespace shell
