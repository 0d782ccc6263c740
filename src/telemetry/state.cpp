/*
 * Builds the state that flushes send from and applies the changes made to it while the program
 * runs. init works on a plain Inner that no other thread can see yet, so it needs no lock; from
 * then on changes go through locked. The functions that queue events test opt_out under the same
 * lock that set_opt_out holds while it clears the queue, so no event can slip in behind the
 * clearing.
 */
#include "telemetry/state.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "telemetry/text.h"
#include "util/files.h"
#include "util/uuid.h"

namespace telemetry {

namespace fs = std::filesystem;
using types::Json;

namespace {

fs::path config_folder(const std::optional<fs::path>& config_dir) { return config_dir.value_or(fs::path(".")); }

bool is_zone_name(std::string_view name) {
    // The name may be joined to the zoneinfo folder: a leading '/' would replace that folder in
    // the path, and ".." could climb out of it.
    if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '_' ||
              c == '+' || c == '-'))
            return false;
    return true;
}

// "/usr/share/zoneinfo/posix/Europe/Amsterdam" -> "Europe/Amsterdam".
std::optional<std::string> zone_from_path(const std::string& path) {
    // The last match counts, and 9 is the length of "zoneinfo/". A relative link such as
    // "../usr/share/zoneinfo/Europe/Paris" therefore works as well and gives "Europe/Paris".
    const size_t at = path.rfind("zoneinfo/");
    if (at == std::string::npos) return std::nullopt;
    std::string name = path.substr(at + 9);
    for (const char* variant : {"posix/", "right/"})
        if (name.rfind(variant, 0) == 0) name.erase(0, std::char_traits<char>::length(variant));
    if (!is_zone_name(name)) return std::nullopt;
    return name;
}

// The IANA name of the zone this process uses: TZ when it names one, else
// the target of /etc/localtime, else /etc/timezone.
std::optional<std::string> system_timezone() {
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        // POSIX allows a colon before the name, as in ":Europe/Amsterdam".
        std::string name = tz[0] == ':' ? tz + 1 : tz;
        if (!name.empty() && name.front() == '/') return zone_from_path(name);
        std::error_code ec;
        // A rule such as "CET-1CEST" passes the character test but has no file there. It then
        // yields no name, and the system files aren't asked, since they could name a zone this
        // process doesn't use.
        if (is_zone_name(name) && fs::is_regular_file(fs::path("/usr/share/zoneinfo") / name, ec)) return name;
        return std::nullopt;
    }
    std::error_code ec;
    const fs::path target = fs::read_symlink("/etc/localtime", ec);
    // When /etc/localtime is a plain file, reading it as a link fails and the search goes on to
    // /etc/timezone.
    if (!ec)
        if (auto name = zone_from_path(target.string())) return name;
    std::ifstream in("/etc/timezone");
    std::string line;
    if (std::getline(in, line)) {
        const std::string name(trim_whitespace(line));
        if (is_zone_name(name)) return name;
    }
    return std::nullopt;
}

std::string machine_arch() {
    utsname u{};
    if (uname(&u) == 0 && u.machine[0]) return u.machine;
    return "unknown";
}

}  // namespace

void Inner::enqueue(QueuedEvent event) {
    queue.push_back(std::move(event));
    while (queue.size() > kQueueLimit) queue.pop_front();
}

int64_t whole_seconds_between(util::TimePoint from, util::TimePoint to) {
    const int64_t s = std::chrono::duration_cast<std::chrono::seconds>(to - from).count();
    return s < 0 ? 0 : s;
}

fs::path TelemetryState::crash_log_path(const std::optional<fs::path>& config_dir) {
    return config_folder(config_dir) / "telemetry_crash.log";
}

std::optional<TelemetryConfig> read_config(const fs::path& path) {
    auto text = util::read_file(path);
    if (!text.ok() || !is_valid_utf8(*text)) return std::nullopt;
    auto parsed = parse_json_strict(*text);
    if (!parsed.ok() || !parsed->is_object()) return std::nullopt;
    const Json& j = *parsed;
    const auto id = j.find("install_id");
    if (id == j.end() || !id->is_string()) return std::nullopt;
    TelemetryConfig config{id->get<std::string>(), false};
    if (const auto opt = j.find("opt_out"); opt != j.end()) {
        if (!opt->is_boolean()) return std::nullopt;
        config.opt_out = opt->get<bool>();
    }
    return config;
}

void write_json(const fs::path& path, const TelemetryConfig& config) {
    types::OJson j = types::OJson::object();
    j["install_id"] = config.install_id;
    j["opt_out"] = config.opt_out;
    (void)util::write_file_atomic(path, types::dump(j));
}

std::shared_ptr<TelemetryState> TelemetryState::init(const std::optional<fs::path>& config_dir,
                                                     std::string app_version) {
    const fs::path folder = config_folder(config_dir);
    std::error_code ec;
    fs::create_directories(folder, ec);

    Inner in;
    in.config_path = folder / "telemetry.json";
    auto config = read_config(in.config_path);
    // A file that is missing, unreadable or malformed ends up here and is replaced by a new
    // identity. If the write fails, that identity lasts for this run only.
    if (!config) {
        config = TelemetryConfig{util::new_uuid_v4(), false};
        write_json(in.config_path, *config);
    }
    in.install_id = config->install_id;
    // Must be set before the crash and start events below, which are queued only without an
    // opt-out.
    in.opt_out = config->opt_out;
    in.timezone = system_timezone();
    in.app_version = std::move(app_version);
    in.session_started_at = util::now();
    const std::string started = util::rfc3339_utc(in.session_started_at);

    const fs::path crash_log = crash_log_path(config_dir);
    if (auto report = util::read_file(crash_log); report.ok() && is_valid_utf8(*report)) {
        const std::string_view text = trim_whitespace(*report);
        if (!text.empty() && !in.opt_out)
            in.enqueue({"crash", first_chars(text, kCrashNameChars), std::nullopt, std::nullopt, started});
        // Removed even when nothing was queued, so a crash is not reported twice, nor later on if
        // the user opts in again. A log that isn't valid UTF-8 doesn't get this far and stays.
        fs::remove(crash_log, ec);
    }
    if (!in.opt_out) in.enqueue({"app_start", std::nullopt, std::nullopt, std::nullopt, started});

    in.session_id = util::new_uuid_v4();
    in.os = "linux";
    in.arch = machine_arch();
    return std::make_shared<TelemetryState>(std::move(in));
}

void push_event(TelemetryState& state, const std::string& type, std::optional<std::string> name,
                std::optional<types::Json> meta) {
    state.locked([&](Inner& in) {
        if (in.opt_out) return;
        in.enqueue({type, std::move(name), std::move(meta), std::nullopt, util::rfc3339_utc_now()});
    });
}

void record_screen_view(TelemetryState& state, const std::string& screen) {
    state.locked([&](Inner& in) {
        if (in.opt_out) return;
        const util::TimePoint now = util::now();
        // Showing the same screen again keeps its start time, so the stay counts as one view.
        if (in.current_screen && *in.current_screen == screen) return;
        // The first screen of a run has nothing to leave. If "home" is left after 42.7 s, its view
        // is queued with 42 seconds.
        if (in.current_screen && in.screen_started_at)
            in.enqueue({"screen_view", *in.current_screen, std::nullopt,
                        whole_seconds_between(*in.screen_started_at, now), util::rfc3339_utc(now)});
        in.current_screen = screen;
        in.screen_started_at = now;
    });
}

void set_opt_out(TelemetryState& state, bool opt_out) {
    const auto [path, config] = state.locked([&](Inner& in) {
        in.opt_out = opt_out;
        if (opt_out) in.queue.clear();
        // The file is written whole, so the install_id is copied out together with the choice;
        // leaving it out would lose the identity.
        return std::make_pair(in.config_path, TelemetryConfig{in.install_id, opt_out});
    });
    write_json(path, config);
}

}  // namespace telemetry
