/*
 * Gives native tests a throwaway folder tree, an app handle whose folders lie inside it, and a
 * blocking call into the dispatcher. TestApp creates its TempDir first and derives the config, log
 * and webview folders from it, so one removal cleans up everything. The text helpers read and
 * write whole files.
 */
#include "support/test_support.h"

#include <unistd.h>

#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>

#include "shell/setup.h"

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp replaces the six X's in place, so it needs a writable string, which afterwards holds
    // the real path.
    std::string tmpl = (fs::temp_directory_path() / "ledgrin-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    // With an error code remove_all doesn't throw on a file system error, which in a destructor
    // would end the process.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void set_up_app(const app::AppHandle& app) {
    shell::setup_app(app);
    // Has to come after setup_app, which would otherwise put the telemetry state back.
    app.set_telemetry(nullptr);
}

namespace {
app::Folders folders_in(const fs::path& root) {
    app::Folders f;
    f.config = root / "config" / app::kAppIdentifier;
    f.log = root / "state" / app::kAppIdentifier / "logs";
    f.webview = root / "data" / app::kAppIdentifier / "webview";
    return f;
}
}  // namespace

TestApp::TestApp() : app(folders_in(root.path())) {}

std::string TestApp::log_text() const {
    // A log that doesn't exist yet reads as an empty string.
    std::ifstream in(log_dir() / "ledgrin.log");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

ledgrin::Result<types::OJson> call(const shell::Dispatcher& d, const std::string& name, const types::Json& payload) {
    // Shared with the callback, so the promise outlives set_value even if this function wakes and
    // returns before that call has finished on another thread.
    auto promise = std::make_shared<std::promise<ledgrin::Result<types::JsonText>>>();
    auto fut = promise->get_future();
    d.dispatch_or_reject(name, payload,
                         [promise](ledgrin::Result<types::JsonText> r) { promise->set_value(std::move(r)); });
    // Blocks without a timeout, so a command that never answers hangs the test.
    auto answer = fut.get();
    if (!answer.ok()) return std::move(answer).take_error();
    // The text the page receives, read back: a test sees exactly what was sent.
    return types::OJson::parse(answer->text);
}

void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace testing_support
