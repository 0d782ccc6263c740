// Benchmark data: ten years of a busy freelancer's invoices, credit notes,
// expenses and offertes in a data folder set up the way onboarding sets one up. Deterministic for
// a given seed and "today", so runs compare.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_handle.h"
#include "database/sqlite.h"
#include "util/result.h"

namespace bench {

struct DatasetSize {
    int years = 10;
    int relations = 120;
    int invoices = 20000;
    int lines_per_invoice = 3;
    int credit_notes = 2000;
    int expenses = 0;
    int offertes = 0;
};

struct Dataset {
    std::string company_id;
    std::vector<std::string> business_ids;
    std::vector<std::string> invoice_ids;
    std::vector<std::string> credit_note_ids;
};

// Creates a data folder at `data_dir` through onboarding (schema, company,
// categories, config.json in the app's configuration folder) and opens it
// into the app's database state.
ledgrin::Status open_new_data_folder(const app::AppHandle& app, const std::filesystem::path& data_dir);

// Fills the database in one transaction: relations with a contact each,
// invoices numbered per year with their lines, and credit notes against
// some of them with their counters, expenses with one line each in the
// default categories (most of them paid, some with a supplier) and offertes
// with one line each in every status, numbered per year. Dates run up to the local date today; the
// recent invoices are drafts or sent, the older ones mostly paid.
ledgrin::Result<Dataset> generate(db::Connection& conn, const DatasetSize& size, uint32_t seed = 20250615);

}  // namespace bench
