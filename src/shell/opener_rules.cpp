/*
 * Decides whether a URL or a file path may be handed on for opening, answering a refusal text that
 * quotes the input when it may not. URLs are judged by their text alone, while paths are resolved
 * against the file system first and then compared with the resolved home folder.
 */
#include "shell/opener_rules.h"

#include <array>
#include <cstdlib>
#include <string>
#include <system_error>

namespace shell {

namespace fs = std::filesystem;

ledgrin::Status check_open_url(std::string_view url) {
    static constexpr std::array<std::string_view, 4> allowed{"mailto:", "tel:", "http://", "https://"};
    bool scheme_ok = false;
    for (auto prefix : allowed) scheme_ok = scheme_ok || url.substr(0, prefix.size()) == prefix;
    bool clean = true;
    // Read as unsigned so that UTF-8 bytes from 0x80 up pass; as negative chars they would fall
    // below 0x20 and be refused.
    for (unsigned char c : url) clean = clean && c >= 0x20 && c != 0x7f;
    if (scheme_ok && clean) return ledgrin::Ok();
    return ledgrin::Err("Not allowed to open url " + std::string(url));
}

ledgrin::Result<fs::path> check_open_path(std::string_view path, const fs::path& home) {
    const std::string refusal = "Not allowed to open path " + std::string(path);
    const fs::path requested(path);
    if (path.empty() || !requested.is_absolute() || path.find('\0') != std::string_view::npos)
        return ledgrin::Err(refusal);
    std::error_code ec;
    // Links and ".." are resolved before the comparison, so a link inside home that leads
    // elsewhere is judged by its target. The last parts of the path need not exist.
    const fs::path real = fs::weakly_canonical(requested, ec);
    if (ec) return ledgrin::Err(refusal);
    const fs::path real_home = fs::weakly_canonical(home, ec);
    if (ec || real_home.empty()) return ledgrin::Err(refusal);
    // Component by component, so "/home/anna2" is not inside "/home/anna".
    auto r = real.begin();
    for (auto h = real_home.begin(); h != real_home.end(); ++h, ++r) {
        if (h->empty()) continue;  // a trailing separator of the home folder
        if (r == real.end() || *r != *h) return ledgrin::Err(refusal);
    }
    if (r == real.end()) return ledgrin::Err(refusal);  // the home folder itself is not "under" it
    return real;
}

// An unset, empty or relative HOME gives no folder.
std::optional<fs::path> home_folder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return fs::path(home);
    return std::nullopt;
}

}  // namespace shell
