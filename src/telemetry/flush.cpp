/*
 * Turns the queued events into one JSON document and POSTs it. A flush takes the queue and copies
 * of the install and session data in one locked step, adds the usage counts if it can get them,
 * then sends. When the send fails, the events go back ahead of newer ones and leave with a later
 * flush. Unless the user has opted out, a closing flush goes out even without events, because it
 * carries the end of the session.
 */
#include "telemetry/flush.h"

#include "telemetry/settings.h"
#include "util/http.h"

namespace telemetry {

using types::Json;

namespace {

// What a flush takes out of the state under the lock.
struct Batch {
    std::deque<QueuedEvent> events;
    Json install;
    Json session;
};

Json event_json(const QueuedEvent& e) {
    Json j = Json::object();
    // An absent field leaves its key out, whereas a meta that holds JSON null is sent as null.
    if (e.duration_seconds) j["duration_seconds"] = *e.duration_seconds;
    if (e.meta) j["meta"] = *e.meta;
    if (e.name) j["name"] = *e.name;
    j["occurred_at"] = e.occurred_at;
    j["type"] = e.type;
    return j;
}

std::optional<Batch> take_batch(TelemetryState& state, bool final) {
    return state.locked([&](Inner& in) -> std::optional<Batch> {
        // This comes before the closing case, so after an opt-out the end of the session isn't
        // sent either.
        if (in.opt_out) {
            in.queue.clear();
            return std::nullopt;
        }
        const util::TimePoint now = util::now();
        if (final) {
            // No later screen change will queue the screen still open, so its view is ended here.
            // The exchange empties both fields, which keeps a second closing flush from counting
            // it again.
            auto screen = std::exchange(in.current_screen, std::nullopt);
            auto since = std::exchange(in.screen_started_at, std::nullopt);
            if (screen && since)
                in.enqueue({"screen_view", std::move(*screen), std::nullopt, whole_seconds_between(*since, now),
                            util::rfc3339_utc(now)});
        } else if (in.queue.empty()) {
            return std::nullopt;
        }
        Batch b;
        b.install = {{"arch", in.arch}, {"id", in.install_id}, {"os", in.os}};
        // Until the closing flush, duration_minutes and ended_at are null. The division drops the
        // rest: a session of 179 s is sent as 2 minutes.
        b.session = {
            {"app_version", in.app_version},
            {"duration_minutes", final ? Json(whole_seconds_between(in.session_started_at, now) / 60) : Json()},
            {"ended_at", final ? Json(util::rfc3339_utc(now)) : Json()},
            {"id", in.session_id},
            {"os_version", nullptr},
            {"started_at", util::rfc3339_utc(in.session_started_at)},
            {"timezone", in.timezone ? Json(*in.timezone) : Json()},
        };
        // The queue is emptied in the same locked step that reads it, so two flushes at once can't
        // send the same event.
        b.events = std::exchange(in.queue, {});
        return b;
    });
}

// The counts, only when the database is free at once.
std::optional<Json> usage_counts(database::DatabaseState& database) {
    std::optional<Json> usage;
    database.try_with_db([&](db::Connection& conn) {
        auto count = [&](const char* sql) {
            auto n = db::query_int(conn, sql);
            // A failed query counts as 0, while a busy database leaves out the usage key
            // altogether.
            return n.ok() ? *n : int64_t{0};
        };
        usage = Json{{"invoice_count", count("SELECT COUNT(*) FROM invoices")},
                     {"offerte_count", count("SELECT COUNT(*) FROM offertes")}};
    });
    return usage;
}

// Sends the body; answers the failure text, or nothing on success.
std::optional<std::string> send_batch(const std::string& body, bool final) {
    auto site = site_url();
    if (!site.ok()) return site.error();
    util::http::Request req;
    req.method = "POST";
    req.url = *site + "/api/telemetry";
    req.headers = {"Content-Type: application/json", "X-Telemetry-Key: " + telemetry_key()};
    req.body = body;
    req.timeout = final ? kFinalFlushTimeout : kFlushTimeout;
    // The key may follow a redirect only to the same host, encrypted.
    req.redirects = util::http::Redirects::HttpsSameHost;
    auto r = util::http::default_client().send(req);
    if (!r.ok()) return r.error();
    if (r->status >= 400) return util::http::status_error(*r);
    return std::nullopt;
}

void put_back(TelemetryState& state, std::deque<QueuedEvent> events) {
    state.locked([&](Inner& in) {
        // Switched off meanwhile: these events must not be sent later.
        if (in.opt_out) return;
        // Newer events go behind the returned ones, which keeps the order of time. Passing them
        // all through enqueue applies the limit again: 900 returned and 200 new make 1100, so the
        // 100 oldest are dropped.
        for (auto& e : in.queue) events.push_back(std::move(e));
        in.queue.clear();
        for (auto& e : events) in.enqueue(std::move(e));
    });
}

void flush_once(TelemetryState& state, database::DatabaseState& database, const logger::LogDir& log_dir,
                bool final) {
    auto batch = take_batch(state, final);
    if (!batch) return;
    Json doc = {{"events", Json::array()},
                {"install", std::move(batch->install)},
                {"session", std::move(batch->session)}};
    // The events are copied into the document, not moved, because put_back needs them whole after
    // a failed send.
    for (const auto& e : batch->events) doc["events"].push_back(event_json(e));
    if (auto usage = usage_counts(database)) doc["usage"] = std::move(*usage);
    // With `replace`, bytes that aren't valid UTF-8 become U+FFFD; the default handler would
    // throw, and the events already taken from the queue would be lost.
    const std::string body = doc.dump(-1, ' ', false, Json::error_handler_t::replace);

    if (auto failure = send_batch(body, final)) {
        logger::log(log_dir, "ERROR", "[Telemetry] flush failed: " + *failure);
        put_back(state, std::move(batch->events));
        return;
    }
    logger::log(log_dir, "INFO",
                "[Telemetry] flush ok (" + std::to_string(batch->events.size()) + " events" +
                    (final ? ", closing" : "") + ")");
}

}  // namespace

void flush(TelemetryState& state, database::DatabaseState& database, const logger::LogDir& log_dir, bool final) {
    try {
        flush_once(state, database, log_dir, final);
    } catch (...) {
        // Out of memory while building the batch: it is dropped, as the
        // caller (a background thread) has no one to tell.
    }
}

}  // namespace telemetry
