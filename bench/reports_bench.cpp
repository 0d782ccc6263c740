// Median time per call of the report and dashboard commands on ten years of
// bookkeeping from the shared generator: 20,000 invoices with 3 lines each,
// 2,000 credit notes, 10,000 expenses and 2,000 offertes, ending today. Not a
// test: run it by hand (`build/bench/reports_bench [calls]`) and read the figures.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_handle.h"
#include "data_generator.h"
#include "database/database.h"
#include "shell/command_table.h"
#include "shell/dispatcher.h"
#include "util/clock.h"

namespace fs = std::filesystem;
using types::Json;

namespace {

// One row of the table. The payload is also printed as the row's label, which tells repeated calls
// of one command apart.
struct Call {
    std::string command;
    Json payload;
};

// Runs calls + 3 times and drops the first three. calls must be at least 1, or there would be no
// time to take the median of.
double median_ms(const shell::Dispatcher& d, const Call& c, int calls) {
    std::vector<double> ms;
    for (int i = 0; i < calls + 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // Starts as false for each call, so a reply that never comes counts as a failure too. The
        // first failure ends the whole program, and rows already printed stay on the screen.
        bool ok = false;
        d.dispatch(c.command, c.payload, [&](ledgrin::Result<types::OJson> r) {
            ok = r.ok();
            if (!ok) std::fprintf(stderr, "%s: %s\n", c.command.c_str(), r.error().c_str());
        });
        const auto end = std::chrono::steady_clock::now();
        if (!ok) std::exit(1);
        if (i >= 3) ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());  // after warm-up
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, which max turns into a single call. The default
    // of 51 is odd, so the median at index 25 has 25 times on either side.
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 51;
    std::string tmpl = (fs::temp_directory_path() / "ledgrin-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    const fs::path root = tmpl;
    const int year = util::local_year_now();

    app::Folders folders;
    folders.config = root / "config";
    folders.log = root / "logs";
    const app::AppHandle app(folders);
    if (auto st = bench::open_new_data_folder(app, root / "data"); !st.ok()) {
        std::fprintf(stderr, "setting up the data folder failed: %s\n", st.error().c_str());
        return 1;
    }
    // Years, invoices, lines and credit notes keep their defaults. Expenses and offertes default
    // to 0 and have to be set here, or the reports on them would run over empty tables.
    bench::DatasetSize size;
    size.relations = 200;
    size.expenses = 10000;
    size.offertes = 2000;
    const auto start = std::chrono::steady_clock::now();
    auto data = app.database().with_db([&](db::Connection& c) -> ledgrin::Result<bench::Dataset> {
        LEDGRIN_TRY(auto generated, bench::generate(c, size));
        // Gathers the statistics SQLite's query planner uses. It has to follow generate, since
        // statistics from nearly empty tables could lead to other query plans. Its time is part of
        // the generation time printed below.
        LEDGRIN_CHECK(c.exec("ANALYZE"));
        return generated;
    });
    if (!data.ok()) {
        std::fprintf(stderr, "generating the data failed: %s\n", data.error().c_str());
        return 1;
    }
    std::printf("generated %d years up to %d in %.1f s\n", size.years, year,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    const shell::Dispatcher d(app, shell::command_table());
    const std::string company_id = data->company_id;

    // The data stops today, so the current year is usually incomplete; last year is covered from
    // January to December.
    const int last = year - 1;
    const std::vector<Call> plan = {
        {"get_available_years", Json::object()},
        {"get_available_months", {{"year", last}}},
        {"get_available_quarters", {{"year", last}}},
        {"get_monthly_revenue", {{"year", last}}},
        {"get_monthly_revenue", {{"year", last}, {"quarter", 2}}},
        {"get_monthly_revenue", {{"year", last}, {"month", 5}}},
        {"get_monthly_expenses", {{"year", last}}},
        {"get_expenses_by_category", {{"year", last}}},
        {"get_expenses_by_category", {{"year", last}, {"quarter", 2}}},
        {"get_expenses_by_category", {{"year", last}, {"month", 5}}},
        {"get_dashboard_stats", {{"companyId", company_id}}},
        {"get_offerte_dashboard_stats", Json::object()},
    };
    std::printf("%-28s %-26s %10s\n", "command", "arguments", "median ms");
    for (const auto& c : plan)
        std::printf("%-28s %-26s %10.2f\n", c.command.c_str(), c.payload.dump().c_str(), median_ms(d, c, calls));

    // app lives until main returns, so the database has to be taken out of it by hand before the
    // folder is deleted.
    app.database().replace(nullptr);
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
