/*
 * Decides whether a usable administration exists and sets one up. Setup goes from the input checks
 * to the folders, then the database in one transaction, and last config.json, which is what the
 * check reads first at a later start. The check follows the same chain from config.json to the
 * folder, the database file and the company count. It separates "nothing set up", an empty
 * optional, from "set up but out of reach", an error, so that a caller doesn't offer a fresh start
 * over existing books.
 */
#include "commands/data_folder/onboarding.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "app/app_handle.h"
#include "database/database.h"
#include "database/migrations.h"
#include "database/schema.h"
#include "database/sqlite.h"
#include "logger/logger.h"
#include "types/records.h"
#include "util/files.h"

namespace commands::data_folder {

using ledgrin::Err;
using ledgrin::Ok;
using ledgrin::Result;
using ledgrin::Status;

namespace fs = std::filesystem;

namespace {

// Every onboarding uses this same id, which is what makes a second run over a folder meet the ON
// CONFLICT branch instead of adding another company.
constexpr const char* kCompanyId = "00000000-0000-0000-0000-000000000001";

// Any failure to read the metadata counts as absence.
bool is_present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::status(p, ec));
}

// The metadata failed because nothing is there, not because it is out of reach.
bool gone(const std::error_code& ec) {
    return !ec || ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

// Creating a folder that already exists is no error.
Status create_folder(const fs::path& p) {
    std::error_code ec;
    fs::create_directories(p, ec);
    if (ec) return Err(util::os_error_text(ec.value()));
    return Ok();
}

// Passes the status through unchanged. The context goes to the log only, so the caller gets the
// bare error text; a success writes no line.
Status logged(const app::AppHandle& app, Status st, const std::string& context) {
    if (!st.ok()) logger::log(app.log_dir(), "ERROR", context + st.error());
    return st;
}

// Parses config.json strictly: besides the JSON reader's own rules, a key
// given twice in the top-level object is refused.
Result<types::Json> parse_config(const std::string& text) {
    std::set<std::string> keys;
    std::optional<std::string> duplicate;
    auto note_keys = [&](int depth, types::Json::parse_event_t event, types::Json& parsed) {
        // Depth 1 is a key of the outermost object. {"a":1,"a":2} is refused for `a`, while a
        // repeat inside a nested object goes unnoticed here. Only the first duplicate is
        // remembered, and parsing goes on, so a syntax error further on is reported instead.
        if (event == types::Json::parse_event_t::key && depth == 1 && !duplicate) {
            const auto& key = parsed.get_ref<const std::string&>();
            if (!keys.insert(key).second) duplicate = key;
        }
        return true;
    };
    types::Json json;
    try {
        json = types::Json::parse(text, note_keys);
    } catch (const types::Json::exception& e) {
        return Err(e.what());
    }
    if (duplicate) return Err("duplicate field `" + *duplicate + "`");
    return json;
}

// The company row under the fixed id. When it exists already (onboarding
// again over the same folder), it is updated in place: replacing it would
// cascade to every relation, document and expense. Only what the user
// entered changes; an empty or absent field keeps the stored value.
Status write_company(db::Connection& conn, const std::string& name, const OnboardingCompany& c) {
    // The update reads ?4 and not excluded.address, since the inserted value has already had NULL
    // turned into '-', which would overwrite a stored address. With "Kade 1" stored, both NULL and
    // '' for ?4 end as NULL after NULLIF, and COALESCE keeps "Kade 1". Columns the update doesn't
    // list, such as currency and created_at, keep what they hold.
    LEDGRIN_TRY(auto stmt, conn.prepare(
        "INSERT INTO companies (id, name, legal_form, address, country, kvk_number, vat_number, iban, email, phone, "
        "default_payment_term, is_kor, date_format, currency, currency_symbol, decimal_separator, "
        "thousands_separator, created_at) "
        "VALUES (?1, ?2, ?3, COALESCE(?4, '-'), ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
        "datetime('now')) "
        "ON CONFLICT (id) DO UPDATE SET name = ?2, "
        "address = COALESCE(NULLIF(?4, ''), address), "
        "kvk_number = COALESCE(NULLIF(?6, ''), kvk_number), "
        "vat_number = COALESCE(NULLIF(?7, ''), vat_number), "
        "iban = COALESCE(NULLIF(?8, ''), iban), "
        "email = COALESCE(NULLIF(?9, ''), email), "
        "phone = COALESCE(NULLIF(?10, ''), phone)"));
    // The values are bound by position, ?1 to ?17, so their order must follow the numbers in the
    // statement; created_at is computed in the SQL and takes none.
    stmt.bind_all(kCompanyId, name, "sole_proprietor", c.address, "NL", c.kvk_number, c.vat_number, c.iban,
                  c.email, c.phone, int32_t{30}, false, "DD-MM-YYYY", "EUR", "€", ",", ".");
    return stmt.run();
}

// Steps 5 to 8 of onboarding: schema, company and categories. They run in
// one transaction, so a failure leaves no half-made schema or company behind.
Status fill_database(const app::AppHandle& app, db::Connection& conn, const std::string& name,
                     const OnboardingCompany& company) {
    LEDGRIN_CHECK(logged(app, conn.exec("PRAGMA foreign_keys = ON"), "Failed to set foreign keys: "));
    auto begun = db::Transaction::begin(conn);
    if (!begun.ok()) return logged(app, std::move(begun).take_error(), "Failed to open database: ");
    db::Transaction tx = std::move(begun).value();

    if (!database::has_table(conn, "companies")) {
        logger::log(app.log_dir(), "INFO", "Creating database schema");
        LEDGRIN_CHECK(logged(app, conn.exec(database::kSchemaSql), "Failed to execute schema: "));
    } else {
        logger::log(app.log_dir(), "INFO", "Database schema already exists");
        for (const auto& column : database::kEarlyColumns) {
            // SQLite refuses to add a column that is already there, and that error would end the
            // whole onboarding, so present columns are skipped.
            if (database::has_column(conn, column.table, column.column)) continue;
            logger::log(app.log_dir(), "INFO",
                        std::string("Adding ") + column.column + " column to " + column.table + " table");
            LEDGRIN_CHECK(logged(app, conn.exec(database::add_column_sql(column)),
                                 std::string("Failed to add ") + column.column + " column: "));
        }
    }

    logger::log(app.log_dir(), "INFO", "Inserting company: " + name);
    LEDGRIN_CHECK(logged(app, write_company(conn, name, company), "Failed to insert company: "));

    logger::log(app.log_dir(), "INFO", "Seeding default expense categories");
    for (const auto& category : database::kDefaultCategories) {
        LEDGRIN_CHECK(logged(app, database::insert_default_category(conn, kCompanyId, category),
                             std::string("Failed to insert category ") + category.name + ": "));
    }
    // Every earlier return leaves the transaction uncommitted; the schema, company and categories
    // become lasting together here.
    LEDGRIN_CHECK(logged(app, tx.commit(), "Failed to save onboarding data: "));
    logger::log(app.log_dir(), "INFO", "Default categories seeded successfully");
    return Ok();
}

}  // namespace

// A relative path would depend on the working directory of each start, and a NUL would cut the
// path short in system calls. Nothing is created or touched here, so it can run before any other
// step.
Status check_data_path(const std::string& data_path) {
    if (data_path.empty()) return Err("Geen map gekozen");
    if (data_path.find('\0') != std::string::npos) return Err("Gekozen map bevat een ongeldig teken");
    if (!fs::path(data_path).is_absolute()) return Err("Gekozen map moet een volledig pad zijn");
    return Ok();
}

Status write_config(const app::AppHandle& app, const std::string& data_path) {
    const auto& dir = app.config_dir();
    if (!dir) return Err(database::kNoConfigDir);
    LEDGRIN_CHECK(logged(app, create_folder(*dir), "Failed to create config directory: "));
    std::string text;
    // A path needn't be valid UTF-8, and dump throws on text that isn't; the exception is turned
    // into an error before any file is written.
    try {
        text = types::to_json(OnboardingConfig{data_path, true}).dump(2);
    } catch (const types::OJson::exception& e) {
        return Err(e.what());
    }
    return logged(app, util::write_file_atomic(*dir / "config.json", text), "Failed to write config: ");
}

Result<std::optional<OnboardingConfig>> check_onboarding(const app::AppHandle& app) {
    const auto& dir = app.config_dir();
    if (!dir) return Err(database::kNoConfigDir);
    const fs::path file = *dir / "config.json";
    if (!is_present(file)) return std::optional<OnboardingConfig>{};
    LEDGRIN_TRY(std::string text, util::read_text_file(file));
    LEDGRIN_TRY(types::Json json, parse_config(text));
    LEDGRIN_TRY(OnboardingConfig config, types::read<OnboardingConfig>(json));

    const std::optional<OnboardingConfig> not_set_up;
    // An uninitialised configuration is answered before its path is looked at, so a missing folder
    // is no error then.
    if (!config.initialized) return not_set_up;
    // A path with U+0000 names no file the system could open.
    if (config.data_path.find('\0') != std::string::npos) return not_set_up;
    // From here on the configuration names a set-up administration: one that
    // can't be opened now (a folder moved, unplugged or held by another
    // program) is said to be so, never taken for a first start.
    auto refused = [&](const std::string& why) {
        return Err("De administratie in " + config.data_path + " kan niet worden geopend: " + why + ".");
    };
    const fs::path db_file = fs::path(config.data_path) / "ledgrin.db";
    std::error_code ec;
    const fs::file_status folder = fs::status(config.data_path, ec);
    if (!fs::exists(folder)) return refused(gone(ec) ? "de map bestaat niet (meer)" : "geen toegang tot de map");
    if (!fs::is_directory(folder)) return refused("dit is geen map");
    if (!fs::exists(fs::status(db_file, ec)))
        return refused(gone(ec) ? "de map bevat geen ledgrin.db" : "geen toegang tot de map");
    auto conn = db::Connection::open(db_file);
    if (!conn.ok()) return refused(conn.error());
    auto companies = db::query_int(*conn, "SELECT COUNT(*) FROM companies");
    if (!companies.ok()) {
        // The low byte is the primary result code: SQLITE_BUSY_RECOVERY, 261, masks to 5,
        // SQLITE_BUSY. The code belongs to the connection's latest call, so no other query may
        // come between the count and this switch. The default branch passes the unmasked code on.
        switch (sqlite3_extended_errcode(conn->raw()) & 0xff) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                return refused("de database is in gebruik door een ander programma");
            case SQLITE_ERROR:
                return not_set_up;  // no companies table: not an administration of ours
            default: {
                auto cause = db::folder_failure(sqlite3_extended_errcode(conn->raw()), db_file);
                return refused(cause ? *cause : companies.error());
            }
        }
    }
    if (*companies <= 0) return not_set_up;
    return std::optional<OnboardingConfig>(std::move(config));
}

// Both input checks come before the first folder is made, so a refused path or an empty name
// leaves the disk as it was. A later failure can leave folders behind, but a new attempt accepts
// those that exist.
Status initialize_onboarding(const app::AppHandle& app, const std::string& data_path,
                             const OnboardingCompany& company) {
    LEDGRIN_CHECK(check_data_path(data_path));
    LEDGRIN_TRY(std::string name, types::require_non_empty(company.name, "Bedrijfsnaam"));

    logger::log(app.log_dir(), "INFO", "Starting onboarding: data_path=" + data_path);
    const fs::path folder(data_path);
    LEDGRIN_CHECK(logged(app, create_folder(folder), "Failed to create data directory: "));
    LEDGRIN_CHECK(logged(app, create_folder(folder / "attachments"), "Failed to create attachments directory: "));
    logger::log(app.log_dir(), "INFO", "Created directory structure");

    {
        // The inner scope closes this connection before config.json is written, so none of ours is
        // still open on the file when the configuration starts to name it.
        auto conn = db::Connection::open(folder / "ledgrin.db");
        if (!conn.ok()) return logged(app, std::move(conn).take_error(), "Failed to open database: ");
        LEDGRIN_CHECK(fill_database(app, *conn, name, company));
    }

    // Written last, so a failure in the folders or the database leaves any earlier config.json
    // pointing where it did.
    LEDGRIN_CHECK(write_config(app, data_path));
    logger::log(app.log_dir(), "INFO", "Onboarding completed successfully");
    return Ok();
}

}  // namespace commands::data_folder
