// Writes ten years of a busy freelancer's bookkeeping (invoices, credit
// notes, expenses, quotes and relations) to a new data folder, with
// config.json in the given configuration folder, so the program opens it on
// its next start. "decade" is that freelancer's own ten years; "tenfold"
// (the default) ten times as much of everything.
//   page_data <data folder> <configuration folder> [decade|tenfold]
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>

#include "data_generator.h"
#include "database/database.h"

int main(int argc, char** argv) {
    const std::string scale = argc == 4 ? argv[3] : "tenfold";
    if ((argc != 3 && argc != 4) || (scale != "decade" && scale != "tenfold")) {
        std::cerr << "usage: page_data <data folder> <configuration folder> [decade|tenfold]\n";
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path config = argv[2];
    app::Folders folders;
    folders.config = config;
    folders.log = config / "logs";
    folders.webview = config / "webview";
    app::AppHandle app(folders);
    if (auto st = bench::open_new_data_folder(app, argv[1]); !st.ok()) {
        std::cerr << "setting up the data folder failed: " << st.error() << "\n";
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const int times = scale == "decade" ? 1 : 10;
    bench::DatasetSize size;
    size.relations = 60 * times;
    size.invoices = 2000 * times;
    size.credit_notes = 200 * times;
    size.expenses = 500 * times;
    size.offertes = 200 * times;
    auto made = app.database().with_db([&](db::Connection& c) -> ledgrin::Status {
        auto data = bench::generate(c, size);
        if (!data.ok()) return ledgrin::Err(data.error());
        return ledgrin::Ok();
    });
    if (!made.ok()) {
        std::cerr << "generating the data failed: " << made.error() << "\n";
        return 1;
    }
    std::cout << "data (" << scale << "): " << size.invoices << " invoices x " << size.lines_per_invoice << " lines, " << size.credit_notes
              << " credit notes, " << size.expenses << " expenses, " << size.offertes << " quotes, " << size.relations
              << " relations over " << size.years << " years, in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()
              << " ms\n";
    app.database().replace(nullptr);
    return 0;
}
