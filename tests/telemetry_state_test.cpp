#include <gtest/gtest.h>
#include <unistd.h>

#include "shell/command_table.h"
#include "support/loopback_http.h"
#include "support/test_support.h"
#include "telemetry/state.h"

namespace fs = std::filesystem;
using testing_support::call;
using testing_support::read_text;
using testing_support::write_text;
using types::Json;
using namespace std::chrono_literals;

namespace {

const util::TimePoint kT0 = *util::parse_utc("2025-03-07T09:05:03Z");
constexpr const char* kT0Text = "2025-03-07T09:05:03+00:00";

util::TimePoint at(std::chrono::milliseconds since_t0) { return kT0 + since_t0; }

// One line per event, enough to compare queues in one assertion.
std::vector<std::string> describe(const std::deque<telemetry::QueuedEvent>& queue) {
    std::vector<std::string> out;
    for (const auto& e : queue) {
        std::string s = e.type;
        if (e.name) s += " name=" + *e.name;
        if (e.meta) s += " meta=" + e.meta->dump();
        if (e.duration_seconds) s += " seconds=" + std::to_string(*e.duration_seconds);
        out.push_back(s + " @" + e.occurred_at);
    }
    return out;
}

bool is_uuid_v4(const std::string& s) {
    if (s.size() != 36 || s[14] != '4') return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (s[i] == '-')) return false;
        if (!dash && !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
        if (std::isupper(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

struct TelemetryStateTest : ::testing::Test {
    testing_support::TestApp t;
    util::ScopedFixedClock clock{kT0};
    fs::path settings() const { return t.config_dir() / "telemetry.json"; }
    fs::path crash_log() const { return t.config_dir() / "telemetry_crash.log"; }
};

}  // namespace

TEST_F(TelemetryStateTest, UnusableSettingsFileIsReplacedByANewInstallIdWithTelemetryOn) {
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"missing", std::nullopt},
        {"not JSON", "{\"install_id\":"},
        {"without install_id", "{\"opt_out\":true}"},
        {"repeated key", "{\"install_id\":\"a\",\"install_id\":\"b\"}"},
        {"not UTF-8", "{\"install_id\":\"\xff\"}"},
        {"not an object", "[\"a\",true]"},
        {"text after the object", "{\"install_id\":\"a\"} x"},
        {"opt_out not a boolean", "{\"install_id\":\"a\",\"opt_out\":\"yes\"}"},
    };
    for (const auto& [label, content] : cases) {
        SCOPED_TRACE(label);
        testing_support::TestApp app;
        const fs::path file = app.config_dir() / "telemetry.json";
        if (content) write_text(file, *content);

        const auto in = telemetry::TelemetryState::init(app.app.config_dir(), app::kAppVersion)->snapshot();
        EXPECT_TRUE(is_uuid_v4(in.install_id)) << in.install_id;
        EXPECT_FALSE(in.opt_out);
        EXPECT_EQ(read_text(file), "{\"install_id\":\"" + in.install_id + "\",\"opt_out\":false}");
        EXPECT_EQ(describe(in.queue), std::vector<std::string>{std::string("app_start @") + kT0Text});
    }
}

TEST_F(TelemetryStateTest, UsableSettingsFileIsReadAndNotRewritten) {
    struct Case {
        std::string content;
        bool opt_out;
    };
    for (const Case& c : {Case{"{\"install_id\":\"abc\"}", false},
                          Case{" {\"opt_out\":true,\"install_id\":\"abc\",\"theme\":1}\n", true}}) {
        SCOPED_TRACE(c.content);
        testing_support::TestApp app;
        const fs::path file = app.config_dir() / "telemetry.json";
        write_text(file, c.content);
        const auto in = telemetry::TelemetryState::init(app.app.config_dir(), app::kAppVersion)->snapshot();
        EXPECT_EQ(in.install_id, "abc");
        EXPECT_EQ(in.opt_out, c.opt_out);
        EXPECT_EQ(read_text(file), c.content);
        EXPECT_EQ(in.queue.size(), c.opt_out ? 0u : 1u);
    }
}

TEST_F(TelemetryStateTest, NewStateStartsASessionOfThisRun) {
    const auto in = telemetry::TelemetryState::init(t.app.config_dir(), app::kAppVersion)->snapshot();
    EXPECT_TRUE(is_uuid_v4(in.session_id));
    EXPECT_NE(in.session_id, in.install_id);
    EXPECT_EQ(in.session_started_at, kT0);
    EXPECT_EQ(in.app_version, app::kAppVersion);
    EXPECT_EQ(in.os, "linux");
    EXPECT_FALSE(in.arch.empty());
    EXPECT_EQ(in.config_path, settings());
    EXPECT_FALSE(in.current_screen);
    EXPECT_NE(telemetry::TelemetryState::init(t.app.config_dir(), app::kAppVersion)->snapshot().session_id, in.session_id);
}

TEST_F(TelemetryStateTest, TimeZoneIsTheIanaNameTheProcessUsesOrAbsent) {
    if (!fs::exists("/usr/share/zoneinfo/Europe/Amsterdam")) GTEST_SKIP() << "no time-zone data installed";
    for (const auto& [tz, name] : std::vector<std::pair<std::string, std::optional<std::string>>>{
             {"Europe/Amsterdam", "Europe/Amsterdam"},
             {":Europe/Amsterdam", "Europe/Amsterdam"},
             {"/usr/share/zoneinfo/Europe/Amsterdam", "Europe/Amsterdam"},
             {"CET-1CEST", std::nullopt},
             {"Europe/Nowhere", std::nullopt},
         }) {
        testing_support::ScopedEnv env{"TZ", tz};
        EXPECT_EQ(telemetry::TelemetryState::init(t.app.config_dir(), app::kAppVersion)->snapshot().timezone, name) << tz;
    }
}

TEST_F(TelemetryStateTest, CrashLogOfThePreviousRunIsQueuedOnceAndRemoved) {
    write_text(crash_log(), "\n  panicked at src/a.cpp:3:5:\nboom \n");
    auto first = telemetry::TelemetryState::init(t.app.config_dir(), app::kAppVersion)->snapshot();
    EXPECT_EQ(describe(first.queue),
              (std::vector<std::string>{std::string("crash name=panicked at src/a.cpp:3:5:\nboom @") + kT0Text,
                                        std::string("app_start @") + kT0Text}));
    EXPECT_FALSE(fs::exists(crash_log()));
    EXPECT_EQ(telemetry::TelemetryState::init(t.app.config_dir(), app::kAppVersion)->snapshot().queue.size(), 1u);
}

TEST_F(TelemetryStateTest, CrashLogIsShortenedSkippedOrLeftAsItsContentAndChoiceDemand) {
    std::string long_text;
    for (int i = 0; i < 300; ++i) long_text += "\xC3\xA9";  // é, two bytes each
    struct Case {
        const char* label;
        std::string content;
        bool opted_out;
        std::optional<std::string> crash_name;
        bool file_stays;
    };
    const std::vector<Case> cases = {
        {"white space only", " \n\t ", false, std::nullopt, false},
        {"300 characters", long_text, false, long_text.substr(0, 400), false},
        {"opted out", "boom", true, std::nullopt, false},
        {"not UTF-8", "boom \xff", false, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testing_support::TestApp app;
        if (c.opted_out) write_text(app.config_dir() / "telemetry.json", R"({"install_id":"x","opt_out":true})");
        write_text(app.config_dir() / "telemetry_crash.log", c.content);
        const auto in = telemetry::TelemetryState::init(app.app.config_dir(), app::kAppVersion)->snapshot();
        std::optional<std::string> crash;
        for (const auto& e : in.queue)
            if (e.type == "crash") crash = e.name;
        EXPECT_EQ(crash, c.crash_name);
        EXPECT_EQ(fs::exists(app.config_dir() / "telemetry_crash.log"), c.file_stays);
    }
}

TEST_F(TelemetryStateTest, WithoutAConfigurationFolderBothFilesLieInTheWorkingDirectory) {
    testing_support::TempDir cwd;
    const fs::path before = fs::current_path();
    fs::current_path(cwd.path());
    const app::AppHandle no_folders{app::Folders{}};
    write_text(cwd / "telemetry_crash.log", "boom");
    const auto in = telemetry::TelemetryState::init(no_folders.config_dir(), app::kAppVersion)->snapshot();
    EXPECT_EQ(telemetry::TelemetryState::crash_log_path(no_folders.config_dir()), fs::path(".") / "telemetry_crash.log");
    EXPECT_EQ(read_text(cwd / "telemetry.json"), "{\"install_id\":\"" + in.install_id + "\",\"opt_out\":false}");
    EXPECT_FALSE(fs::exists(cwd / "telemetry_crash.log"));
    EXPECT_EQ(in.queue.front().type, "crash");
    fs::current_path(before);
}

struct TelemetryCommandsTest : TelemetryStateTest {
    std::shared_ptr<telemetry::TelemetryState> state = [this] {
        auto s = telemetry::TelemetryState::init(t.app.config_dir(), app::kAppVersion);
        s->locked([](telemetry::Inner& in) { in.queue.clear(); });
        t.app.set_telemetry(s);
        return s;
    }();
    shell::Dispatcher d{t.app, shell::command_table()};

    void run(const std::string& name, const Json& payload) {
        auto r = call(d, name, payload);
        ASSERT_TRUE(r.ok()) << name << ": " << r.error();
        EXPECT_EQ(types::dump(*r), "null") << name;
    }
    std::vector<std::string> queue() { return describe(state->snapshot().queue); }
};

TEST_F(TelemetryCommandsTest, RecordingCommandsQueueTheirEvents) {
    const std::string long_message(1000, 'm');
    struct Case {
        const char* command;
        Json payload;
        std::string event;
    };
    const std::vector<Case> cases = {
        {"telemetry_record_feature", {{"name", "export_pdf"}}, "feature name=export_pdf"},
        {"telemetry_record_feature", {{"name", "x"}, {"meta", nullptr}}, "feature name=x"},
        {"telemetry_record_feature",
         {{"name", "x"}, {"meta", {{"b", 1}, {"a", {true, "é"}}}}},
         "feature name=x meta={\"a\":[true,\"é\"],\"b\":1}"},
        {"telemetry_record_update_check", {{"meta", nullptr}}, "update_check meta=null"},
        {"telemetry_record_update_check", {{"meta", {{"available", false}}}}, "update_check meta={\"available\":false}"},
        {"telemetry_record_crash", {{"message", long_message}}, "crash name=" + long_message.substr(0, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload.dump());
        state->locked([](telemetry::Inner& in) { in.queue.clear(); });
        run(c.command, c.payload);
        EXPECT_EQ(queue(), std::vector<std::string>{c.event + " @" + kT0Text});
    }
}

TEST_F(TelemetryCommandsTest, FaultyArgumentsAreRefusedWithoutQueueing) {
    const std::vector<std::tuple<const char*, Json, std::string>> cases = {
        {"telemetry_record_update_check", Json::object(),
         "invalid args `meta` for command `telemetry_record_update_check`: command telemetry_record_update_check "
         "missing required key meta"},
        {"telemetry_record_feature", {{"meta", 1}},
         "invalid args `name` for command `telemetry_record_feature`: command telemetry_record_feature missing "
         "required key name"},
        {"telemetry_set_opt_out", {{"optOut", "yes"}},
         "invalid args `optOut` for command `telemetry_set_opt_out`: invalid type: string \"yes\", expected a boolean"},
    };
    for (const auto& [name, payload, error] : cases) {
        auto r = call(d, name, payload);
        ASSERT_FALSE(r.ok()) << name;
        EXPECT_EQ(r.error(), error);
    }
    EXPECT_TRUE(queue().empty());
    EXPECT_FALSE(state->snapshot().opt_out);
}

TEST_F(TelemetryCommandsTest, ScreenViewIsQueuedWhenTheScreenChangesWithItsWholeSeconds) {
    run("telemetry_record_screen_view", {{"screen", "dashboard"}});
    clock.set(at(7s));
    run("telemetry_record_screen_view", {{"screen", "dashboard"}});
    clock.set(at(12'900ms));
    run("telemetry_record_screen_view", {{"screen", "invoices"}});
    clock.set(at(2s));  // the clock set back
    run("telemetry_record_screen_view", {{"screen", "settings"}});
    EXPECT_EQ(queue(), (std::vector<std::string>{"screen_view name=dashboard seconds=12 @2025-03-07T09:05:15.900+00:00",
                                                 "screen_view name=invoices seconds=0 @2025-03-07T09:05:05+00:00"}));
    EXPECT_EQ(state->snapshot().current_screen, "settings");
}

TEST_F(TelemetryCommandsTest, OptingOutDiscardsTheQueueIgnoresEventsAndIsStored) {
    run("telemetry_record_screen_view", {{"screen", "dashboard"}});
    run("telemetry_record_feature", {{"name", "a"}});
    run("telemetry_set_opt_out", {{"optOut", true}});
    const std::string id = state->snapshot().install_id;
    EXPECT_EQ(read_text(settings()), "{\"install_id\":\"" + id + "\",\"opt_out\":true}");
    EXPECT_EQ(types::dump(*call(d, "telemetry_get_opt_out")), "true");

    run("telemetry_record_feature", {{"name", "b"}});
    run("telemetry_record_crash", {{"message", "c"}});
    run("telemetry_record_update_check", {{"meta", nullptr}});
    run("telemetry_record_screen_view", {{"screen", "invoices"}});
    EXPECT_TRUE(queue().empty());

    run("telemetry_set_opt_out", {{"optOut", false}});
    EXPECT_EQ(read_text(settings()), "{\"install_id\":\"" + id + "\",\"opt_out\":false}");
    EXPECT_EQ(types::dump(*call(d, "telemetry_get_opt_out")), "false");
    EXPECT_TRUE(queue().empty());
    // The screen noted before switching off is reported, off time included.
    clock.set(at(100s));
    run("telemetry_record_screen_view", {{"screen", "invoices"}});
    EXPECT_EQ(queue(), std::vector<std::string>{"screen_view name=dashboard seconds=100 @2025-03-07T09:06:43+00:00"});
}

TEST_F(TelemetryCommandsTest, QueueKeepsTheNewestThousandEvents) {
    for (int i = 0; i < 1005; ++i) telemetry::push_event(*state, "feature", std::to_string(i), std::nullopt);
    const auto q = state->snapshot().queue;
    ASSERT_EQ(q.size(), telemetry::kQueueLimit);
    EXPECT_EQ(q.front().name, "5");
    EXPECT_EQ(q.back().name, "1004");
}
