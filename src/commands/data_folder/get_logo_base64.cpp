/*
 * Builds a data URL from a stored image, entirely in memory. The path is resolved against the data
 * folder, the file is read under a size cap, and the MIME type and base64 text are joined into one
 * string. The first step that fails ends the call with its error. Nothing is kept between calls,
 * and the descriptor is closed on every way out of the reader.
 */
#include "commands/data_folder/get_logo_base64.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>

#include "app/attachment_paths.h"
#include "commands/data_folder/file_management.h"
#include "util/files.h"

namespace commands::data_folder {

namespace fs = std::filesystem;
using ledgrin::Err;
using ledgrin::Result;

namespace {

// Reads a regular file of at most kMaxLogoBytes. The size is checked both
// before and while reading, so a file that grows meanwhile is refused too.
Result<std::string> read_logo_file(const fs::path& path) {
    // O_NONBLOCK: a FIFO must be refused, not waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return Err("Failed to read file: " + util::os_error_text(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // The checks look at the open descriptor, not the path, so they hold for the very file that is
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) return Err("Failed to read file: " + util::os_error_text(errno));
    if (!S_ISREG(st.st_mode)) return Err(kNotRegularFile);
    if (static_cast<uint64_t>(st.st_size) > kMaxLogoBytes) return Err(kLogoTooLarge);

    // The spare byte lets an unchanged file end without growing the buffer: 3 bytes get a buffer
    // of 4, the first full read leaves one byte free, and the next read returns 0.
    std::string content(static_cast<size_t>(st.st_size) + 1, '\0');
    size_t used = 0;
    for (;;) {
        // A read into no space returns 0 and would pass for the end of the file, so a full buffer
        // grows first, from 4 to 9 for example, up to one byte over the limit.
        if (used == content.size()) {
            if (content.size() > kMaxLogoBytes) return Err(kLogoTooLarge);
            content.resize(std::min(content.size() * 2 + 1, kMaxLogoBytes + 1));
        }
        const ssize_t r = ::read(fd, content.data() + used, content.size() - used);
        if (r < 0) {
            if (errno == EINTR) continue;
            return Err("Failed to read file: " + util::os_error_text(errno));
        }
        if (r == 0) break;
        used += static_cast<size_t>(r);
    }
    if (used > kMaxLogoBytes) return Err(kLogoTooLarge);
    content.resize(used);
    return content;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Each byte goes through uint8_t because a signed char from 0x80 up would sign-extend and
        // overwrite the neighbouring bits.
        const uint32_t n = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) |
                           uint32_t(uint8_t(bytes[i + 2]));
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    const size_t rest = bytes.size() - i;
    // One byte left gives two characters and "==", two give three and "=": "M" becomes "TQ==" and
    // "Ma" becomes "TWE=".
    if (rest > 0) {
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

const char* mime_type_for(const std::string& file_name) {
    const auto ext = data_folder::extension_of(file_name);
    if (!ext) return "application/octet-stream";
    if (*ext == "png") return "image/png";
    if (*ext == "jpg" || *ext == "jpeg") return "image/jpeg";
    if (*ext == "svg") return "image/svg+xml";
    if (*ext == "gif") return "image/gif";
    if (*ext == "webp") return "image/webp";
    return "application/octet-stream";
}

Result<std::string> get_logo_base64(const app::AppHandle& app, const std::string& relative_path) {
    LEDGRIN_TRY(const fs::path data_folder, app::find_data_folder(app));
    LEDGRIN_TRY(const fs::path path, app::resolve_attachment(data_folder, relative_path));
    LEDGRIN_TRY(const std::string content, read_logo_file(path));
    return std::string("data:") + mime_type_for(path.filename().string()) + ";base64," + base64_encode(content);
}

}  // namespace commands::data_folder
