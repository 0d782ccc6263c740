// Invoice commands at the size of ten busy years, called through the
// dispatcher as the page calls them: median time per call against the
// targets. Not a test; run `ledgrin_bench` by hand.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "data_generator.h"
#include "database/database.h"
#include "shell/command_table.h"
#include "shell/dispatcher.h"

namespace {

namespace fs = std::filesystem;
using types::Json;

// The median is compared with a target; the 95th percentile is only printed, to show how far the
// slow calls stray.
struct Figures {
    double median_ms;
    double p95_ms;
};

// runs must be at least 1, since the result is read from the sorted times. For 50 runs the median
// is index 25, the upper of the two middle values, and the 95th percentile is index 47. The
// warm-up passes indexes 0 to 2, which the timed loop then uses again.
Figures measure(int runs, const std::function<void(int)>& call) {
    for (int i = 0; i < 3; ++i) call(i);  // warm the page cache and statement paths
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        call(i);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

}  // namespace

int main() {
    char tmpl[] = "/tmp/ledgrin-bench-XXXXXX";
    // mkdtemp replaces the X's in the array itself, so the array has to be writable and root can
    // be built only afterwards.
    if (!mkdtemp(tmpl)) {
        std::cerr << "mkdtemp failed\n";
        return 1;
    }
    const fs::path root = tmpl;
    // Exit status: 0 when the medians are under their targets, 2 when one is not, and 1 when setup
    // or a command failed.
    int status = 0;
    {
        app::Folders folders;
        folders.config = root / "config";
        folders.log = root / "logs";
        folders.webview = root / "webview";
        app::AppHandle app(folders);
        if (auto st = bench::open_new_data_folder(app, root / "data"); !st.ok()) {
            std::cerr << "setting up the data folder failed: " << st.error() << "\n";
            return 1;
        }
        // The defaults include no expenses or offertes, so these figures come from a database with
        // relations, invoices and credit notes only.
        const bench::DatasetSize size;
        const auto gen_start = std::chrono::steady_clock::now();
        auto data = app.database().with_db([&](db::Connection& c) { return bench::generate(c, size); });
        if (!data.ok()) {
            std::cerr << "generating the data failed: " << data.error() << "\n";
            return 1;
        }
        std::cout << "data: " << size.invoices << " invoices x " << size.lines_per_invoice << " lines, "
                  << data->credit_note_ids.size() << " credit notes, " << size.relations << " relations, generated in "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - gen_start)
                         .count()
                  << " ms\n";

        shell::Dispatcher d(app, shell::command_table());
        size_t answered = 0;
        bool failed = false;
        // Keeps the size of the latest good answer, counting a reply that is not an array as 1.
        // Only the first failure of the whole run is printed, so a command failing 2000 times does
        // not flood the output. The timing relies on the reply arriving before dispatch_or_reject
        // returns.
        const auto run = [&](const std::string& name, const Json& payload) {
            d.dispatch_or_reject(name, payload, [&](ledgrin::Result<types::OJson> r) {
                if (!r.ok()) {
                    if (!failed) std::cerr << name << " failed: " << r.error() << "\n";
                    failed = true;
                    return;
                }
                answered = r->is_array() ? r->size() : 1;
            });
        };

        // The fixed seed asks for the same invoices in each run, and drawing them beforehand keeps
        // that work out of the timings. The 2000 picks match the 2000 timed runs of
        // get_invoice_lines, which uses its run index directly; more runs would need more picks.
        std::mt19937 rng(7);
        std::uniform_int_distribution<size_t> any_invoice(0, data->invoice_ids.size() - 1);
        std::vector<std::string> picks;
        for (int i = 0; i < 2000; ++i) picks.push_back(data->invoice_ids[any_invoice(rng)]);

        const Json lines = Json::array({
            {{"description", "Ontwikkeling"}, {"quantity", 16}, {"unit_price", 9500}, {"vat_rate", 21}, {"total", 152000}},
            {{"description", "Advies"}, {"quantity", 2}, {"unit_price", 12000}, {"vat_rate", 21}, {"total", 24000}},
            {{"description", "Reiskosten"}, {"quantity", 1}, {"unit_price", 4500}, {"vat_rate", 0}, {"total", 4500}},
        });
        // The totals agree with the lines above: 152000 + 24000 + 4500 = 180500, and 21% over the
        // first two is 36960, which makes 217460. Lines and totals have to be changed together.
        const Json create = {{"request",
                              {{"invoice",
                                {{"id", ""}, {"company_id", data->company_id}, {"business_id", data->business_ids[0]},
                                 {"contact_id", nullptr}, {"invoice_number", ""}, {"invoice_date", "2025-06-15"},
                                 {"due_date", "2025-07-15"}, {"status", "draft"}, {"subtotal", 180500},
                                 {"vat_total", 36960}, {"total", 217460}, {"paid_at", nullptr}, {"sent_at", nullptr},
                                 {"notes", nullptr}, {"created_at", ""}}},
                               {"lines", lines}}}};

        struct Row {
            const char* name;
            double target_ms;
            Figures f;
            size_t answered;
        };
        std::vector<Row> rows;
        // answered is read after measure has returned, so the rows column shows the last timed
        // call.
        const auto bench = [&](const char* name, double target, int runs, const std::function<void(int)>& call) {
            const Figures f = measure(runs, call);
            rows.push_back({name, target, f, answered});
        };
        bench("get_invoices", 50, 50, [&](int) { run("get_invoices", Json::object()); });
        bench("get_invoice_lines", 5, 2000, [&](int i) { run("get_invoice_lines", {{"invoiceId", picks[static_cast<size_t>(i)]}}); });
        bench("get_invoice_notifications", 5, 500, [&](int) { run("get_invoice_notifications", {{"daysBeforeDue", 7}}); });
        // Each successful call adds an invoice, 503 in all with the warm-up. Running it last keeps
        // them out of the reads timed above, while the list fetched below comes after them.
        bench("create_invoice_with_lines", 2, 500, [&](int) { run("create_invoice_with_lines", create); });

        // What the window adds before the page sees the list: the answer as text.
        types::OJson list;
        // Fetched once outside the timing, so that the next figure covers only turning the answer
        // into text.
        d.dispatch_or_reject("get_invoices", Json::object(), [&](ledgrin::Result<types::OJson> r) {
            if (r.ok()) list = std::move(r).value();
        });
        size_t bytes = 0;
        // With 10 runs the 95th percentile is index 9, which is simply the slowest run.
        const Figures dump = measure(10, [&](int) { bytes = types::dump(list).size(); });

        std::printf("%-28s %10s %10s %10s %8s  %s\n", "command", "median ms", "p95 ms", "target ms", "rows", "");
        for (const auto& r : rows) {
            const bool met = r.f.median_ms < r.target_ms;
            if (!met) status = 2;
            std::printf("%-28s %10.3f %10.3f %10.1f %8zu  %s\n", r.name, r.f.median_ms, r.f.p95_ms, r.target_ms,
                        r.answered, met ? "ok" : "OVER TARGET");
        }
        std::printf("%-28s %10.3f %10.3f %10s %8zu  (%zu bytes; no target)\n", "dump of get_invoices answer",
                    dump.median_ms, dump.p95_ms, "-", list.size(), bytes);
        // Comes after the loop over the rows so that a failed command outranks a missed target:
        // its times say nothing about the work.
        if (failed) status = 1;
        // Takes the database out of the app before its folder is deleted. The block then ends the
        // dispatcher and the app as well, so neither outlives the files.
        app.database().replace(nullptr);
    }
    std::error_code ec;
    // The overload with an error code does not throw, so a folder that cannot be removed leaves
    // the benchmark's exit status as it is.
    fs::remove_all(root, ec);
    return status;
}
