/*
 * Keeps a log file in a folder chosen by the caller. init_logger makes the folder and renames a
 * large file; log then creates the file when needed, but not the folder, so an entry is dropped if
 * the folder is missing.
 */
#include "logger/logger.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "util/clock.h"
#include "util/files.h"

namespace logger {

using ledgrin::Err;
using ledgrin::Ok;

namespace fs = std::filesystem;

ledgrin::Status init_logger(const LogDir& dir) {
    if (!dir) return Err("Failed to determine the log folder");
    std::error_code ec;
    fs::create_directories(*dir, ec);
    if (ec) return Err(util::os_error_text(ec.value()));
    const fs::path file = *dir / "ledgrin.log";
    const auto size = fs::file_size(file, ec);
    // A missing file sets ec and yields a huge size, so ec is tested first. Exactly 5,000,000
    // bytes still stays in place.
    if (!ec && size > 5'000'000) {
        const fs::path rotated = *dir / ("ledgrin." + util::format_local(util::now(), "%Y%m%d_%H%M%S") + ".log");
        fs::rename(file, rotated, ec);
        if (ec) return Err(util::os_error_text(ec.value()));
    }
    return Ok();
}

void log(const LogDir& dir, std::string_view level, std::string_view message) {
    if (!dir) return;
    const fs::path file = *dir / "ledgrin.log";
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;
    std::string line = "[" + util::format_local(util::now(), "%Y-%m-%d %H:%M:%S") + "] [";
    line += level;
    line += "] ";
    line += message;
    line += '\n';
    // One write per entry, so concurrent lines don't interleave mid-line.
    const char* p = line.data();
    size_t left = line.size();
    // A short write continues with the rest; an error drops what is left, since logging must not
    // disturb the caller.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::close(fd);
}

}  // namespace logger
