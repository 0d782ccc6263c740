/*
 * Checks the native command table against three descriptions kept apart from it: the interface
 * list in this file, the TypeScript mirror the page uses, and a list of which commands write user
 * data. The mirror is read as plain text from the source tree and parsed here, so a changed key on
 * either side fails without building the page. Each test compares in both directions, or by count
 * as well, so a command that is missing, extra or listed twice shows up. Failures are mostly
 * reported by command name and the loops go on, so one run lists every mismatch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command_table.h"
#include "support/test_support.h"

using shell::Mode;
using shell::ParamSpec;

namespace {

// One row of the expected table. `receives` and `keys` are compared as vectors, so their order
// counts as well as their content; the bool beside a key is false when the call may leave that key
// out.
struct Expected {
    const char* name;
    Mode mode;
    std::vector<std::string> receives;                     // "app", "database", "telemetry", in order
    std::vector<std::pair<std::string, bool>> keys;        // payload key, required
};

// The command interface the page is built against: every name, its mode,
// what it receives besides the payload, and its payload keys in order.
const std::vector<Expected> kInterface = {
        {"check_onboarding", Mode::Async, {"app"}, {}},
        {"initialize_onboarding", Mode::Async, {"app"}, {{"dataPath", true}, {"company", true}}},
        {"use_existing_database", Mode::Async, {"app"}, {{"dataPath", true}}},
        {"reinitialize_database", Mode::Sync, {"app", "database"}, {}},
        {"copy_attachment", Mode::Async, {"app"}, {{"sourcePath", true}}},
        {"get_attachment_path", Mode::Async, {"app"}, {{"relativePath", true}}},
        {"delete_attachment", Mode::Async, {"app"}, {{"relativePath", true}}},
        {"get_logo_base64", Mode::Async, {"app"}, {{"relativePath", true}}},
        {"get_company", Mode::Sync, {"database"}, {}},
        {"update_company", Mode::Sync, {"app", "database"}, {{"company", true}}},
        {"get_businesses", Mode::Sync, {"database"}, {}},
        {"create_business", Mode::Sync, {"database"}, {{"business", true}}},
        {"update_business", Mode::Sync, {"database"}, {{"business", true}}},
        {"delete_business", Mode::Sync, {"database"}, {{"id", true}}},
        {"get_business_contacts", Mode::Sync, {"database"}, {{"businessId", true}}},
        {"create_business_contact", Mode::Sync, {"database"}, {{"contact", true}}},
        {"update_business_contact", Mode::Sync, {"database"}, {{"contact", true}}},
        {"delete_business_contact", Mode::Sync, {"database"}, {{"id", true}}},
        {"get_invoices", Mode::Sync, {"database"}, {{"invoiceId", false}}},
        {"get_invoice_lines", Mode::Sync, {"database"}, {{"invoiceId", true}}},
        {"update_invoice", Mode::Sync, {"database"}, {{"invoice", true}, {"lines", false}}},
        {"update_invoice_lines", Mode::Sync, {"database"}, {{"invoiceId", true}, {"lines", true}}},
        {"create_invoice_with_lines", Mode::Sync, {"database"}, {{"request", true}}},
        {"update_invoice_status", Mode::Sync, {"database"}, {{"invoiceId", true}, {"status", true}}},
        {"delete_invoice", Mode::Sync, {"database"}, {{"id", true}}},
        {"get_invoice_notifications", Mode::Sync, {"database"}, {{"daysBeforeDue", true}}},
        {"get_credit_notes", Mode::Sync, {"database"}, {}},
        {"get_credit_note_lines", Mode::Sync, {"database"}, {{"creditNoteId", true}}},
        {"create_credit_note_with_lines", Mode::Sync, {"database"}, {{"request", true}}},
        {"update_credit_note", Mode::Sync, {"database"}, {{"request", true}, {"lines", false}}},
        {"update_credit_note_lines", Mode::Sync, {"database"}, {{"creditNoteId", true}, {"lines", true}}},
        {"update_credit_note_status", Mode::Sync, {"database"}, {{"creditNoteId", true}, {"status", true}}},
        {"delete_credit_note", Mode::Sync, {"database"}, {{"id", true}}},
        {"get_offertes", Mode::Sync, {"database"}, {}},
        {"get_offerte", Mode::Sync, {"database"}, {{"offerteId", true}}},
        {"get_offerte_lines", Mode::Sync, {"database"}, {{"offerteId", true}}},
        {"create_offerte_with_lines", Mode::Sync, {"database"}, {{"request", true}}},
        {"update_offerte", Mode::Sync, {"database"}, {{"request", true}}},
        {"update_offerte_status", Mode::Sync, {"database"}, {{"offerteId", true}, {"newStatus", true}}},
        {"delete_offerte", Mode::Sync, {"database"}, {{"offerteId", true}}},
        {"duplicate_offerte", Mode::Sync, {"database"}, {{"offerteId", true}}},
        {"archive_offerte", Mode::Sync, {"database"}, {{"offerteId", true}}},
        {"unarchive_offerte", Mode::Sync, {"database"}, {{"offerteId", true}}},
        {"convert_offerte_to_invoice", Mode::Sync, {"database"}, {{"offerteId", true}, {"dueDate", false}}},
        {"get_offerte_for_invoice", Mode::Sync, {"database"}, {{"invoiceId", true}}},
        {"get_offerte_defaults", Mode::Sync, {"database"}, {}},
        {"update_offerte_defaults", Mode::Sync, {"database"}, {{"introText", false}, {"outroText", false}}},
        {"get_expenses", Mode::Sync, {"database"}, {{"expenseId", false}}},
        {"get_expense_lines", Mode::Sync, {"database"}, {{"expenseId", true}}},
        {"create_expense_with_lines", Mode::Sync, {"app", "database"}, {{"request", true}}},
        {"update_expense", Mode::Sync, {"app", "database"}, {{"expense", true}, {"lines", false}}},
        {"update_expense_lines", Mode::Sync, {"database"}, {{"expenseId", true}, {"lines", true}}},
        {"mark_expense_as_paid", Mode::Sync, {"database"}, {{"expenseId", true}}},
        {"delete_expense", Mode::Async, {"app", "database"}, {{"id", true}}},
        {"get_expense_categories", Mode::Sync, {"database"}, {{"companyId", true}, {"includeInactive", false}}},
        {"create_expense_category", Mode::Sync, {"database"}, {{"category", true}}},
        {"update_expense_category", Mode::Sync, {"database"}, {{"category", true}}},
        {"delete_expense_category", Mode::Sync, {"database"}, {{"id", true}}},
        {"export_invoice_pdf", Mode::Async, {"app", "database"}, {{"invoiceId", true}, {"path", true}}},
        {"export_offerte_pdf", Mode::Async, {"app", "database"}, {{"offerteId", true}, {"path", true}}},
        {"export_credit_note_pdf", Mode::Async, {"app", "database"}, {{"creditNoteId", true}, {"path", true}}},
        {"open_invoice_in_mail", Mode::Sync, {"app", "database"}, {{"invoiceId", true}}},
        {"open_credit_note_in_mail", Mode::Sync, {"app", "database"}, {{"creditNoteId", true}}},
        {"ensure_invoice_font_cached", Mode::Sync, {"app"}, {{"fontId", true}}},
        {"get_dashboard_stats", Mode::Sync, {"database"}, {{"companyId", true}}},
        {"get_offerte_dashboard_stats", Mode::Sync, {"database"}, {}},
        {"get_monthly_revenue", Mode::Sync, {"database"}, {{"year", true}, {"quarter", false}, {"month", false}}},
        {"get_monthly_expenses", Mode::Sync, {"database"}, {{"year", true}}},
        {"get_expenses_by_category", Mode::Sync, {"database"}, {{"year", true}, {"quarter", false}, {"month", false}}},
        {"get_available_years", Mode::Sync, {"database"}, {}},
        {"get_available_months", Mode::Sync, {"database"}, {{"year", true}}},
        {"get_available_quarters", Mode::Sync, {"database"}, {{"year", true}}},
        {"check_for_update", Mode::Sync, {}, {}},
        {"telemetry_get_opt_out", Mode::Sync, {"telemetry"}, {}},
        {"telemetry_set_opt_out", Mode::Sync, {"telemetry"}, {{"optOut", true}}},
        {"telemetry_record_screen_view", Mode::Sync, {"telemetry"}, {{"screen", true}}},
        {"telemetry_record_feature", Mode::Sync, {"telemetry"}, {{"name", true}, {"meta", false}}},
        {"telemetry_record_crash", Mode::Sync, {"telemetry"}, {{"message", true}}},
        {"telemetry_record_update_check", Mode::Sync, {"telemetry"}, {{"meta", true}}},
};

// Turns a parameter kind into the word used in `Expected::receives`. The switch has no default, so
// a compiler that warns about unhandled enum values can point at a newly added kind; the return
// after it covers a value outside the enum.
const char* kind_name(ParamSpec::Kind k) {
    switch (k) {
        case ParamSpec::Kind::App: return "app";
        case ParamSpec::Kind::Database: return "database";
        case ParamSpec::Kind::Telemetry: return "telemetry";
        case ParamSpec::Kind::Payload: return "payload";
    }
    return "";
}

// Payload keys by command; true for a key the call must give.
using Keys = std::map<std::string, std::map<std::string, bool>>;

// The parts of a TypeScript type text between the separator `sep` outside
// any brackets, each trimmed.
std::vector<std::string> split_outside_brackets(std::string_view text, char sep) {
    // Works in one pass over the characters, gathering the current part until a separator at depth
    // 0 ends it. Splitting "{ a: X | null }, Row<A, B>" at ',' gives "{ a: X | null }" and "Row<A,
    // B>", because the second comma lies at depth 1.
    std::vector<std::string> parts;
    std::string part;
    // One counter serves all four bracket kinds. It does not check that an opening bracket is
    // closed by its own kind, so the text must be balanced.
    int depth = 0;
    // Stores the gathered part without its outer spaces and starts a new one. A part that is empty
    // or all spaces is dropped, so the ';' after the last field of an object, or a '|' before the
    // first member of a union, adds no empty part.
    auto flush = [&] {
        const auto first = part.find_first_not_of(' ');
        if (first != std::string::npos) parts.push_back(part.substr(first, part.find_last_not_of(' ') - first + 1));
        part.clear();
    };
    for (const char c : text) {
        if (c == '<' || c == '{' || c == '(' || c == '[') ++depth;
        if (c == '>' || c == '}' || c == ')' || c == ']') --depth;
        // The depth is updated before this test, so a separator counts only when every bracket
        // opened so far is closed again. The separator itself goes into no part.
        if (c == sep && depth == 0) {
            flush();
            continue;
        }
        part += c;
    }
    // The last part has no separator behind it, so it must be stored here or it would be lost.
    flush();
    return parts;
}

// The commands of the page's mirror (`CommandTable` in ui/src/lib/commandTable.ts)
// with the keys of their argument objects. A key the call may leave out is one
// marked "?", missing from a member of a union of objects, or whose type
// admits null: that is how the page sends an absent optional value.
Keys page_mirror() {
    // The path starts from the source directory set by the build, so the test does not depend on
    // the directory it is run from.
    const std::string ts = testing_support::read_text(std::string(LEDGRIN_SOURCE_DIR) + "/ui/src/lib/commandTable.ts");
    const auto begin = ts.find("export interface CommandTable {");
    // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_NE(begin, std::string::npos);
    // The interface ends at the first closing brace that starts a line. Braces of argument objects
    // stand further along their lines, so they do not cut the block short.
    std::istringstream lines(ts.substr(begin, ts.find("\n}", begin) - begin));
    // Takes one command per line: the name, then everything between "Cmd<" and the last ">;". The
    // greedy group keeps generics inside the arguments or the result whole. An entry wrapped over
    // several lines does not match, and the command would then be reported as lacking.
    const std::regex entry(R"re(^\s*(\w+): Cmd<(.*)>;$)re");
    Keys out;
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        // The interface header, blank lines and comment lines do not have the form of an entry and
        // are passed over.
        if (!std::regex_match(line, m, entry)) continue;
        // Splits "{ id: string }, Row" into the argument type and the result type. Only the
        // arguments are looked at further; the result has to be present but is not compared with
        // anything.
        const auto args_and_result = split_outside_brackets(m[2].str(), ',');
        EXPECT_EQ(args_and_result.size(), 2u) << line;
        // Indexing creates the entry before the early `continue` below, so a command without
        // arguments is still known to the caller, with an empty set of keys.
        auto& keys = out[m[1].str()];
        if (args_and_result.empty() || args_and_result[0] == "None") continue;
        // A plain object gives one member, a union such as "{ a: X } | { a: X; b: Y }" gives two.
        // The '|' inside an object's field types lies within braces and does not split here.
        const auto members = split_outside_brackets(args_and_result[0], '|');
        // Counts in how many members of the union each key occurs; compared with the number of
        // members once all are read.
        std::map<std::string, int> seen_in;
        for (const auto& member : members) {
            EXPECT_TRUE(member.size() > 2 && member.front() == '{' && member.back() == '}') << line;
            // Cuts off the outer braces first, as they would otherwise keep every ';' at depth 1
            // and the fields would not be split.
            for (const auto& field : split_outside_brackets(member.substr(1, member.size() - 2), ';')) {
                const auto colon = field.find(':');
                std::string key = field.substr(0, colon);
                // The mark belongs to the key text before the colon: "dueDate?: string" gives
                // "dueDate?" first, and the '?' must go so that the key equals the native one.
                const bool marked_optional = !key.empty() && key.back() == '?';
                if (marked_optional) key.pop_back();
                // Looks for null only among the outermost alternatives. "string | null" admits it,
                // while "Array<string | null>" is a single alternative and the key stays required.
                const auto type = split_outside_brackets(field.substr(colon + 1), '|');
                const bool admits_null = std::find(type.begin(), type.end(), "null") != type.end();
                // `emplace` leaves an existing entry alone, so a key already found optional in an
                // earlier member is not turned back to required by a later one. The flag moves
                // only from true to false.
                const auto [at, fresh] = keys.emplace(key, true);
                if (marked_optional || admits_null) at->second = false;
                ++seen_in[key];
            }
        }
        // In "{ a: X } | { a: X; b: Y }" there are two members; `a` is counted twice and keeps its
        // flag, `b` once and becomes optional. With a single member the count equals the size and
        // nothing changes.
        for (const auto& [key, count] : seen_in)
            if (count != static_cast<int>(members.size())) keys[key] = false;
    }
    return out;
}

}  // namespace

TEST(CommandTable, ThePagesMirrorNamesEveryCommandWithItsPayloadKeys) {
    Keys native;
    for (const auto& e : shell::command_table()) {
        // Creates the entry even when the loop below adds no key, so commands without a payload
        // are compared too and not taken for missing.
        auto& keys = native[e.name];
        // Only payload parameters are gathered. The app, database and telemetry states are
        // supplied on the native side, and the page's argument objects do not name them.
        for (const auto& p : e.params)
            if (p.kind == ParamSpec::Kind::Payload) keys[p.key] = p.required;
    }
    const Keys page = page_mirror();
    for (const auto& [name, keys] : native) {
        const auto it = page.find(name);
        if (it == page.end()) {
            ADD_FAILURE() << "ui/src/lib/commandTable.ts lacks " << name;
            continue;
        }
        // Compares both the names and the required flags. These are maps, so the order of the keys
        // plays no part here; the interface test below covers it.
        EXPECT_EQ(it->second, keys) << name;
    }
    // The loop above starts from the native names and cannot see a mirror entry without a native
    // command, hence this second pass the other way.
    for (const auto& [name, keys] : page) EXPECT_TRUE(native.count(name)) << "no native command " << name;
}

TEST(CommandTable, HoldsExactlyTheCommandInterface) {
    // Kept in a local because `by_name` holds pointers to its entries; the table must live as long
    // as that map is used.
    const auto table = shell::command_table();
    std::map<std::string, const shell::CommandEntry*> by_name;
    // `emplace` returns false in its second member when the name is already there, which is how a
    // duplicate is noticed.
    for (const auto& e : table) EXPECT_TRUE(by_name.emplace(e.name, &e).second) << "twice: " << e.name;
    // With the names unique, an equal size and every expected name found below, the table can hold
    // no command beyond the interface.
    EXPECT_EQ(table.size(), kInterface.size());
    for (const auto& want : kInterface) {
        auto it = by_name.find(want.name);
        if (it == by_name.end()) {
            ADD_FAILURE() << "missing: " << want.name;
            continue;
        }
        const auto& e = *it->second;
        EXPECT_EQ(e.mode, want.mode) << want.name;
        std::vector<std::string> receives;
        std::vector<std::pair<std::string, bool>> keys;
        // `Expected` keeps states and payload keys in two separate lists, so it cannot show a
        // state placed after a payload value. This flag checks that order while the parameters are
        // walked.
        bool payload_seen = false;
        for (const auto& p : e.params) {
            if (p.kind == ParamSpec::Kind::Payload) {
                payload_seen = true;
                // Keeps the order of declaration: {"invoiceId", "status"} and {"status",
                // "invoiceId"} differ in the comparison below.
                keys.emplace_back(p.key, p.required);
            } else {
                EXPECT_FALSE(payload_seen) << want.name << ": states come before payload values";
                receives.push_back(kind_name(p.kind));
            }
        }
        EXPECT_EQ(receives, want.receives) << want.name;
        EXPECT_EQ(keys, want.keys) << want.name;
    }
}

// What each command is to the user's data, which the end of the program goes
// by: a write sent before the end is stored, anything else is left undone.
TEST(CommandTable, EveryCommandSaysWhetherItWritesTheUsersData) {
    using shell::Effect;
    // Lists both kinds in full, so that a command left out fails as unclassified and is not
    // silently taken for a read.
    const std::map<std::string, Effect> kinds = {
        // Records, settings, the data folder, attachments, exports into the user's files.
        {"initialize_onboarding", Effect::Write}, {"use_existing_database", Effect::Write},
        {"copy_attachment", Effect::Write}, {"delete_attachment", Effect::Write},
        {"update_company", Effect::Write}, {"create_business", Effect::Write}, {"update_business", Effect::Write},
        {"delete_business", Effect::Write}, {"create_business_contact", Effect::Write},
        {"update_business_contact", Effect::Write}, {"delete_business_contact", Effect::Write},
        {"update_invoice", Effect::Write}, {"update_invoice_lines", Effect::Write},
        {"create_invoice_with_lines", Effect::Write}, {"update_invoice_status", Effect::Write},
        {"delete_invoice", Effect::Write}, {"create_credit_note_with_lines", Effect::Write},
        {"update_credit_note", Effect::Write}, {"update_credit_note_lines", Effect::Write},
        {"update_credit_note_status", Effect::Write}, {"delete_credit_note", Effect::Write},
        {"create_offerte_with_lines", Effect::Write}, {"update_offerte", Effect::Write},
        {"update_offerte_status", Effect::Write}, {"delete_offerte", Effect::Write},
        {"duplicate_offerte", Effect::Write}, {"archive_offerte", Effect::Write}, {"unarchive_offerte", Effect::Write},
        {"convert_offerte_to_invoice", Effect::Write}, {"update_offerte_defaults", Effect::Write},
        {"create_expense_with_lines", Effect::Write}, {"update_expense", Effect::Write},
        {"update_expense_lines", Effect::Write}, {"mark_expense_as_paid", Effect::Write},
        {"delete_expense", Effect::Write}, {"create_expense_category", Effect::Write},
        {"update_expense_category", Effect::Write}, {"delete_expense_category", Effect::Write},
        {"export_invoice_pdf", Effect::Write}, {"export_offerte_pdf", Effect::Write},
        {"export_credit_note_pdf", Effect::Write}, {"telemetry_set_opt_out", Effect::Write},
        // Reads, reopening the database, the network, telemetry events, the mail hand-off.
        {"check_onboarding", Effect::NoWrite}, {"reinitialize_database", Effect::NoWrite},
        {"get_attachment_path", Effect::NoWrite}, {"get_logo_base64", Effect::NoWrite},
        {"get_company", Effect::NoWrite}, {"get_businesses", Effect::NoWrite},
        {"get_business_contacts", Effect::NoWrite}, {"get_invoices", Effect::NoWrite},
        {"get_invoice_lines", Effect::NoWrite}, {"get_invoice_notifications", Effect::NoWrite},
        {"get_credit_notes", Effect::NoWrite}, {"get_credit_note_lines", Effect::NoWrite},
        {"get_offertes", Effect::NoWrite}, {"get_offerte", Effect::NoWrite}, {"get_offerte_lines", Effect::NoWrite},
        {"get_offerte_for_invoice", Effect::NoWrite}, {"get_offerte_defaults", Effect::NoWrite},
        {"get_expenses", Effect::NoWrite}, {"get_expense_lines", Effect::NoWrite},
        {"get_expense_categories", Effect::NoWrite}, {"open_invoice_in_mail", Effect::NoWrite},
        {"open_credit_note_in_mail", Effect::NoWrite}, {"ensure_invoice_font_cached", Effect::NoWrite},
        {"get_dashboard_stats", Effect::NoWrite}, {"get_offerte_dashboard_stats", Effect::NoWrite},
        {"get_monthly_revenue", Effect::NoWrite}, {"get_monthly_expenses", Effect::NoWrite},
        {"get_expenses_by_category", Effect::NoWrite}, {"get_available_years", Effect::NoWrite},
        {"get_available_months", Effect::NoWrite}, {"get_available_quarters", Effect::NoWrite},
        {"check_for_update", Effect::NoWrite}, {"telemetry_get_opt_out", Effect::NoWrite},
        {"telemetry_record_screen_view", Effect::NoWrite}, {"telemetry_record_feature", Effect::NoWrite},
        {"telemetry_record_crash", Effect::NoWrite}, {"telemetry_record_update_check", Effect::NoWrite},
    };
    // Reduces the table to name and effect, so that the two maps can be checked against each other
    // in both directions.
    std::map<std::string, Effect> table;
    for (const auto& e : shell::command_table()) table.emplace(e.name, e.effect);
    for (const auto& [name, effect] : table) {
        const auto it = kinds.find(name);
        // A command added to the table fails here until it is put in one of the two groups above.
        if (it == kinds.end())
            ADD_FAILURE() << name << " is not classified here";
        else
            EXPECT_EQ(effect == Effect::Write, it->second == Effect::Write) << name;
    }
    // Catches the opposite case: a name still classified here after the command was renamed or
    // removed.
    for (const auto& [name, effect] : kinds) EXPECT_TRUE(table.count(name)) << "no command " << name;
    // A std::map silently drops a repeated name from its initializer list. There are 42 writes and
    // 37 others listed, so a duplicate, or an entry added or removed, makes the size differ from
    // 79.
    EXPECT_EQ(kinds.size(), 79u);
}
