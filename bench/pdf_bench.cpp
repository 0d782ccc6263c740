// PDF render benchmark (not a test): markup generation plus compilation of
// a one-page invoice through the warm render worker, median over 50 runs,
// and the cold first render of a new worker. Writes the markup it renders
// to bench/results/invoice.typ so bench/pdf can time the engine alone on it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "pdf/render_data.h"
#include "pdf/typst_engine.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Fixed data with no clock or random values, so each render gets the same input and the times can
// be compared between runs.
pdf::InvoiceRenderData sample_invoice() {
    pdf::InvoiceRenderData d;
    d.company = types::Company{.id = "00000000-0000-0000-0000-000000000001", .name = "Studio Voorbeeld",
                               .legal_form = "sole_proprietor", .address = "Dorpsstraat 1\n1234 AB Utrecht",
                               .country = "NL", .kvk_number = "12345678", .vat_number = "NL001234567B01",
                               .iban = "NL91ABNA0417164300", .default_payment_term = 30, .date_format = "DD-MM-YYYY",
                               .currency = "EUR", .currency_symbol = "€", .decimal_separator = ",",
                               .thousands_separator = ".", .created_at = "2025-01-01 00:00:00"};
    d.business = types::Business{.id = "b1", .company_id = d.company.id, .name = "Klant BV",
                                 .address = "Kade 5, 1011 AA Amsterdam", .is_customer = true, .is_active = true};
    d.invoice = types::Invoice{.id = "i1", .company_id = d.company.id, .business_id = "b1",
                               .invoice_number = "INV-2025-0042", .invoice_date = "2025-03-07",
                               .due_date = "2025-04-06", .status = "draft", .subtotal = 157500,
                               .vat_total = 33075, .total = 190575};
    // In Typst markup // starts a comment, so the second description prints in full only if the
    // markup generator escapes it.
    const char* descriptions[] = {"Ontwerp huisstijl", "Uren week 12//13", "Drukwerk"};
    const double quantities[] = {10, 4.5, 1};
    const int64_t prices[] = {9500, 8500, 23250};
    for (int i = 0; i < 3; ++i)
        d.lines.push_back(types::InvoiceLine{.description = descriptions[i], .quantity = quantities[i],
                                             .unit_price = prices[i], .vat_rate = 21.0,
                                             .total = static_cast<int64_t>(quantities[i] * prices[i])});
    return d;
}

}  // namespace

int main() {
    auto script = pdf::find_worker_script();
    if (!script) {
        std::fprintf(stderr, "pdf_bench: typst-worker/worker.mjs not found (run npm ci in typst-worker)\n");
        return 1;
    }
    const auto data = sample_invoice();
    // Worked out once, before any clock starts, so neither the cold nor the warm figure includes
    // it.
    const auto settings = pdf::render_settings_for(data.company, std::nullopt);

    pdf::WorkerTypstEngine engine({.script = *script});
    // The clock starts after the engine is constructed, so the cold figure covers the markup and
    // the first compile with whatever that compile has to start. It must stay the first compile on
    // this engine, or it would measure a warm one.
    auto t0 = Clock::now();
    auto first = engine.compile({pdf::invoice_typst(data, settings, std::nullopt), {}, {}});
    const double cold = ms_since(t0);
    if (!first.ok()) {
        std::fprintf(stderr, "pdf_bench: %s\n", first.error().c_str());
        return 1;
    }
    std::vector<double> warm;
    for (int i = 0; i < 50; ++i) {
        auto t = Clock::now();
        // The markup is built again inside the timed part, since the warm figure is for markup and
        // compilation together. The variable shares its name with the namespace; that works
        // because a name before :: is looked up only among namespaces and types.
        auto pdf = engine.compile({pdf::invoice_typst(data, settings, std::nullopt), {}, {}});
        // The time is taken before the result is checked. One failed render ends the program
        // without figures, as a quick failure would pull the median down.
        warm.push_back(ms_since(t));
        if (!pdf.ok()) return 1;
    }
    std::sort(warm.begin(), warm.end());
    // ofstream does not create folders, so this has to come first. The path is relative, so the
    // file lands under the directory the program is started from.
    std::filesystem::create_directories("bench/results");
    std::ofstream("bench/results/invoice.typ") << pdf::invoice_typst(data, settings, std::nullopt);
    std::printf("cold first render (worker start + compile): %.1f ms (target < 600)\n", cold);
    // Index 25 is the upper of the two middle values of 50 and has to follow the loop count if
    // that changes. The targets are only printed here; missing one does not change the exit
    // status.
    std::printf("warm markup + compile, median of 50: %.1f ms (min %.1f, max %.1f; target < 30)\n", warm[25],
                warm.front(), warm.back());
    return 0;
}
