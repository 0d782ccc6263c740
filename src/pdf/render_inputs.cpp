/*
 * Gathers what a render needs from the data folder: a logo that can be shown, and the invoice
 * font's files. The logo path is mapped to a real file, whose first bytes are compared with its
 * extension to decide whether the markup needs a format hint; the result goes into the render
 * settings. The font is first brought into the cache and then read from it. Problems with either
 * part lead to an absent value, so the document is still made without it.
 */
#include "pdf/render_inputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <iostream>

#include "pdf/compile.h"
#include "pdf/font_cache.h"
#include "util/files.h"

namespace pdf {

namespace fs = std::filesystem;

namespace {

// The longest signature tested is WebP's: "RIFF" in bytes 0 to 3, a size in 4 to 7 and "WEBP" in 8
// to 11.
constexpr std::size_t kLogoHeadBytes = 12;

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// Changes only A to Z and ignores the process locale; other bytes, such as those of UTF-8 letters,
// stay as they are.
std::string lower_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// One read of at most 12 bytes; a file that cannot be opened or read gives
// nothing, which counts as content that says nothing.
std::string read_head(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::array<char, kLogoHeadBytes> buf{};
    ssize_t n;
    // A signal can interrupt the read before any byte arrives, so that case is tried again. A
    // short read is accepted as it is.
    do {
        n = ::read(fd, buf.data(), buf.size());
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0) return {};
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

// JPEG content is reported as "jpg" but files carry either spelling, so photo.jpeg with JPEG
// content counts as agreement and needs no hint.
bool extension_names(std::string_view detected, std::string_view ext) {
    if (detected == "jpg") return ext == "jpg" || ext == "jpeg";
    return detected == ext;
}

bool is_image_extension(std::string_view ext) {
    for (const char* known : {"png", "jpg", "jpeg", "gif", "svg", "webp"})
        if (ext == known) return true;
    return false;
}

}  // namespace

std::optional<std::string> detect_image_format(std::string_view head) {
    if (head.size() < 3) return std::nullopt;
    if (starts_with(head, std::string_view("\x89PNG\r\n\x1a\n", 8))) return "png";
    if (starts_with(head, "\xff\xd8\xff")) return "jpg";
    if (starts_with(head, "GIF87a") || starts_with(head, "GIF89a")) return "gif";
    // RIFF is a container that WAV and AVI files use too, so the type at byte 8 has to be checked
    // as well.
    if (starts_with(head, "RIFF") && head.size() >= 12 && head.substr(8, 4) == "WEBP") return "webp";
    // SVG is text and may start with a byte order mark and white space. With a 12-byte head, at
    // most 7 such bytes can precede "<?xml" for it to be seen; beyond that the extension decides.
    std::string_view rest = head;
    if (starts_with(rest, "\xef\xbb\xbf")) rest.remove_prefix(3);
    while (!rest.empty() && (rest.front() == '\t' || rest.front() == '\n' || rest.front() == '\f' ||
                             rest.front() == '\r' || rest.front() == ' '))
        rest.remove_prefix(1);
    if (starts_with(rest, "<?xml") || starts_with(rest, "<svg") || starts_with(rest, "<SVG")) return "svg";
    return std::nullopt;
}

std::optional<Logo> get_logo_path_and_format(const types::Company& company,
                                             const std::optional<fs::path>& data_folder) {
    if (!company.logo_path || !data_folder) return std::nullopt;
    // Only a file the engine will be shown may be named in the markup.
    const auto mapped = logo_file_mapping(*data_folder, *company.logo_path);
    if (!mapped) return std::nullopt;
    struct stat st {};
    if (::stat(mapped->real_path.c_str(), &st) != 0) return std::nullopt;

    std::optional<std::string> ext;
    const std::string raw_ext = fs::path(mapped->real_path).extension().string();
    // The extension includes its dot, so ".PNG" becomes "png". A name ending in a bare dot gives
    // an empty text, which matches no type.
    if (!raw_ext.empty() && util::is_valid_utf8(raw_ext)) ext = lower_ascii(raw_ext.substr(1));

    if (const auto detected = detect_image_format(read_head(mapped->real_path))) {
        // The logo keeps the path as stored in the company record, not the real path used for
        // reading. PNG bytes in logo.jpg give the hint "png"; in logo.png they give none.
        if (ext && extension_names(*detected, *ext)) return Logo{*company.logo_path, std::nullopt};
        return Logo{*company.logo_path, *detected};
    }
    if (ext && is_image_extension(*ext)) return Logo{*company.logo_path, std::nullopt};
    return std::nullopt;
}

RenderSettings template_render_settings(const types::Company& company, const std::optional<fs::path>& data_folder) {
    return render_settings_for(company, get_logo_path_and_format(company, data_folder));
}

std::optional<InvoiceFont> resolve_invoice_font(const std::optional<fs::path>& data_folder,
                                                const std::optional<std::string>& font_id,
                                                const std::function<bool()>& given_up) {
    if (!font_id || !data_folder) return std::nullopt;
    auto family = font_cache::typst_family_for(*font_id);
    if (!family) return std::nullopt;
    const fs::path& data = *data_folder;
    auto fallback = [&](const std::string& error) -> std::optional<InvoiceFont> {
        std::cerr << "[pdf] font '" << *font_id << "' unavailable, falling back to system fonts: " << error << '\n';
        return std::nullopt;
    };
    // Caching must come before load_cached, which reads what this step put there. An unknown font
    // id has already returned above without a message, so only real failures are logged.
    if (auto cached = font_cache::ensure_cached(data, *font_id, given_up); !cached.ok())
        return fallback(cached.error());
    auto files = font_cache::load_cached(data, *font_id);
    if (!files.ok()) return fallback(files.error());
    return InvoiceFont{*font_id, std::move(*family), std::move(*files)};
}

}  // namespace pdf
