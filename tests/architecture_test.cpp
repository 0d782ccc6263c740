// The rules of ARCHITECTURE.md that the compiler can't see: the layers of
// src/ only point down, the toolkit stays in the window layer, and the
// version of project() is the one the UI and the package files carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/version.h"
#include "support/test_support.h"
#include "types/json.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = LEDGRIN_SOURCE_DIR;

// Bottom first: a file may include its own layer and those before it.
// logger sits below telemetry, which logs; the document library (pdf) below
// the commands that export and mail documents.
constexpr std::array<const char*, 11> kLayers = {"util", "types",    "database", "logger",   "telemetry", "app",
                                                 "pdf",  "commands", "shell",    "platform", "main"};

// A lower number is a lower layer: "util" gives 0, "app" 5 and "main" 10. An unlisted name gives
// -1, which is below all of them and would pass a check for upward includes, so a caller has to
// test for -1 separately.
int rank(const std::string& layer) {
    const auto at = std::find(kLayers.begin(), kLayers.end(), layer);
    return at == kLayers.end() ? -1 : static_cast<int>(at - kLayers.begin());
}

// Walks the whole tree anew on each call. extension() gives the last suffix alone, so a template
// such as x.h.in is taken in through ".in".
std::vector<fs::path> sources() {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(kSource / "src")) {
        const auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".in")) out.push_back(e.path());
    }
    return out;
}

// The first folder below src/, so src/app/version.h gives "app". A file lying directly in src/
// gives its own file name, which rank() doesn't know.
std::string layer_of(const fs::path& file) { return fs::relative(file, kSource / "src").begin()->string(); }

}  // namespace

TEST(Architecture, EveryFolderOfSrcIsALayer) {
    for (const auto& file : sources()) EXPECT_NE(rank(layer_of(file)), -1) << file;
}

TEST(Architecture, LayersIncludeOnlyTheirOwnOrLowerLayers) {
    // Matches quoted includes with a folder in front and captures the part before the first slash:
    // "types/json.h" gives types. System includes in angle brackets pass by.
    const std::regex include(R"re(^\s*#\s*include\s*"([a-z_]+)/[^"]*")re");
    for (const auto& file : sources()) {
        const std::string from = layer_of(file);
        std::istringstream lines(testing_support::read_text(file));
        std::string line;
        for (int n = 1; std::getline(lines, line); ++n) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string to = m[1];
            EXPECT_NE(rank(to), -1) << file.string() << ":" << n << " includes an unknown layer: " << line;
            // Equal ranks pass, so files of one layer may include each other. From app (5) to
            // types (1) is fine; from types to app fails, as 5 is not at most 1.
            EXPECT_LE(rank(to), rank(from)) << file.string() << ":" << n << " includes upwards: " << line;
        }
    }
}

TEST(Architecture, OnlyTheWindowLayerSeesTheToolkit) {
    // The name must be followed by a slash or a dot, so both <gtk/gtk.h> and <glib.h> match.
    const std::regex toolkit(R"re(^\s*#\s*include\s*<(gtk|gdk|glib|gio|webkit2|jsc)[/.])re");
    for (const auto& file : sources()) {
        const std::string layer = layer_of(file);
        if (layer == "platform" || layer == "main") continue;
        std::istringstream lines(testing_support::read_text(file));
        std::string line;
        for (int n = 1; std::getline(lines, line); ++n)
            EXPECT_FALSE(std::regex_search(line, toolkit)) << file.string() << ":" << n << ": " << line;
    }
}

TEST(Architecture, TheUiAndThePackagesCarryTheProjectVersion) {
    const std::string app_info = testing_support::read_text(kSource / "ui/src/lib/appInfo.ts");
    std::smatch m;
    // Stops the test on a miss, because the next line reads the captured group.
    ASSERT_TRUE(std::regex_search(app_info, m, std::regex(R"re(APP_VERSION = '([^']*)')re")));
    EXPECT_EQ(m[1].str(), app::kAppVersion) << "ui/src/lib/appInfo.ts";

    for (const char* package : {"ui", "typst-worker"}) {
        // A missing version field falls back to an empty text and shows up as a mismatch.
        const auto manifest = types::Json::parse(testing_support::read_text(kSource / package / "package.json"));
        EXPECT_EQ(manifest.value("version", ""), app::kAppVersion) << package << "/package.json";
        const auto lock = types::Json::parse(testing_support::read_text(kSource / package / "package-lock.json"));
        EXPECT_EQ(lock.value("version", ""), app::kAppVersion) << package << "/package-lock.json";
        // A lock file states the version twice, at the top and in the entry of the root package,
        // so updating one alone fails here.
        EXPECT_EQ(lock["packages"][""].value("version", ""), app::kAppVersion) << package << "/package-lock.json";
    }
}
