/*
 * Runs the quote commands through the dispatcher and checks both their answers and the rows they
 * leave in the database. OfferteTest seeds companies, businesses and a contact, and fixes the time
 * zone and the clock; ok() and error() send a command, while rows(), scalar() and events() read
 * the tables behind it. create() makes a quote by command, and add_offerte() writes one straight
 * into a chosen state. ConversionTest adds accepted quotes for the invoice tests. Several tests
 * install SQL triggers that abort or interfere halfway, to prove that a command's writes stand or
 * fall together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "shell/command_table.h"
#include "support/test_db.h"
#include "support/test_support.h"
#include "types/json.h"
#include "util/clock.h"

namespace {

using testing_support::call;
using testing_support::kCompanyId;
using testing_support::Rows;
using types::Json;
using types::OJson;

using testing_support::ScopedTimeZone;

// The Amsterdam rule written out, so no time-zone database is needed.
constexpr const char* kAmsterdam = "CET-1CEST,M3.5.0,M10.5.0/3";

// A text that doesn't parse fails the test but still yields a default time point, so the empty
// optional is never dereferenced.
util::TimePoint utc(const char* text) {
    auto t = util::parse_utc(text);
    EXPECT_TRUE(t.has_value()) << text;
    return t.value_or(util::TimePoint{});
}

// A JSON null becomes the word "null", so nullable fields compare as plain strings. The key must
// exist and hold a string or null.
std::string text(const OJson& j, const char* key) { return j.at(key).is_null() ? "null" : j.at(key).get<std::string>(); }

// The total is sent as 0 on purpose: the command has to compute it from quantity and unit price,
// and a 0 read back would show that it didn't.
Json line(const std::string& description, double quantity = 1, int64_t unit_price = 10000, double vat_rate = 21) {
    return {{"description", description}, {"quantity", quantity}, {"unit_price", unit_price},
            {"vat_rate", vat_rate},       {"total", 0}};
}

// A quote header as the editor sends it for a new quote.
Json input() {
    // No id, number, status or totals are sent; the command fills those in. contact-1 belongs to
    // biz-1, so tests that move the quote to another existing business also set contact_id to
    // null.
    return {{"company_id", kCompanyId},     {"business_id", "biz-1"},     {"contact_id", "contact-1"},
            {"offerte_date", "2025-06-01"}, {"valid_until", "2025-07-01"}, {"subject", "Verbouwing"},
            {"intro_text", "Beste Anna,"},  {"outro_text", nullptr},       {"notes", "Let op"}};
}

// Fixture for the quote commands. The member order matters: the database helper and the dispatcher
// are built from t, so t must come first and is destroyed last. Each test gets a new fixture
// object, so clock changes and triggers are set up per test.
struct OfferteTest : ::testing::Test {
    testing_support::TestApp t;
    testing_support::TestDb db{t};
    shell::Dispatcher d{t.app, shell::command_table()};
    // In this POSIX rule CET-1 means one hour ahead of UTC. Summer time, two hours ahead, runs
    // from the last Sunday of March to the last Sunday of October, which is why 22:30Z in June is
    // already the next local day, while in December that takes 23:00Z.
    ScopedTimeZone tz{kAmsterdam};
    // 12:00 local time on Sunday 15 June 2025.
    util::ScopedFixedClock clock{utc("2025-06-15T10:00:00Z")};

    void SetUp() override {
        // The payment terms differ on purpose: biz-1 has 14 days, biz-2 has none and so falls back
        // on its company's default. biz-3 belongs to the second company, for tests of per-company
        // numbering. The kCompanyId row isn't inserted here, so it must be there already.
        db.exec(std::string("INSERT INTO companies (id, name, legal_form, address, country) VALUES "
                            "('company-2', 'Tweede', 'bv', 'Straat 2', 'NL');"
                            "INSERT INTO businesses (id, company_id, name, payment_term) VALUES "
                            "('biz-1', '") + kCompanyId + "', 'Klant Een', 14), ('biz-2', '" + kCompanyId +
                "', 'Klant Twee', NULL), ('biz-3', 'company-2', 'Klant Drie', NULL);"
                "INSERT INTO business_contacts (id, business_id, first_name, last_name) VALUES "
                "('contact-1', 'biz-1', 'Anna', 'Jansen');");
    }

    // Sends a command that must succeed. A failure is recorded with the payload and the error
    // text, and a default OJson is returned so that the result is not dereferenced without a
    // value.
    OJson ok(const std::string& name, const Json& payload = Json::object()) {
        auto r = call(d, name, payload);
        EXPECT_TRUE(r.ok()) << name << " " << payload.dump() << ": " << (r.ok() ? "" : r.error());
        return r.ok() ? *r : OJson();
    }

    // The counterpart of ok() for commands that must be refused. An unexpected success returns an
    // empty string, so the comparison with the expected message fails as well.
    std::string error(const std::string& name, const Json& payload = Json::object()) {
        auto r = call(d, name, payload);
        EXPECT_FALSE(r.ok()) << name << " " << payload.dump() << " answered " << (r.ok() ? types::dump(*r) : "");
        return r.ok() ? std::string() : r.error();
    }

    Rows rows(const std::string& sql) { return db.query(sql); }
    // Gives the first column of the first row. The marker "<no row>" keeps a query without a
    // result apart from one that found an empty text.
    std::string scalar(const std::string& sql) {
        auto r = rows(sql);
        return r.empty() || r[0].empty() ? "<no row>" : r[0][0];
    }

    // Goes through the real command, so the quote takes a number from the counter and gets
    // computed totals, unlike one from add_offerte().
    OJson create(const Json& offerte = input(), const Json& lines = Json::array({line("Werk")})) {
        return ok("create_offerte_with_lines", {{"request", {{"offerte", offerte}, {"lines", lines}}}});
    }

    // Stores a quote row directly, in a state the commands reach only over
    // days. Answers its id.
    std::string add_offerte(const std::string& id, const std::string& status, const std::string& valid_until,
                          const std::string& extra_columns = "", const std::string& extra_values = "") {
        // The number is built from the id, such as OFF-q, so these rows stay out of the yearly
        // series and don't touch its counter. Both timestamps lie two weeks before the test clock,
        // which makes a changed updated_at visible. No lines or events are written. Text in
        // extra_columns and extra_values must start with a comma, because it is pasted behind the
        // last column and value.
        db.exec("INSERT INTO offertes (id, company_id, business_id, offerte_number, offerte_date, valid_until, status, "
                "subtotal, vat_total, total, created_at, updated_at" + extra_columns + ") VALUES ('" + id + "', '" +
                kCompanyId + "', 'biz-1', 'OFF-' || '" + id + "', '2025-06-01', '" + valid_until + "', '" + status +
                "', 10000, 2100, 12100, '2025-06-01T08:00:00+00:00', '2025-06-01T08:00:00+00:00'" + extra_values +
                ")");
        return id;
    }

    Rows events(const std::string& id) {
        // The inserts leave id to the database, so ordering by it gives the events in the order
        // they were written, and back() is the newest.
        return rows("SELECT event_type, old_value, new_value, event_at FROM offerte_events WHERE offerte_id = '" + id +
                    "' ORDER BY id");
    }
};

// ---- creation and numbering ------------------------------------------------

TEST_F(OfferteTest, CreateStoresTheHeaderAsSentWithNumberComputedTotalsAndLinesInOrder) {
    // The amounts land on halves to pin the rounding: 2.5 x 1 becomes 3, and 1.5 x -999 = -1498.5
    // becomes -1499, away from zero on both sides. Rounding halves to even would give 2 and -1498.
    const OJson created = create(input(), Json::array({line("Eerste", 2.5, 1, 21), line("Tweede", 1.5, -999, 21),
                                                       line("Derde", 1, 50, 9), line("Vierde", 1, 250, 21),
                                                       line("Vijfde", 1, 250, 21)}));
    // OJson keeps its keys in insertion order, so walking the record checks the order in which the
    // fields are written, not just their presence.
    std::vector<std::string> keys;
    for (auto it = created.begin(); it != created.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "company_id", "business_id", "contact_id", "offerte_number",
                                              "offerte_date", "valid_until", "status", "effective_status", "subject",
                                              "intro_text", "outro_text", "subtotal", "vat_total", "total",
                                              "invoice_id", "notes", "archived_at", "created_at", "updated_at"}));
    const std::string id = text(created, "id");
    // 36 characters is the length of a UUID written with hyphens.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(text(created, "offerte_number"), "OFF-2025-001");
    EXPECT_EQ(text(created, "status"), "concept");
    EXPECT_EQ(text(created, "effective_status"), "concept");
    EXPECT_EQ(text(created, "subject"), "Verbouwing");
    EXPECT_EQ(text(created, "outro_text"), "null");
    EXPECT_EQ(text(created, "invoice_id"), "null");
    // Timestamps are stored in UTC with an explicit offset, although the local time at this moment
    // is 12:00.
    EXPECT_EQ(text(created, "created_at"), "2025-06-15T10:00:00+00:00");
    EXPECT_EQ(text(created, "updated_at"), "2025-06-15T10:00:00+00:00");
    // 3 - 1499 + 50 + 250 + 250; VAT per line: 1 + (-315) + 5 (4.5 away from zero) + 53 + 53.
    EXPECT_EQ(created.at("subtotal").get<int64_t>(), -946);
    // This tells VAT per line from VAT per rate: the 21% lines add up to -996, whose VAT is -209,
    // and with 5 for the 9% line that would make -204 instead of -203.
    EXPECT_EQ(created.at("vat_total").get<int64_t>(), -203);
    EXPECT_EQ(created.at("total").get<int64_t>(), -1149);
    // The answer of the create command must equal a fresh read, so a caller can use it without
    // asking again.
    EXPECT_EQ(ok("get_offerte", {{"offerteId", id}}), created);

    const OJson lines = ok("get_offerte_lines", {{"offerteId", id}});
    ASSERT_EQ(lines.size(), 5u);
    const std::vector<std::string> descriptions = {"Eerste", "Tweede", "Derde", "Vierde", "Vijfde"};
    const std::vector<int64_t> totals = {3, -1499, 50, 250, 250};
    // Walking by index also proves the order: the lines come back as they were sent, although they
    // were all stored at the same clock time.
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(text(lines[i], "description"), descriptions[i]);
        EXPECT_EQ(lines[i].at("total").get<int64_t>(), totals[i]) << "the sent total 0 is replaced";
        EXPECT_EQ(text(lines[i], "offerte_id"), id);
        EXPECT_EQ(text(lines[i], "id").size(), 36u);
    }
}

TEST_F(OfferteTest, CreateRefusesNoLinesAndDatesThatAreNotRealDates) {
    EXPECT_EQ(error("create_offerte_with_lines", {{"request", {{"offerte", input()}, {"lines", Json::array()}}}}),
              "Minimaal één offerteregel is verplicht.");
    struct Case {
        const char* key;
        const char* value;
        const char* expected;
    };
    // The first date has the right form but names a day that doesn't exist; the second is a real
    // day in the wrong form. The message quotes the value as it was sent.
    for (const Case& c : {Case{"offerte_date", "2025-02-30", "Offertedatum is geen geldige datum (verwacht "
                                                             "JJJJ-MM-DD): \"2025-02-30\"."},
                          Case{"valid_until", "1-7-2025", "Geldig tot is geen geldige datum (verwacht JJJJ-MM-DD): "
                                                          "\"1-7-2025\"."}}) {
        Json offerte = input();
        offerte[c.key] = c.value;
        EXPECT_EQ(error("create_offerte_with_lines",
                        {{"request", {{"offerte", offerte}, {"lines", Json::array({line("Werk")})}}}}),
                  c.expected);
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM offertes"), "0");
    // Not even a counter row may exist: the request is refused without leaving a number taken.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM offerte_sequences"), "0");
}

TEST_F(OfferteTest, FailedCreateLeavesNoOfferteNoLinesAndNoUsedNumber) {
    // The trigger refuses the second line, when the first has already been inserted, so the test
    // sees whether earlier writes are undone. The text given to RAISE comes back as the command's
    // error.
    db.exec("CREATE TRIGGER refuse_line BEFORE INSERT ON offerte_lines WHEN NEW.description = 'weigeren' "
            "BEGIN SELECT RAISE(ABORT, 'regel geweigerd'); END;");
    EXPECT_EQ(error("create_offerte_with_lines",
                    {{"request", {{"offerte", input()}, {"lines", Json::array({line("Een"), line("weigeren")})}}}}),
              "regel geweigerd");
    // Here a foreign key does the refusing, and the database's own message is passed on unchanged.
    Json unknown = input();
    unknown["business_id"] = "nobody";
    EXPECT_EQ(error("create_offerte_with_lines",
                    {{"request", {{"offerte", unknown}, {"lines", Json::array({line("Een")})}}}}),
              "FOREIGN KEY constraint failed");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM offertes"), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM offerte_lines"), "0");
    // Both failures must have given their number back; otherwise this quote would be 002 or 003.
    EXPECT_EQ(text(create(), "offerte_number"), "OFF-2025-001");
}

TEST_F(OfferteTest, NumbersRunPerCompanyAndLocalYear) {
    Json other = input();
    other["company_id"] = "company-2";
    other["business_id"] = "biz-3";
    other["contact_id"] = nullptr;
    struct Case {
        const char* what;
        const char* now;
        Json offerte;
        const char* expected;
    };
    // The cases share one database and run in this order, so each number builds on the ones before
    // it. The third 2025 quote for the first company follows its second, although company-2 took a
    // number in between.
    const std::vector<Case> cases = {
        {"first of the company in the year", "2025-06-15T10:00:00Z", input(), "OFF-2025-001"},
        {"the next one", "2025-06-15T10:00:00Z", input(), "OFF-2025-002"},
        {"another company starts at one", "2025-06-15T10:00:00Z", other, "OFF-2025-001"},
        {"23:30 local on 31 December is still the old year", "2025-12-31T22:30:00Z", input(), "OFF-2025-003"},
        {"00:30 local on 1 January starts the new year", "2025-12-31T23:30:00Z", input(), "OFF-2026-001"},
        {"the year is today's, not the quote date's", "2026-03-01T10:00:00Z", input(), "OFF-2026-002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clock.set(utc(c.now));
        EXPECT_EQ(text(create(c.offerte), "offerte_number"), c.expected);
    }
    // The counters confirm the split: one row per company and year, each holding the last number
    // given out.
    EXPECT_EQ(rows("SELECT company_id, year, last_number FROM offerte_sequences ORDER BY company_id, year"),
              (Rows{{kCompanyId, "2025", "3"}, {kCompanyId, "2026", "2"}, {"company-2", "2025", "1"}}));
}

TEST_F(OfferteTest, NumberingWritesBeyondThreeDigitsNeverReusesAndSkipsNumbersAlreadyTaken) {
    // Starting at 998 puts the next two quotes on either side of the three-digit limit. Three
    // digits is a minimum width, so 1000 is written in full.
    db.exec(std::string("INSERT INTO offerte_sequences (company_id, year, last_number) VALUES ('") + kCompanyId +
            "', 2025, 998)");
    EXPECT_EQ(text(create(), "offerte_number"), "OFF-2025-999");
    const std::string id = text(create(), "id");
    EXPECT_EQ(text(ok("get_offerte", {{"offerteId", id}}), "offerte_number"), "OFF-2025-1000");
    // The highest number is deleted, yet the next quote gets 1001. The number comes from the
    // counter, not from the highest stored quote, so a number that was given out once doesn't
    // return on another quote.
    ok("delete_offerte", {{"offerteId", id}});
    EXPECT_EQ(text(create(), "offerte_number"), "OFF-2025-1001");
    // A counter behind the stored quotes (a restored or hand-edited file)
    // moves past the numbers in use instead of failing every new quote.
    db.exec("INSERT INTO offertes (id, company_id, business_id, offerte_number, offerte_date, valid_until, "
            "created_at, updated_at) VALUES ('old', 'company-2', 'biz-3', 'OFF-2025-001', '2025-01-01', "
            "'2025-02-01', 'x', 'x')");
    // company-2 has no counter row yet, so its first number would be 001. The row inserted above
    // already holds that one, and the new quote moves on to 002.
    Json other = input();
    other["company_id"] = "company-2";
    other["business_id"] = "biz-3";
    other["contact_id"] = nullptr;
    EXPECT_EQ(text(create(other), "offerte_number"), "OFF-2025-002");
}

// ---- reading and the effective status ----------------------------------------

TEST_F(OfferteTest, EffectiveStatusTurnsASentOfferteExpiredAfterItsLastLocalDay) {
    struct Case {
        const char* what;
        const char* status;
        const char* valid_until;
        const char* now;
        const char* expected;
    };
    // A quote is valid through the whole of its last local day. At 21:59:59Z it is 23:59:59 in
    // Amsterdam and the quote still stands; at 22:30Z it is 00:30 on the 16th and it has expired,
    // although a comparison in UTC would keep it open.
    const std::vector<Case> cases = {
        {"sent, last day is today", "verstuurd", "2025-06-15", "2025-06-15T21:59:59Z", "verstuurd"},
        {"sent, last day was yesterday", "verstuurd", "2025-06-14", "2025-06-15T10:00:00Z", "verlopen"},
        {"sent, 00:30 local the next day (UTC still the last day)", "verstuurd", "2025-06-15", "2025-06-15T22:30:00Z",
         "verlopen"},
        {"concept never expires", "concept", "2025-01-01", "2025-06-15T10:00:00Z", "concept"},
        {"accepted never expires", "geaccepteerd", "2025-01-01", "2025-06-15T10:00:00Z", "geaccepteerd"},
        {"rejected never expires", "afgewezen", "2025-01-01", "2025-06-15T10:00:00Z", "afgewezen"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = add_offerte("q" + std::to_string(n++), c.status, c.valid_until);
        clock.set(utc(c.now));
        const OJson one = ok("get_offerte", {{"offerteId", id}});
        EXPECT_EQ(text(one, "effective_status"), c.expected);
        EXPECT_EQ(text(one, "status"), c.status);
        // Quotes from earlier cases stay in the table, so the list grows by one each round. The
        // entry in the list must equal the single read, which keeps the two commands from
        // computing the effective status differently.
        const OJson all = ok("get_offertes");
        ASSERT_EQ(all.size(), static_cast<size_t>(n));
        for (const auto& o : all) {
            if (text(o, "id") == id) {
                EXPECT_EQ(o, one);
            }
        }
    }
    // Expiry is worked out on reading and is never written back by it: the stored status stays
    // "verstuurd".
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM offertes WHERE status = 'verlopen'"), "0");
}

TEST_F(OfferteTest, ReadingAnswersMissingOffertesAsTheDatabaseDoes) {
    // A single read of an unknown id is an error with the database's wording, while its lines are
    // simply an empty list.
    EXPECT_EQ(error("get_offerte", {{"offerteId", "nobody"}}), "Query returned no rows");
    EXPECT_EQ(ok("get_offerte_lines", {{"offerteId", "nobody"}}), OJson::array());
}

// ---- status transitions ------------------------------------------------------

TEST_F(OfferteTest, StatusTransitionTable) {
    // Besides the five known statuses this tries a different capitalisation and an empty text.
    // Neither appears in an allowed list, so matching is exact. "verlopen" can't be requested from
    // any state either, because it is derived from the date.
    const std::vector<std::string> requested = {"concept",   "verstuurd", "geaccepteerd", "afgewezen",
                                                "verlopen",  "Verstuurd", ""};
    struct From {
        const char* effective;
        const char* stored;
        const char* valid_until;
        std::vector<std::string> allowed;
    };
    // Today is 15 June, so a sent quote valid until the 15th is still open and one valid until the
    // 14th has expired. The expired one can still be rejected but no longer accepted. The concept
    // has a date long past to show that this doesn't hold it back.
    const std::vector<From> from = {
        {"concept", "concept", "2025-01-01", {"verstuurd"}},
        {"verstuurd", "verstuurd", "2025-06-15", {"geaccepteerd", "afgewezen"}},
        {"verlopen", "verstuurd", "2025-06-14", {"afgewezen"}},
        {"geaccepteerd", "geaccepteerd", "2025-07-01", {}},
        {"afgewezen", "afgewezen", "2025-07-01", {}},
    };
    int n = 0;
    for (const auto& f : from) {
        for (const auto& to : requested) {
            SCOPED_TRACE(std::string(f.effective) + " -> '" + to + "'");
            // Every pair starts with its own quote, so an allowed transition can't change the
            // starting state of the next one.
            const std::string id = add_offerte("t" + std::to_string(n++), f.stored, f.valid_until);
            const bool allowed = std::find(f.allowed.begin(), f.allowed.end(), to) != f.allowed.end();
            auto r = call(d, "update_offerte_status", {{"offerteId", id}, {"newStatus", to}});
            if (allowed) {
                ASSERT_TRUE(r.ok()) << r.error();
                EXPECT_EQ(*r, OJson(nullptr));
                EXPECT_EQ(scalar("SELECT status || ' ' || updated_at FROM offertes WHERE id = '" + id + "'"),
                          to + " 2025-06-15T10:00:00+00:00");
                // The event records the effective status as the old value. For an expired quote
                // that is "verlopen", although the row itself said "verstuurd".
                EXPECT_EQ(events(id), (Rows{{"status_changed", f.effective, to, "2025-06-15T10:00:00+00:00"}}));
            } else {
                ASSERT_FALSE(r.ok());
                EXPECT_EQ(r.error(), std::string("Statusovergang van '") + f.effective + "' naar '" + to +
                                         "' is niet toegestaan.");
                // A refusal must leave the row untouched, including updated_at, which still shows
                // the time written by add_offerte().
                EXPECT_EQ(scalar("SELECT status || ' ' || updated_at FROM offertes WHERE id = '" + id + "'"),
                          std::string(f.stored) + " 2025-06-01T08:00:00+00:00");
                EXPECT_TRUE(events(id).empty());
            }
        }
    }
    EXPECT_EQ(error("update_offerte_status", {{"offerteId", "nobody"}, {"newStatus", "verstuurd"}}),
              "Offerte niet gevonden.");
}

TEST_F(OfferteTest, StatusChangeAndItsEventAreWrittenTogether) {
    const std::string id = add_offerte("q", "concept", "2025-07-01");
    // The event insert is made to fail. If the status were saved on its own, the quote would read
    // "verstuurd" with no history to show for it.
    db.exec("CREATE TRIGGER refuse_event BEFORE INSERT ON offerte_events "
            "BEGIN SELECT RAISE(ABORT, 'geschiedenis vol'); END;");
    EXPECT_EQ(error("update_offerte_status", {{"offerteId", id}, {"newStatus", "verstuurd"}}), "geschiedenis vol");
    EXPECT_EQ(scalar("SELECT status FROM offertes WHERE id = 'q'"), "concept");
}

// ---- editing -------------------------------------------------------------------

TEST_F(OfferteTest, UpdateReplacesHeaderAndEveryLineOfAConceptAndKeepsWhatIsNotEditable) {
    const OJson created = create(input(), Json::array({line("Oud een"), line("Oud twee")}));
    const std::string id = text(created, "id");
    // The ids are kept from before the edit, to check later that no old line was reused.
    const std::string old_ids = scalar("SELECT group_concat(id) FROM offerte_lines");
    // A day later, so that a new updated_at can be told from a created_at that has to stay.
    clock.set(utc("2025-06-16T09:00:00Z"));
    // The whole record is sent back as it was read, as an editor would do, and then changed. Going
    // through text turns the ordered OJson into the Json that the payload needs.
    Json edited = Json::parse(types::dump(created));
    edited["business_id"] = "biz-2";
    edited["contact_id"] = nullptr;
    edited["valid_until"] = "2025-08-01";
    edited["subject"] = "Nieuw";
    // From here on the changed fields are not editable. The command doesn't refuse them but
    // ignores them, so the read below must show the old number, status, company and archive state.
    edited["offerte_number"] = "OFF-1999-999";
    edited["status"] = "geaccepteerd";
    edited["company_id"] = "company-2";
    edited["total"] = 0;
    edited["archived_at"] = "2025-06-16T00:00:00+00:00";
    ok("update_offerte", {{"request", {{"offerte", edited}, {"lines", Json::array({line("Nieuw", 3, 1000, 9)})}}}});

    const OJson read = ok("get_offerte", {{"offerteId", id}});
    EXPECT_EQ(text(read, "business_id"), "biz-2");
    EXPECT_EQ(text(read, "contact_id"), "null");
    EXPECT_EQ(text(read, "valid_until"), "2025-08-01");
    EXPECT_EQ(text(read, "subject"), "Nieuw");
    EXPECT_EQ(text(read, "offerte_number"), "OFF-2025-001");
    EXPECT_EQ(text(read, "status"), "concept");
    EXPECT_EQ(text(read, "company_id"), kCompanyId);
    EXPECT_EQ(text(read, "archived_at"), "null");
    EXPECT_EQ(text(read, "created_at"), "2025-06-15T10:00:00+00:00");
    EXPECT_EQ(text(read, "updated_at"), "2025-06-16T09:00:00+00:00");
    // Recomputed from the new line: 3 x 1000 = 3000, 9% of that is 270, together 3270. The total
    // of 0 sent along has no effect.
    EXPECT_EQ(read.at("subtotal").get<int64_t>(), 3000);
    EXPECT_EQ(read.at("vat_total").get<int64_t>(), 270);
    EXPECT_EQ(read.at("total").get<int64_t>(), 3270);
    const OJson lines = ok("get_offerte_lines", {{"offerteId", id}});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(text(lines[0], "description"), "Nieuw");
    // Lines are replaced, not updated in place: the new line has an id that none of the old ones
    // had.
    EXPECT_EQ(old_ids.find(text(lines[0], "id")), std::string::npos);
    // Editing a concept writes no history.
    EXPECT_TRUE(events(id).empty());
}

TEST_F(OfferteTest, UpdateRefusalsComeInOrderAndAFailureLeavesTheOfferteAsItWas) {
    const OJson created = create(input(), Json::array({line("Een"), line("Twee")}));
    const Json sent = Json::parse(types::dump(created));
    const Json one_line = Json::array({line("Werk")});
    // Expects a refusal, since it goes through error(); the one edit here that must succeed calls
    // ok() directly.
    auto update = [&](Json offerte, Json lines) {
        return error("update_offerte", {{"request", {{"offerte", offerte}, {"lines", lines}}}});
    };
    Json missing = sent;
    missing["id"] = "nobody";
    // This request is wrong in two ways, an unknown id and no lines. The answer shows that the
    // lines are checked before the quote is looked up.
    EXPECT_EQ(update(missing, Json::array()), "Minimaal één offerteregel is verplicht.");
    EXPECT_EQ(update(missing, one_line), "Offerte niet gevonden.");
    // The second entry is a sent quote whose date has passed. Being expired doesn't make it
    // editable again.
    for (const auto& [stored, valid_until] : std::vector<std::pair<std::string, std::string>>{
             {"verstuurd", "2025-07-01"}, {"verstuurd", "2025-06-01"}, {"geaccepteerd", "2025-07-01"},
             {"afgewezen", "2025-07-01"}}) {
        SCOPED_TRACE(stored + " until " + valid_until);
        Json other = sent;
        other["id"] = add_offerte("q-" + stored + valid_until, stored, valid_until);
        EXPECT_EQ(update(other, one_line), "Alleen concept-offertes kunnen worden bewerkt.");
    }
    Json expired_concept = sent;
    // A concept doesn't expire, so it can still be edited after its valid_until.
    expired_concept["id"] = add_offerte("old-concept", "concept", "2025-01-01");
    ok("update_offerte", {{"request", {{"offerte", expired_concept}, {"lines", one_line}}}});

    Json bad_date = sent;
    bad_date["offerte_date"] = "2025-13-01";
    EXPECT_EQ(update(bad_date, one_line), "Offertedatum is geen geldige datum (verwacht JJJJ-MM-DD): \"2025-13-01\".");
    Json unknown_relation = sent;
    unknown_relation["business_id"] = "nobody";
    EXPECT_EQ(update(unknown_relation, one_line), "FOREIGN KEY constraint failed");
    db.exec("CREATE TRIGGER refuse_line BEFORE INSERT ON offerte_lines WHEN NEW.description = 'weigeren' "
            "BEGIN SELECT RAISE(ABORT, 'regel geweigerd'); END;");
    Json renamed = sent;
    renamed["subject"] = "Gewijzigd";
    // The third line fails when the header change and two new lines are already under way, so only
    // a full rollback can bring back the old subject and the old lines.
    EXPECT_EQ(update(renamed, Json::array({line("A"), line("B"), line("weigeren")})), "regel geweigerd");

    // The comparison covers the whole record, so an updated_at moved by one of the failed edits
    // would show up too.
    EXPECT_EQ(ok("get_offerte", {{"offerteId", text(created, "id")}}), created);
    // Lines written by one command can share a created_at, so rowid breaks the tie and keeps their
    // order.
    EXPECT_EQ(rows("SELECT description FROM offerte_lines WHERE offerte_id = '" + text(created, "id") +
                   "' ORDER BY created_at, rowid"),
              (Rows{{"Een"}, {"Twee"}}));
}

// ---- default texts -------------------------------------------------------------

TEST_F(OfferteTest, DefaultTextsKeepEmptyAndBlanksAndClearWhenMissing) {
    // Without stored texts both keys are still present, with null as value.
    const OJson none = {{"intro_text", nullptr}, {"outro_text", nullptr}};
    EXPECT_EQ(ok("get_offerte_defaults"), none);
    // Blanks are kept as sent; nothing is trimmed or turned into null.
    ok("update_offerte_defaults", {{"introText", "Beste klant,"}, {"outroText", "   "}});
    EXPECT_EQ(ok("get_offerte_defaults"), (OJson{{"intro_text", "Beste klant,"}, {"outro_text", "   "}}));
    // An emptied text stays empty, apart from an absent one (the built-in text).
    ok("update_offerte_defaults", {{"introText", ""}, {"outroText", "Groet"}});
    EXPECT_EQ(ok("get_offerte_defaults"), (OJson{{"intro_text", ""}, {"outro_text", "Groet"}}));
    // DISTINCT leaves a single row although there is more than one company, so the texts are
    // written to all of them.
    EXPECT_EQ(rows("SELECT DISTINCT default_offerte_intro, default_offerte_outro FROM companies"), (Rows{{"", "Groet"}}));
    // The update replaces both texts and doesn't merge: outroText is missing here, and "Groet" is
    // cleared along with the intro.
    ok("update_offerte_defaults", {{"introText", nullptr}});
    EXPECT_EQ(ok("get_offerte_defaults"), none);
    EXPECT_EQ(rows("SELECT DISTINCT default_offerte_intro, default_offerte_outro FROM companies"), (Rows{{"NULL", "NULL"}}));
    // The texts live on the company rows, so without a company there is nothing to read and the
    // command fails instead of answering nulls.
    db.exec("DELETE FROM companies");
    EXPECT_EQ(error("get_offerte_defaults"), "Query returned no rows");
}

// ---- archive and deletion ------------------------------------------------------

TEST_F(OfferteTest, ArchiveAndUnarchiveToggleOnceEachWithTheirEvents) {
    const std::string id = add_offerte("q", "afgewezen", "2025-07-01");
    ok("archive_offerte", {{"offerteId", id}});
    // Archiving twice is an error, not a silent repeat, so archived_at keeps the time of the first
    // call.
    EXPECT_EQ(error("archive_offerte", {{"offerteId", id}}), "Offerte niet gevonden of al gearchiveerd.");
    const OJson listed = ok("get_offertes");
    // An archived quote stays in the list; it is marked by archived_at, not hidden.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(text(listed[0], "archived_at"), "2025-06-15T10:00:00+00:00");
    EXPECT_EQ(text(listed[0], "updated_at"), "2025-06-15T10:00:00+00:00");

    clock.set(utc("2025-06-16T10:00:00Z"));
    ok("unarchive_offerte", {{"offerteId", id}});
    EXPECT_EQ(error("unarchive_offerte", {{"offerteId", id}}), "Offerte niet gevonden of niet gearchiveerd.");
    // In SQL, joining a NULL to a text gives NULL, so coalesce is needed to see the cleared column
    // next to updated_at.
    EXPECT_EQ(scalar("SELECT coalesce(archived_at, 'NULL') || ' ' || updated_at FROM offertes"),
              "NULL 2025-06-16T10:00:00+00:00");
    // Exactly two events: the refused second calls wrote nothing.
    EXPECT_EQ(events(id), (Rows{{"offerte_archived", "NULL", "NULL", "2025-06-15T10:00:00+00:00"},
                                {"offerte_unarchived", "NULL", "NULL", "2025-06-16T10:00:00+00:00"}}));
    EXPECT_EQ(error("archive_offerte", {{"offerteId", "nobody"}}), "Offerte niet gevonden of al gearchiveerd.");
    EXPECT_EQ(error("unarchive_offerte", {{"offerteId", "nobody"}}), "Offerte niet gevonden of niet gearchiveerd.");
}

TEST_F(OfferteTest, DeleteTakesConceptRejectedAndExpiredOffertesWithTheirLinesAndHistory) {
    struct Case {
        const char* stored;
        const char* valid_until;
        bool deleted;
    };
    // The two sent quotes differ by one day. On 15 June the one valid until the 14th has expired
    // and may go, while the one valid until today is still open with the customer and must stay.
    const std::vector<Case> cases = {
        {"concept", "2025-07-01", true},     {"afgewezen", "2025-07-01", true},
        {"verstuurd", "2025-06-14", true},   {"verstuurd", "2025-06-15", false},
        {"geaccepteerd", "2025-07-01", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " until " + c.valid_until);
        const std::string id = "d" + std::to_string(n++);
        // Every quote here is archived, so the outcome shows that archiving neither allows nor
        // blocks deletion.
        add_offerte(id, c.stored, c.valid_until, ", archived_at", ", '2025-06-02T00:00:00+00:00'");
        // add_offerte() writes only the header, so a line and an event are added by hand to see
        // whether they go along with it.
        db.exec("INSERT INTO offerte_lines (id, offerte_id, description, quantity, unit_price, vat_rate, total, "
                "created_at) VALUES ('line-" + id + "', '" + id + "', 'Werk', 1, 100, 21, 100, 'x')");
        db.exec("INSERT INTO offerte_events (offerte_id, event_type, event_at) VALUES ('" + id +
                "', 'offerte_archived', 'x')");
        auto r = call(d, "delete_offerte", {{"offerteId", id}});
        const std::string where = " WHERE " + std::string("offerte_id = '") + id + "'";
        if (c.deleted) {
            ASSERT_TRUE(r.ok()) << r.error();
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM offertes WHERE id = '" + id + "'"), "0");
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM offerte_lines" + where), "0");
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM offerte_events" + where), "0");
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), "Alleen concept-, afgewezen- en verlopen offertes kunnen worden verwijderd.");
            // After a refusal the line and the history must still be there; deleting them before
            // the status check would show here.
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM offerte_lines" + where), "1");
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM offerte_events" + where), "1");
        }
    }
    EXPECT_EQ(error("delete_offerte", {{"offerteId", "nobody"}}), "Offerte niet gevonden.");
}

// ---- copying -------------------------------------------------------------------

TEST_F(OfferteTest, CopyIsANewConceptWithTheNextNumberTodayThirtyDaysStoredAmountsAndCopiedLines) {
    // This takes OFF-2025-001, which is why the first copy made in 2025 gets 002.
    const OJson source = create(input(), Json::array({line("Een", 1, 100), line("Twee", 2, 200), line("Drie")}));
    const std::string source_id = text(source, "id");
    // Stored amounts that don't match the lines are carried over as stored;
    // an archived, converted, accepted source gives a plain concept.
    db.exec("INSERT INTO invoices (id, company_id, business_id, invoice_number, invoice_date, due_date, status, "
            "subtotal, vat_total, total) VALUES ('inv-1', '" + std::string(kCompanyId) +
            "', 'biz-1', 'INV-2025-0001', '2025-06-15', '2025-06-29', 'draft', 0, 0, 0)");
    // The amounts 1, 2 and 3 can't come from the lines, so a copy that recalculated them would be
    // noticed. The invoice is inserted first so that this link has a row to point to.
    db.exec("UPDATE offertes SET subtotal = 1, vat_total = 2, total = 3, status = 'geaccepteerd', "
            "invoice_id = 'inv-1', archived_at = '2025-06-15T11:00:00+00:00' WHERE id = '" + source_id + "'");
    // Read before any copy exists, so these are the source's lines alone. They serve as the
    // expected descriptions below and, at the end, as proof that copying left the source as it
    // was.
    const Rows source_lines = rows("SELECT id, description FROM offerte_lines ORDER BY created_at, rowid");

    struct Case {
        const char* now;
        const char* date;
        const char* valid_until;
        const char* number;
    };
    // The validity is 30 days, not a month: from 31 January 2025 that is 28 days to the end of
    // February and 2 more, so 2 March; in leap year 2024 it is 1 March. The numbers follow the
    // year of each clock time, so going back to December 2025 continues with 003.
    const std::vector<Case> cases = {
        {"2025-01-31T10:00:00Z", "2025-01-31", "2025-03-02", "OFF-2025-002"},
        {"2024-01-31T10:00:00Z", "2024-01-31", "2024-03-01", "OFF-2024-001"},
        {"2025-12-15T10:00:00Z", "2025-12-15", "2026-01-14", "OFF-2025-003"},
        {"2025-12-31T23:30:00Z", "2026-01-01", "2026-01-31", "OFF-2026-001"},  // 00:30 local on 1 January
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        clock.set(utc(c.now));
        const OJson copy = ok("duplicate_offerte", {{"offerteId", source_id}});
        const std::string id = text(copy, "id");
        EXPECT_NE(id, source_id);
        EXPECT_EQ(text(copy, "offerte_number"), c.number);
        EXPECT_EQ(text(copy, "offerte_date"), c.date);
        EXPECT_EQ(text(copy, "valid_until"), c.valid_until);
        EXPECT_EQ(text(copy, "status"), "concept");
        EXPECT_EQ(text(copy, "effective_status"), "concept");
        EXPECT_EQ(text(copy, "invoice_id"), "null");
        EXPECT_EQ(text(copy, "archived_at"), "null");
        EXPECT_EQ(text(copy, "subject"), "Verbouwing");
        EXPECT_EQ(text(copy, "notes"), "Let op");
        // The stored total is carried over, not the sum of the lines.
        EXPECT_EQ(copy.at("total").get<int64_t>(), 3);
        EXPECT_EQ(text(copy, "created_at"), text(copy, "updated_at"));
        // The copy is answered as it was stored, just like a newly created quote.
        EXPECT_EQ(ok("get_offerte", {{"offerteId", id}}), copy);
        const Rows copied = rows("SELECT id, description, quantity, unit_price, vat_rate, total FROM offerte_lines "
                                 "WHERE offerte_id = '" + id + "' ORDER BY created_at, rowid");
        ASSERT_EQ(copied.size(), 3u);
        for (size_t i = 0; i < copied.size(); ++i) {
            // Same descriptions in the same order, but new ids, so a later edit of the copy can't
            // reach the source's lines.
            EXPECT_EQ(copied[i][1], source_lines[i][1]);
            EXPECT_NE(copied[i][0], source_lines[i][0]);
        }
        // The line id is new every time, so it is compared with itself and only the other columns
        // are really checked. Quantity and VAT rate come back with a decimal because they are
        // stored as floating-point values.
        EXPECT_EQ(copied[1], (std::vector<std::string>{copied[1][0], "Twee", "2.0", "200", "21.0", "400"}));
        // The source's history isn't copied, and making the copy writes no event.
        EXPECT_TRUE(events(id).empty());
    }
    EXPECT_EQ(rows("SELECT id, description FROM offerte_lines WHERE offerte_id = '" + source_id +
                   "' ORDER BY created_at, rowid"),
              source_lines);
    EXPECT_EQ(error("duplicate_offerte", {{"offerteId", "nobody"}}), "Offerte niet gevonden.");
}

// ---- conversion into an invoice ------------------------------------------------

struct ConversionTest : OfferteTest {
    // An accepted quote with two lines, for relation `business`.
    std::string accepted(const std::string& business = "biz-1") {
        // Uses the commands for every step, so the quote has a real number, computed totals and
        // two status events. The clock must not be past 1 July 2025 when this runs, because an
        // expired quote can't be accepted.
        Json offerte = input();
        offerte["business_id"] = business;
        if (business != "biz-1") offerte["contact_id"] = nullptr;
        const std::string id =
            text(create(offerte, Json::array({line("Ontwerp", 2, 5000), line("Bouw", 1.5, 333, 9)})), "id");
        ok("update_offerte_status", {{"offerteId", id}, {"newStatus", "verstuurd"}});
        ok("update_offerte_status", {{"offerteId", id}, {"newStatus", "geaccepteerd"}});
        return id;
    }
};

TEST_F(ConversionTest, AcceptedOfferteBecomesANumberedLinkedDraftInvoiceWithItsAmountsAndLines) {
    const std::string id = accepted();
    const OJson quote = ok("get_offerte", {{"offerteId", id}});
    // Moved on from the day the quote was made, so that the invoice date is seen to be today and
    // not a date from the quote. With the 14 days of biz-1 the due date becomes 4 July.
    clock.set(utc("2025-06-20T09:00:00Z"));
    const OJson inv = ok("convert_offerte_to_invoice", {{"offerteId", id}});
    const std::string inv_id = text(inv, "id");
    EXPECT_EQ(text(inv, "invoice_number"), "INV-2025-0001");
    EXPECT_EQ(text(inv, "company_id"), kCompanyId);
    EXPECT_EQ(text(inv, "business_id"), "biz-1");
    EXPECT_EQ(text(inv, "contact_id"), "contact-1");
    EXPECT_EQ(text(inv, "invoice_date"), "2025-06-20");
    EXPECT_EQ(text(inv, "due_date"), "2025-07-04");
    EXPECT_EQ(text(inv, "status"), "draft");
    EXPECT_EQ(text(inv, "paid_at"), "null");
    EXPECT_EQ(text(inv, "sent_at"), "null");
    EXPECT_EQ(text(inv, "notes"), "Let op");
    EXPECT_EQ(text(inv, "created_at"), "2025-06-20T09:00:00+00:00");
    for (const char* key : {"subtotal", "vat_total", "total"}) EXPECT_EQ(inv.at(key), quote.at(key)) << key;
    // 2 x 5000 = 10000 with 2100 VAT, and 1.5 x 333 = 499.5, rounded to 500, with 45 VAT: together
    // 10500, 2145 and 12645.
    EXPECT_EQ(rows("SELECT id, invoice_number, status, subtotal, vat_total, total FROM invoices"),
              (Rows{{inv_id, "INV-2025-0001", "draft", "10500", "2145", "12645"}}));
    EXPECT_EQ(rows("SELECT description, quantity, unit_price, vat_rate, total FROM invoice_lines WHERE invoice_id = '" +
                   inv_id + "' ORDER BY created_at, rowid"),
              (Rows{{"Ontwerp", "2.0", "5000", "21.0", "10000"}, {"Bouw", "1.5", "333", "9.0", "500"}}));

    const OJson linked = ok("get_offerte", {{"offerteId", id}});
    EXPECT_EQ(text(linked, "invoice_id"), inv_id);
    EXPECT_EQ(text(linked, "status"), "geaccepteerd");
    EXPECT_EQ(text(linked, "updated_at"), "2025-06-20T09:00:00+00:00");
    // The two status changes made by accepted() come first, so the conversion is the last event;
    // its new value is the invoice id.
    EXPECT_EQ(events(id).back(), (std::vector<std::string>{"offerte_converted_to_invoice", "NULL", inv_id,
                                                           "2025-06-20T09:00:00+00:00"}));
    EXPECT_EQ(ok("get_offerte_for_invoice", {{"invoiceId", inv_id}}),
              (OJson{{"offerte_id", id}, {"offerte_number", text(quote, "offerte_number")}}));
    // An invoice without a quote is a normal case, so the answer is null and not an error.
    EXPECT_EQ(ok("get_offerte_for_invoice", {{"invoiceId", "nobody"}}), OJson(nullptr));

    // The link on the quote blocks a second conversion; the counts below show that the refused
    // call added neither an invoice nor an event.
    EXPECT_EQ(error("convert_offerte_to_invoice", {{"offerteId", id}}), "Deze offerte is al omgezet naar een factuur.");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), "1");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM offerte_events WHERE event_type = 'offerte_converted_to_invoice'"), "1");
}

TEST_F(ConversionTest, DueDateIsTheOneSentOrTodayPlusThePaymentTerm) {
    // The company default must differ from the 14 days of biz-1, or the cases couldn't tell which
    // of the two was used.
    db.exec(std::string("UPDATE companies SET default_payment_term = 21 WHERE id = '") + kCompanyId + "'");
    db.exec("INSERT INTO businesses (id, company_id, name, payment_term) VALUES ('biz-4', '" +
            std::string(kCompanyId) + "', 'Verre Klant', 3000000), ('biz-5', '" + kCompanyId +
            "', 'Vooruit', -5)");
    struct Case {
        const char* what;
        const char* business;
        Json payload_due_date;  // "absent" leaves the key out
        const char* expected;
    };
    // A date that is sent wins, even when it lies before the invoice date. Otherwise the
    // relation's own term counts from 15 June, 14 days giving 29 June, and only without one the
    // company's 21 days, giving 6 July. A negative term counts backwards.
    const std::vector<Case> cases = {
        {"sent date stays", "biz-1", "2025-04-30", "2025-04-30"},
        {"absent: relation's 14 days", "biz-1", "absent", "2025-06-29"},
        {"null: the same", "biz-1", nullptr, "2025-06-29"},
        {"empty: the same", "biz-1", "", "2025-06-29"},
        {"relation without a term: company default", "biz-2", nullptr, "2025-07-06"},
        {"negative term: before the invoice date", "biz-5", nullptr, "2025-06-10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json payload = {{"offerteId", accepted(c.business)}};
        // A missing key and an explicit null are different payloads that must give the same
        // result, so the key is set only when the case asks for it.
        if (c.payload_due_date != "absent") payload["dueDate"] = c.payload_due_date;
        EXPECT_EQ(text(ok("convert_offerte_to_invoice", payload), "due_date"), c.expected);
    }
    // 3000000 days is more than 8000 years, which ends beyond the year 9999 and no longer fits a
    // four-digit year.
    const std::string far = accepted("biz-4");
    EXPECT_EQ(error("convert_offerte_to_invoice", {{"offerteId", far}}),
              "De betalingstermijn is te groot om een vervaldatum te berekenen.");
    // With a date in the request the term isn't used, so the complaint is now about the date's
    // form.
    EXPECT_EQ(error("convert_offerte_to_invoice", {{"offerteId", far}, {"dueDate", "30-04-2025"}}),
              "Vervaldatum is geen geldige datum (verwacht JJJJ-MM-DD): \"30-04-2025\".");
    // Neither failed attempt may leave the quote linked.
    EXPECT_EQ(scalar("SELECT invoice_id IS NULL FROM offertes WHERE id = '" + far + "'"), "1");
}

TEST_F(ConversionTest, OnlyAnAcceptedOfferteThatExistsIsConverted) {
    // The third entry is a sent quote that has expired; it gets the same refusal as the others,
    // with no message of its own.
    for (const auto& [stored, valid_until] : std::vector<std::pair<std::string, std::string>>{
             {"concept", "2025-07-01"}, {"verstuurd", "2025-07-01"}, {"verstuurd", "2025-06-01"},
             {"afgewezen", "2025-07-01"}}) {
        SCOPED_TRACE(stored + " until " + valid_until);
        const std::string id = add_offerte("c-" + stored + valid_until, stored, valid_until);
        EXPECT_EQ(error("convert_offerte_to_invoice", {{"offerteId", id}}),
                  "Alleen geaccepteerde offertes kunnen worden omgezet naar een factuur.");
    }
    EXPECT_EQ(error("convert_offerte_to_invoice", {{"offerteId", "nobody"}}), "Offerte niet gevonden.");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), "0");
}

TEST_F(ConversionTest, AFailedOrOvertakenConversionLeavesNoInvoiceAndNoLink) {
    const std::string id = accepted();
    // "Bouw" is the second line of the quote, so the invoice and its first line have already been
    // inserted when the trigger aborts.
    db.exec("CREATE TRIGGER refuse_line BEFORE INSERT ON invoice_lines WHEN NEW.description = 'Bouw' "
            "BEGIN SELECT RAISE(ABORT, 'regel geweigerd'); END;");
    EXPECT_EQ(error("convert_offerte_to_invoice", {{"offerteId", id}}), "regel geweigerd");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoice_lines"), "0");
    EXPECT_EQ(scalar("SELECT invoice_id IS NULL FROM offertes"), "1");
    db.exec("DROP TRIGGER refuse_line");

    // Another conversion links the quote between this one's check and its
    // link: the link refuses, and this conversion's invoice goes with it.
    db.exec("INSERT INTO invoices (id, company_id, business_id, invoice_number, invoice_date, due_date, status, "
            "subtotal, vat_total, total) VALUES ('winner', '" + std::string(kCompanyId) +
            "', 'biz-1', 'INV-2025-0100', '2025-06-15', '2025-06-29', 'draft', 0, 0, 0)");
    // It fires on the first invoice line, after the command has found the quote unlinked and
    // before it sets its own link. The trigger runs inside the conversion's transaction, so the
    // rollback also undoes the link to 'winner', and the quote can be converted again at the end.
    db.exec("CREATE TRIGGER overtake AFTER INSERT ON invoice_lines BEGIN "
            "UPDATE offertes SET invoice_id = 'winner' WHERE invoice_id IS NULL; END;");
    EXPECT_EQ(error("convert_offerte_to_invoice", {{"offerteId", id}}), "Deze offerte is al omgezet naar een factuur.");
    // Only the invoice inserted by hand is left; the one made by the overtaken conversion is gone
    // together with its lines.
    EXPECT_EQ(rows("SELECT id FROM invoices"), (Rows{{"winner"}}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoice_lines"), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM offerte_events WHERE event_type = 'offerte_converted_to_invoice'"), "0");
    // The number expected below is 0101, although no conversion has succeeded yet: numbering
    // continues after INV-2025-0100, which 'winner' holds.
    db.exec("DROP TRIGGER overtake");

    // With the failures gone the quote converts normally.
    EXPECT_EQ(text(ok("convert_offerte_to_invoice", {{"offerteId", id}}), "invoice_number"), "INV-2025-0101");
}

}  // namespace
