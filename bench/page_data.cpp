// Writes the ten-year data set of the benchmarks (invoices, credit notes,
// expenses and quotes) to a new data folder, with config.json in the given
// configuration folder, so the program opens it on its next start.
//   page_data <data folder> <configuration folder>
#include <chrono>
#include <filesystem>
#include <iostream>

#include "data_generator.h"
#include "database/database.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: page_data <data folder> <configuration folder>\n";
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
    bench::DatasetSize size;
    size.expenses = 5000;
    size.offertes = 2000;
    auto made = app.database().with_db([&](db::Connection& c) -> ledgrin::Status {
        auto data = bench::generate(c, size);
        if (!data.ok()) return ledgrin::Err(data.error());
        return ledgrin::Ok();
    });
    if (!made.ok()) {
        std::cerr << "generating the data failed: " << made.error() << "\n";
        return 1;
    }
    std::cout << "data: " << size.invoices << " invoices x " << size.lines_per_invoice << " lines, " << size.credit_notes
              << " credit notes, " << size.expenses << " expenses, " << size.offertes << " quotes, " << size.relations
              << " relations over " << size.years << " years, in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()
              << " ms\n";
    app.database().replace(nullptr);
    return 0;
}
