#include <gtest/gtest.h>

#include <future>
#include <set>
#include <thread>

#include "database/database.h"
#include "logger/logger.h"
#include "shell/telemetry_link.h"
#include "support/loopback_http.h"
#include "support/test_support.h"
#include "telemetry/flush.h"

namespace fs = std::filesystem;
using testing_support::LoopbackHttpServer;
using testing_support::ScopedEnv;
using testing_support::ScriptedResponse;
using types::Json;
using namespace std::chrono_literals;

namespace {

const util::TimePoint kT0 = *util::parse_utc("2025-03-07T09:05:03Z");
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

struct TelemetryFlushTest : ::testing::Test {
    testing_support::TestApp t;
    util::ScopedFixedClock clock{kT0};
    LoopbackHttpServer server;
    ScopedEnv site{"LEDGRIN_SITE_URL", server.base_url()};
    ScopedEnv key{"LEDGRIN_TELEMETRY_KEY", std::string(kKey)};
    std::shared_ptr<telemetry::TelemetryState> state = [this] {
        (void)logger::init_logger(t.app.log_dir());
        auto s = telemetry::TelemetryState::init(t.app.config_dir(), app::kAppVersion);
        // Fixed identities, so a whole batch can be compared as text.
        s->locked([](telemetry::Inner& in) {
            in.install_id = "inst";
            in.session_id = "sess";
            in.timezone = "Europe/Amsterdam";
            in.arch = "x86_64";
        });
        t.app.set_telemetry(s);
        return s;
    }();

    void flush(bool final) { telemetry::flush(*state, t.app.database(), t.app.log_dir(), final); }
    Json last_batch() const { return Json::parse(server.requests().back().body); }
    std::vector<std::string> queued_names() {
        std::vector<std::string> out;
        for (const auto& e : state->snapshot().queue) out.push_back(e.name.value_or(e.type));
        return out;
    }
    static std::vector<std::string> names_in(const Json& batch) {
        std::vector<std::string> out;
        for (const auto& e : batch["events"]) out.push_back(e.value("name", e["type"].get<std::string>()));
        return out;
    }
    void feature(const std::string& name) { telemetry::push_event(*state, "feature", name, std::nullopt); }
    void open_database(const std::string& sql) {
        const fs::path file = t.root / "ledgrin.db";
        {
            auto conn = db::Connection::open(file);
            ASSERT_TRUE(conn.ok());
            ASSERT_TRUE(conn->exec(sql).ok());
        }
        auto db = database::Database::open_file(file);
        ASSERT_TRUE(db.ok()) << db.error();
        t.app.database().replace(std::move(*db));
    }
};

}  // namespace

TEST_F(TelemetryFlushTest, BatchIsPostedAsSortedCompactJsonWithTheKeyHeader) {
    clock.set(kT0 + 1500ms);
    telemetry::push_event(*state, "feature", "export", Json{{"z", 1}, {"a", {{"y", 2}, {"b", nullptr}}}});
    clock.set(kT0 + 61s);
    flush(false);

    ASSERT_EQ(server.requests().size(), 1u);
    const auto req = server.requests()[0];
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.target, "/api/telemetry");
    EXPECT_EQ(req.headers.at("content-type"), "application/json");
    EXPECT_EQ(req.headers.at("x-telemetry-key"), kKey);
    std::set<std::string> names;
    for (const auto& [name, value] : req.headers) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"accept", "content-length", "content-type", "host", "x-telemetry-key"}));
    EXPECT_EQ(req.body,
              R"({"events":[{"occurred_at":"2025-03-07T09:05:03+00:00","type":"app_start"},)"
              R"({"meta":{"a":{"b":null,"y":2},"z":1},"name":"export","occurred_at":"2025-03-07T09:05:04.500+00:00","type":"feature"}],)"
              R"("install":{"arch":"x86_64","id":"inst","os":"linux"},)"
              R"("session":{"app_version":")" + std::string(app::kAppVersion) +
                  R"(","duration_minutes":null,"ended_at":null,"id":"sess","os_version":null,)"
              R"("started_at":"2025-03-07T09:05:03+00:00","timezone":"Europe/Amsterdam"}})");
    EXPECT_NE(t.log_text().find("[INFO] [Telemetry] flush ok (2 events)\n"), std::string::npos) << t.log_text();
    EXPECT_TRUE(state->snapshot().queue.empty());
}

TEST_F(TelemetryFlushTest, FinalFlushClosesTheSessionAndReportsTheLastScreen) {
    struct Case {
        std::chrono::seconds run;
        bool with_screen;
        int minutes;
        Json events;
    };
    const std::vector<Case> cases = {
        {59s, false, 0, Json::array()},
        {61s, true, 1,
         Json::array({{{"duration_seconds", 60}, {"name", "dashboard"},
                       {"occurred_at", "2025-03-07T09:06:04+00:00"}, {"type", "screen_view"}}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run.count());
        clock.set(kT0);
        state->locked([&](telemetry::Inner& in) {
            in.queue.clear();
            in.session_started_at = kT0;
        });
        if (c.with_screen) {
            clock.set(kT0 + 1s);
            telemetry::record_screen_view(*state, "dashboard");
        }
        clock.set(kT0 + c.run);
        flush(true);
        const Json batch = last_batch();
        EXPECT_EQ(batch["events"], c.events);
        EXPECT_EQ(batch["session"]["duration_minutes"], c.minutes);
        EXPECT_EQ(batch["session"]["ended_at"], util::rfc3339_utc(kT0 + c.run));
        EXPECT_FALSE(state->snapshot().current_screen);
        EXPECT_NE(t.log_text().find("flush ok (" + std::to_string(c.events.size()) + " events, closing)"),
                  std::string::npos);
    }
}

TEST_F(TelemetryFlushTest, NothingIsSentForAnEmptyRegularFlushOrWhileOptedOut) {
    struct Case {
        const char* label;
        bool opted_out;
        bool final;
    };
    for (const Case& c : {Case{"empty queue", false, false}, Case{"opted out", true, false},
                          Case{"opted out, closing", true, true}}) {
        SCOPED_TRACE(c.label);
        if (c.opted_out)
            state->locked([](telemetry::Inner& in) { in.opt_out = true; });
        else
            state->locked([](telemetry::Inner& in) { in.queue.clear(); });
        state->locked([](telemetry::Inner& in) { in.current_screen = "dashboard", in.screen_started_at = kT0; });
        flush(c.final);
        EXPECT_TRUE(server.requests().empty());
        EXPECT_TRUE(state->snapshot().queue.empty());
    }
    EXPECT_EQ(t.log_text().find("[Telemetry]"), std::string::npos);
}

TEST_F(TelemetryFlushTest, FailedSendKeepsTheEventsAheadOfNewerOnesForTheNextFlush) {
    feature("a");
    // Queued while the request runs: this also shows the lock is not held.
    server.set_handler([this](const testing_support::RecordedRequest&) {
        feature("during");
        return ScriptedResponse{500, {}, "oops"};
    });
    flush(false);
    EXPECT_NE(t.log_text().find("[ERROR] [Telemetry] flush failed: " + server.base_url() +
                                "/api/telemetry: status code 500\n"),
              std::string::npos)
        << t.log_text();
    EXPECT_EQ(queued_names(), (std::vector<std::string>{"app_start", "a", "during"}));

    server.respond({});
    feature("later");
    flush(false);
    EXPECT_EQ(names_in(last_batch()), (std::vector<std::string>{"app_start", "a", "during", "later"}));
    EXPECT_TRUE(state->snapshot().queue.empty());
}

TEST_F(TelemetryFlushTest, RedirectsElsewhereAndUnreachableEndpointsAreFailuresThatKeepTheEvents) {
    LoopbackHttpServer elsewhere;
    std::string closed;  // a port nothing listens on any more
    {
        LoopbackHttpServer gone;
        closed = gone.base_url();
    }
    const std::string endpoint = server.base_url() + "/api/telemetry";
    const std::string same_host_plain = server.base_url() + "/v2/telemetry";
    const std::string other_host_tls = "https://localhost:1/api/telemetry";
    struct Case {
        const char* label;
        std::string site;
        ScriptedResponse response;
        std::string log;
    };
    const std::vector<Case> cases = {
        {"302 to another server", server.base_url(), {302, {{"Location", elsewhere.base_url() + "/t"}}, ""},
         endpoint + ": redirect to " + elsewhere.base_url() + "/t refused\n"},
        {"307 to plain http on the same host", server.base_url(), {307, {{"Location", same_host_plain}}, ""},
         endpoint + ": redirect to " + same_host_plain + " refused\n"},
        {"308 to https on another host", server.base_url(), {308, {{"Location", other_host_tls}}, ""},
         endpoint + ": redirect to " + other_host_tls + " refused\n"},
        {"nothing listening", closed, {}, closed + "/api/telemetry: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedEnv site_for_case{"LEDGRIN_SITE_URL", c.site};
        server.respond(c.response);
        flush(false);
        EXPECT_NE(t.log_text().find("[ERROR] [Telemetry] flush failed: " + c.log), std::string::npos) << t.log_text();
        EXPECT_EQ(queued_names(), std::vector<std::string>{"app_start"});
    }
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(TelemetryFlushTest, EventsOfAFailedSendAreDroppedWhenTheUserOptedOutMeanwhile) {
    server.set_handler([this](const testing_support::RecordedRequest&) {
        telemetry::set_opt_out(*state, true);
        return ScriptedResponse{503, {}, ""};
    });
    flush(false);
    telemetry::set_opt_out(*state, false);
    EXPECT_TRUE(state->snapshot().queue.empty());
}

TEST_F(TelemetryFlushTest, UsageCountsAreSentOnlyWhenTheDatabaseIsFreeAtOnce) {
    flush(false);
    EXPECT_FALSE(last_batch().contains("usage")) << "no database open";

    open_database("CREATE TABLE invoices(id TEXT); CREATE TABLE offertes(id TEXT);"
                  "INSERT INTO invoices VALUES ('a'), ('b'); INSERT INTO offertes VALUES ('c');");
    feature("x");
    flush(false);
    EXPECT_EQ(last_batch()["usage"], (Json{{"invoice_count", 2}, {"offerte_count", 1}}));

    std::promise<void> held, release;
    std::thread holder([&] {
        (void)t.app.database().with_db([&](db::Connection&) {
            held.set_value();
            release.get_future().wait();
            return ledgrin::Ok();
        });
    });
    held.get_future().wait();
    feature("y");
    flush(false);
    release.set_value();
    holder.join();
    EXPECT_FALSE(last_batch().contains("usage")) << "database busy";
}

TEST_F(TelemetryFlushTest, FailedCountQueriesCountZero) {
    open_database("CREATE TABLE unrelated(id TEXT);");
    flush(false);
    EXPECT_EQ(last_batch()["usage"], (Json{{"invoice_count", 0}, {"offerte_count", 0}}));
}

TEST_F(TelemetryFlushTest, FlushThreadsFlushTheRegisteredStateAfterTheirDelay) {
    shell::spawn_initial_flush(t.app, 0ms);
    ASSERT_TRUE(server.wait_for_requests(1));
    EXPECT_EQ(names_in(last_batch()), std::vector<std::string>{"app_start"});

    shell::spawn_periodic_flush(t.app, 20ms);
    feature("one");
    ASSERT_TRUE(server.wait_for_requests(2));
    feature("two");
    ASSERT_TRUE(server.wait_for_requests(3));
    t.app.set_telemetry(nullptr);
    EXPECT_EQ(names_in(Json::parse(server.requests()[2].body)), std::vector<std::string>{"two"});
}
