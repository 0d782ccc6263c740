// The open test database with one invoice, a credit note on it and a quote,
// for the PDF export, font and mail tests, and the text a PDF shows.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <string>

#include "shell/command_table.h"
#include "support/test_db.h"
#include "support/test_support.h"

namespace pdf_testing {

namespace fs = std::filesystem;

// SetUp writes the three document numbers below into the rows, so changing one here changes the
// database with it. The totals are separate: they are the stored cents as a PDF prints them, and
// must be changed together with the SQL.
inline constexpr const char* kInvoiceNumber = "2025-0042";
// The invoice row's total of 123456 cents, with a dot for thousands and a comma for decimals.
inline constexpr const char* kInvoiceTotal = "€1.234,56";
inline constexpr const char* kCreditNoteNumber = "CN-2025-0001";
// The credit note row stores 6050 cents.
inline constexpr const char* kCreditNoteTotal = "€60,50";
inline constexpr const char* kOfferteNumber = "OFF-2025-0007";
// The quote row stores 242000 cents.
inline constexpr const char* kOfferteTotal = "€2.420,00";

// Runs of white space become one space, so text the layout wrapped still matches.
inline std::string squeeze(const std::string& text) {
    std::string out;
    // Remembers that white space was seen without writing it yet.
    bool space = false;
    for (char c : text) {
        // The form feed is included because pdftotext puts one at the end of a page, so text
        // running over two pages is joined as well.
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f') {
            space = true;
            continue;
        }
        // The space is written only once another character follows and something came before it,
        // so both ends are trimmed: " a \n b " becomes "a b".
        if (space && !out.empty()) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// The output of a poppler tool run on the file ("pdftotext", "pdfimages -list").
inline std::string poppler(const std::string& tool, const fs::path& file, const std::string& tail = "") {
    // The single quotes keep a path with spaces as one shell argument, and `tail` holds what must
    // come after the file name. Errors are merged into the output, so the assertion on the exit
    // status can show them.
    FILE* p = popen((tool + " '" + file.string() + "' " + tail + " 2>&1").c_str(), "r");
    EXPECT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (p) {
        // pclose returns the tool's exit status, so a tool that isn't installed fails here as
        // well, with the shell's message in `out`.
        EXPECT_EQ(pclose(p), 0) << tool << ": " << out;
    }
    return out;
}

// The "-" makes pdftotext write to standard output rather than to a text file beside the PDF.
inline std::string pdf_text(const fs::path& file) { return squeeze(poppler("pdftotext -enc UTF-8", file, "-")); }

// Built in declaration order: the app, then the database opened into it, then the dispatcher that
// runs commands on that app.
struct PdfDocuments : ::testing::Test {
    testing_support::TestApp t;
    testing_support::TestDb db{t};
    shell::Dispatcher d{t.app, shell::command_table()};

    void SetUp() override {
        // Stops before any row is written when the worker's Node packages aren't installed, and
        // tells the developer which command to run.
        ASSERT_TRUE(fs::exists(fs::path(LEDGRIN_SOURCE_DIR) / "typst-worker" / "node_modules"))
            << "run `npm ci --prefix typst-worker` first";
        // The UPDATE needs no WHERE, as TestDb stores a single company. Rows others refer to come
        // first: business, contacts, then each document before its line. Amounts are in cents and
        // agree with each other: 21% of 102030 is 21426 rounded, making 123456; 5000 + 1050 =
        // 6050; 2 x 100000 + 42000 = 242000. The contacts differ on purpose: the invoice and the
        // quote name Anna, only Bart receives invoices and is primary, and the credit note names
        // nobody.
        db.exec(std::string("UPDATE companies SET email = 'ik@bedrijf.nl';"
                            "INSERT INTO businesses (id, company_id, name, email, payment_term) VALUES "
                            "('biz-1', '") +
                testing_support::kCompanyId +
                "', 'Klant Een', 'factuur@klant.nl', 14);"
                "INSERT INTO business_contacts (id, business_id, first_name, middle_name, last_name, email, "
                "receives_invoices, is_primary) VALUES "
                "('c-anna', 'biz-1', 'Anna', 'van', 'Jansen', 'anna@klant.nl', 0, 0),"
                "('c-bart', 'biz-1', 'Bart', NULL, 'Boekhouder', 'boekhouding@klant.nl', 1, 1),"
                "('c-chris', 'biz-1', 'Chris', NULL, 'Zuid', 'chris@klant.nl', 0, 0);"
                "INSERT INTO invoices (id, company_id, business_id, contact_id, invoice_number, invoice_date, "
                "due_date, status, subtotal, vat_total, total) VALUES ('inv-1', '" +
                testing_support::kCompanyId + "', 'biz-1', 'c-anna', '" + kInvoiceNumber +
                "', '2025-06-01', '2025-06-15', 'sent', 102030, 21426, 123456);"
                "INSERT INTO invoice_lines (id, invoice_id, description, quantity, unit_price, vat_rate, total, "
                "created_at) VALUES ('il-1', 'inv-1', 'Ontwerpwerk', 1, 102030, 21, 102030, '2025-06-01T10:00:00');"
                "INSERT INTO credit_notes (id, company_id, business_id, contact_id, original_invoice_id, "
                "credit_note_number, credit_note_date, subtotal, vat_total, total) VALUES ('cn-1', '" +
                testing_support::kCompanyId + "', 'biz-1', NULL, 'inv-1', '" + kCreditNoteNumber +
                "', '2025-06-10', 5000, 1050, 6050);"
                "INSERT INTO credit_note_lines (id, credit_note_id, description, quantity, unit_price, vat_rate, "
                "total) VALUES ('cl-1', 'cn-1', 'Korting', 1, 5000, 21, 5000);"
                "INSERT INTO offertes (id, company_id, business_id, contact_id, offerte_number, offerte_date, "
                "valid_until, status, subject, subtotal, vat_total, total) VALUES ('off-1', '" +
                testing_support::kCompanyId + "', 'biz-1', 'c-anna', '" + kOfferteNumber +
                "', '2025-06-01', '2025-07-01', 'concept', 'Nieuwe website', 200000, 42000, 242000);"
                "INSERT INTO offerte_lines (id, offerte_id, description, quantity, unit_price, vat_rate, total) "
                "VALUES ('ol-1', 'off-1', 'Website', 2, 100000, 21, 200000);");
    }
};

}  // namespace pdf_testing
