#include "pdf/compile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "pdf/system_error.h"

namespace pdf {

ledgrin::Status write_pdf_file(const std::string& bytes, const std::string& path) {
    const std::string failed = "Failed to write PDF: ";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return ledgrin::Err(failed + system_error_text(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            close(fd);
            return ledgrin::Err(failed + system_error_text(e));
        }
        done += static_cast<size_t>(n);
    }
    if (close(fd) != 0) return ledgrin::Err(failed + system_error_text(errno));
    return ledgrin::Ok();
}

ledgrin::Status compile_and_write_pdf(TypstEngine& engine, const TypstJob& job, const std::string& path) {
    LEDGRIN_TRY(const std::string pdf, engine.compile(job));
    return write_pdf_file(pdf, path);
}

}  // namespace pdf
