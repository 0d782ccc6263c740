/*
 * Keeps font files on disk under the data folder and answers questions about them from one fixed
 * table. ensure_cached walks the files of a font, skips those whose first bytes already look like
 * a font, and has download fetch and check the rest before store_font writes them. load_cached
 * downloads nothing, so it depends on an earlier ensure_cached for the same folder and id. Both
 * get their file names from cache_path, which ties a file's position in the table to its name on
 * disk.
 */
#include "pdf/font_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "util/files.h"
#include "util/http.h"

namespace pdf::font_cache {

namespace fs = std::filesystem;
using ledgrin::Err;
using ledgrin::Ok;

namespace {

struct FontEntry {
    const char* id;
    const char* family;
    // The position in this list decides the cached name. Reordering the files of a font would
    // leave old cache files standing for the wrong entries, and the signature check can't tell
    // them apart.
    std::vector<const char*> files;  // repository paths, percent-encoded as they go into the URL
};

const std::vector<FontEntry>& font_table() {
    // Built on first use and kept until the program ends, so the pointers that find_font returns
    // into it stay valid.
    static const std::vector<FontEntry> table = {
        {"roboto", "Roboto", {"ofl/roboto/Roboto%5Bwdth,wght%5D.ttf"}},
        {"newsreader", "Newsreader", {"ofl/newsreader/Newsreader%5Bopsz,wght%5D.ttf"}},
        {"recursive", "Recursive", {"ofl/recursive/Recursive%5BCASL,CRSV,MONO,slnt,wght%5D.ttf"}},
        {"ibm-plex-sans", "IBM Plex Sans", {"ofl/ibmplexsans/IBMPlexSans%5Bwdth,wght%5D.ttf"}},
        {"ibm-plex-serif",
         "IBM Plex Serif",
         {"ofl/ibmplexserif/IBMPlexSerif-Regular.ttf", "ofl/ibmplexserif/IBMPlexSerif-Bold.ttf"}},
        {"source-sans-3", "Source Sans 3", {"ofl/sourcesans3/SourceSans3%5Bwght%5D.ttf"}},
        {"source-serif-4", "Source Serif 4", {"ofl/sourceserif4/SourceSerif4%5Bopsz,wght%5D.ttf"}},
    };
    return table;
}

const FontEntry* find_font(std::string_view id) {
    for (const auto& f : font_table())
        if (id == f.id) return &f;
    return nullptr;
}

std::string decimal(std::size_t v) {
    // 24 bytes hold the 20 digits of the largest 64-bit value. to_chars writes no closing zero, so
    // the end comes from res.ptr.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

bool has_font_signature(std::string_view bytes) {
    if (bytes.size() < 4) return false;
    const std::string_view head = bytes.substr(0, 4);
    // The first signature contains zero bytes and needs its length given; without it the view
    // would end at the first byte and be empty.
    return head == std::string_view("\x00\x01\x00\x00", 4) || head == "OTTO" || head == "true" || head == "ttcf";
}

// At most the first four bytes of a file; an error text when it can't be read.
ledgrin::Result<std::string> read_signature(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Err(util::os_error_text(errno));
    std::array<char, 4> buf{};
    std::size_t got = 0;
    // A read may return fewer bytes than asked for, so it is repeated until four are in or the
    // file ends. A shorter file gives a shorter string, which has_font_signature rejects.
    while (got < buf.size()) {
        const ssize_t n = ::read(fd, buf.data() + got, buf.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, because close may overwrite errno.
            const int e = errno;
            ::close(fd);
            return Err(util::os_error_text(e));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return std::string(buf.data(), got);
}

// A file that is missing or can't be read counts as not cached and so is fetched. Only the start
// is looked at; that the rest is complete follows from the rename in store_font.
bool is_cached_font(const fs::path& path) {
    auto head = read_signature(path);
    return head.ok() && has_font_signature(*head);
}

// The client's errors begin with the address they concern; the message
// names the address once.
std::string without_url(const std::string& error, const std::string& url) {
    const std::string prefix = url + ": ";
    if (error.compare(0, prefix.size(), prefix) == 0) return error.substr(prefix.size());
    return error;
}

// A temporary file of its own next to the final name, renamed over it only
// once the whole font is on disk; a failure removes the temporary file.
ledgrin::Status store_font(const fs::path& final_path, const std::string& bytes) {
    // In the same folder as the target, so the rename stays within one file system and replaces an
    // old file in one step.
    std::string tmp = final_path.string() + ".part.XXXXXX";
    // Writes the real name over the X's in tmp, which the later unlink and rename rely on. The
    // file starts out readable by its owner alone, hence the wider mode set before the rename.
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return Err("Failed to write cached font: " + util::os_error_text(errno));
    // Takes the error number as an argument, so errno is read before unlink can change it.
    auto fail = [&](const char* what, int err) {
        ::unlink(tmp.c_str());
        return Err(what + util::os_error_text(err));
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            return fail("Failed to write cached font: ", e);
        }
        done += static_cast<std::size_t>(n);
    }
    (void)::fchmod(fd, 0644);
    // Forces the data to disk before the final name points to it, and brings out write errors that
    // the system had held back.
    if (::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        return fail("Failed to write cached font: ", e);
    }
    if (::close(fd) != 0) return fail("Failed to write cached font: ", errno);
    if (::rename(tmp.c_str(), final_path.c_str()) != 0) return fail("Failed to finalise cached font: ", errno);
    return Ok();
}

// Nothing touches the disk until the reply has passed every check: sent and answered, status below
// 400, within the size limit, read without error, and starting like a font. An error page sent
// with status 200 fails the last one.
ledgrin::Status download(const std::string& base, const char* file, const fs::path& target,
                         const std::function<bool()>& given_up) {
    const std::string url = base + kRepositoryPath + file;
    util::http::Request req;
    req.url = url;
    req.timeout = std::chrono::seconds(60);
    req.connect_timeout = std::chrono::seconds(10);
    req.redirects = util::http::Redirects::HttpsSameHost;
    req.body_limit = kMaxFontBytes;
    req.given_up = given_up;
    auto r = util::http::default_client().send(req);
    const std::string failed = "Failed to download font from " + url + ": ";
    if (!r.ok()) return Err(failed + without_url(r.error(), url));
    if (r->status >= 400) return Err(failed + without_url(util::http::status_error(*r), url));
    if (r->body_over_limit) return Err("Font at " + url + " exceeds the " + decimal(kMaxFontBytes) + " byte limit.");
    if (r->body_error) return Err("Failed to read font response: " + *r->body_error);
    if (!has_font_signature(r->body))
        return Err("Download from " + url + " is not a font file (" + decimal(r->body.size()) + " bytes).");
    return store_font(target, r->body);
}

}  // namespace

std::optional<std::string> typst_family_for(std::string_view font_id) {
    const FontEntry* f = find_font(font_id);
    if (!f) return std::nullopt;
    return std::string(f->family);
}

// Position 1 of "ibm-plex-serif" becomes ibm-plex-serif-1.ttf. The id goes into the path as given;
// ensure_cached and load_cached look it up in the table before they call this.
fs::path cache_path(const fs::path& data_dir, std::string_view font_id, std::size_t position) {
    std::string name(font_id);
    if (position > 0) name += "-" + decimal(position);
    return data_dir / "fonts" / "invoice" / (name + ".ttf");
}

ledgrin::Status ensure_cached(const fs::path& data_dir, std::string_view font_id,
                              const std::function<bool()>& given_up) {
    const FontEntry* font = find_font(font_id);
    if (!font) return Err("Unknown font id: " + std::string(font_id));
    std::error_code ec;
    // Only the cache's own folders are made: a data folder made again where
    // the user's was moved away would stand in the way of moving it back.
    if (!fs::is_directory(data_dir, ec)) return Err(*util::data_folder_write_failure(ENOENT, data_dir));
    fs::create_directories(data_dir / "fonts" / "invoice", ec);
    if (ec) return Err("Could not create font cache dir: " + util::os_error_text(ec.value()));
    // Looked up at the first missing file and then reused, so a full cache never consults the
    // setting.
    std::optional<std::string> base;
    for (std::size_t i = 0; i < font->files.size(); ++i) {
        const fs::path target = cache_path(data_dir, font_id, i);
        // Files stored before a later one failed are skipped here, so a repeated call fetches just
        // what is still missing.
        if (is_cached_font(target)) continue;
        if (!base) {
            auto setting = util::http::base_url_setting("LEDGRIN_FONT_URL", kDefaultRepository);
            if (!setting.ok()) return Err("Failed to download font: " + setting.error());
            base = *setting;
        }
        LEDGRIN_CHECK(download(*base, font->files[i], target, given_up));
    }
    return Ok();
}

ledgrin::Result<std::vector<std::string>> load_cached(const fs::path& data_dir, std::string_view font_id) {
    const FontEntry* font = find_font(font_id);
    if (!font) return Err("Unknown font id: " + std::string(font_id));
    std::vector<std::string> files;
    for (std::size_t i = 0; i < font->files.size(); ++i) {
        const fs::path path = cache_path(data_dir, font_id, i);
        // Only whether the file opens and reads matters here; the bytes themselves are not
        // compared with a signature again.
        auto readable = read_signature(path);
        if (!readable.ok())
            return Err("Font not cached? Run ensure_invoice_font_cached first. Read error: " + readable.error());
        files.push_back(path.string());
    }
    return files;
}

}  // namespace pdf::font_cache
