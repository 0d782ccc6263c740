// Shared fixtures for the native tests: temp folders, an application handle
// whose per-user folders live in them, and a synchronous way to call the
// dispatcher.
#pragma once

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "app/app_handle.h"
#include "shell/dispatcher.h"
#include "types/json.h"
#include "util/result.h"

namespace testing_support {

// A unique folder under the system temp folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// An application handle whose config and log folders lie in a temp folder.
struct TestApp {
    TestApp();
    TempDir root;
    app::AppHandle app;
    std::filesystem::path config_dir() const { return *app.config_dir(); }
    std::filesystem::path log_dir() const { return *app.log_dir(); }
    std::string log_text() const;
};

// Sets TZ for the lifetime of the object, so local-calendar rules can be
// tested against a fixed clock.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> old_;
};

// Calls the dispatcher and waits for the answer (also for async commands),
// the answer's JSON text read back as a value.
// An unknown name answers with the dispatcher's not-found text.
ledgrin::Result<types::OJson> call(const shell::Dispatcher& d, const std::string& name,
                                   const types::Json& payload = types::Json::object());

// shell::setup_app, its telemetry then left without a state: the flush
// threads it starts live on in the test process (they sleep 5 s and 300 s
// first) and would otherwise read the environment later tests set.
void set_up_app(const app::AppHandle& app);

// Writes a text file, creating its folder.
void write_text(const std::filesystem::path& path, const std::string& text);
std::string read_text(const std::filesystem::path& path);

}  // namespace testing_support
