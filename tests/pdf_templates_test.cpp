/*
 * Builds the Typst markup of invoices, credit notes and quotes in six designs and checks it in two
 * ways: as text, and as the words that pdftotext reads back from the compiled PDF. In the printed
 * tests data runs from the fixture functions through Documents::markup, the engine, printed() and
 * squeeze() to the expect helpers. Documents reads its data when markup() is called, so changes
 * have to come before that. The block and design tests compare markup strings and need no engine,
 * while the PdfTemplates tests need node and pdftotext. The last test looks at where words stand
 * on the page.
 */
#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pdf/compile.h"
#include "pdf/format.h"
#include "pdf/render_data.h"
#include "pdf/templates.h"
#include "pdf/typst_engine.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf::templates;
using testing_support::TempDir;

// The printed tests loop over this list and name the exceptions per design. A design added here is
// therefore expected to print what modern prints until an exception is written for it.
const char* const kDesigns[] = {"modern", "classic", "minimal", "bold", "studio", "footer"};
enum class Kind { Invoice, CreditNote, Offerte };
// The loops take their kinds from this array and not from the enum, so a new kind has to be added
// here as well as in the switches.
const Kind kKinds[] = {Kind::Invoice, Kind::CreditNote, Kind::Offerte};

const char* kind_name(Kind k) {
    switch (k) {
        case Kind::Invoice: return "invoice";
        case Kind::CreditNote: return "credit note";
        case Kind::Offerte: return "quote";
    }
    return "";
}

// ---- fixture -----------------------------------------------------------------

types::Company company() {
    // The colours, logo settings and invoice_template are left out, so the tests see their
    // defaults. The payment term is 30 and the customer's is 14, which makes it visible which of
    // the two gets printed.
    return types::Company{.id = "00000000-0000-0000-0000-000000000001",
                          .name = "Studio Noord",
                          .legal_form = "eenmanszaak",
                          .address = "Hoofdstraat 1\n1234 AB Groningen",
                          .country = "Nederland",
                          .kvk_number = "12345678",
                          .vat_number = "NL123456789B01",
                          .iban = "NL91ABNA0417164300",
                          .bic = "ABNANL2A",
                          .default_payment_term = 30,
                          .email = "info@studionoord.nl",
                          .phone = "050 1234567",
                          .date_format = "DD-MM-YYYY",
                          .currency = "EUR",
                          .currency_symbol = "€",
                          .decimal_separator = ",",
                          .thousands_separator = ".",
                          .created_at = "2024-01-01 00:00:00"};
}

types::Business business() {
    // The term of 14 days goes before the company's 30: the printed invoices are expected to say
    // "14 dagen".
    return types::Business{.id = "b1",
                           .company_id = "00000000-0000-0000-0000-000000000001",
                           .name = "Klant en Co",
                           .address = "Marktplein 5\n9711 AA Groningen",
                           .vat_number = "NL999999999B01",
                           .payment_term = 14,
                           .is_customer = true,
                           .is_active = true,
                           .created_at = "2024-01-01 00:00:00"};
}

// A template because invoice and quote lines are separate types with the same member names.
// Amounts are in cents. The totals add up to 100000 + 40000 + 10000 = 150000. The VAT is 21000 at
// 21%, 3600 at 9% and 550 at 5.5%, together 25150, so the documents come to 175150. Change a line
// and the stored totals and expected texts have to follow.
template <class Line>
std::vector<Line> lines() {
    return {
        Line{.description = "Ontwerp huisstijl", .quantity = 10, .unit_price = 10000, .vat_rate = 21, .total = 100000},
        Line{.description = "Drukwerk", .quantity = 1, .unit_price = 40000, .vat_rate = 9, .total = 40000},
        Line{.description = "Advies", .quantity = 2, .unit_price = 5000, .vat_rate = 5.5, .total = 10000},
    };
}

pdf::InvoiceRenderData invoice_data() {
    return pdf::InvoiceRenderData{
        .company = company(),
        .business = business(),
        .invoice = types::Invoice{.id = "i1",
                                  .invoice_number = "2024-0042",
                                  .invoice_date = "2024-03-05",
                                  .due_date = "2024-03-19",
                                  .status = "draft",
                                  .subtotal = 150000,
                                  .vat_total = 1,  // not what is printed: VAT comes from the lines
                                  .total = 175150,
                                  .notes = "Graag het factuurnummer vermelden."},
        .lines = lines<types::InvoiceLine>(),
        .contact_name = "Jan van Dijk"};
}

// The lines are of the invoice line type here too; credit_note_lines_as_invoice_lines makes them
// from stored credit note lines. The original invoice's number and date differ from the credit
// note's own, so a mix-up shows in the print.
pdf::CreditNoteRenderData credit_note_data() {
    return pdf::CreditNoteRenderData{
        .company = company(),
        .business = business(),
        .credit_note = types::CreditNote{.id = "c1",
                                         .credit_note_number = "CN-2024-0001",
                                         .credit_note_date = "2024-04-02",
                                         .status = "draft",
                                         .subtotal = 150000,
                                         .vat_total = 25150,
                                         .total = 175150,
                                         .notes = "Creditering wegens annulering."},
        .original_invoice_number = "2024-0042",
        .original_invoice_date = "2024-03-05",
        .lines = lines<types::InvoiceLine>(),
        .contact_name = "Jan van Dijk"};
}

// Here the document comes first and the lines last, unlike in the other two. Designated
// initialisers have to follow the order in which the struct declares its members, so this order
// cannot be made the same as the others.
pdf::OfferteRenderData offerte_data() {
    return pdf::OfferteRenderData{
        .offerte = types::Offerte{.id = "o1",
                                  .offerte_number = "OF-2024-0007",
                                  .offerte_date = "2024-01-31",
                                  .valid_until = "2024-03-01",
                                  .status = "concept",
                                  .effective_status = "concept",
                                  .subject = "Nieuwe website",
                                  .intro_text = "Hierbij ontvangt u onze offerte.",
                                  .outro_text = "Wij zien uw reactie graag tegemoet.",
                                  .subtotal = 150000,
                                  .vat_total = 25150,
                                  .total = 175150,
                                  .notes = "Prijzen zijn exclusief reiskosten."},
        .company = company(),
        .business = business(),
        .contact_name = "Jan van Dijk",
        .lines = lines<types::OfferteLine>()};
}

// A fresh set of all three kinds. Each object calls the fixture functions anew, so a test can
// change its own copy without touching another test's.
struct Documents {
    pdf::InvoiceRenderData invoice = invoice_data();
    pdf::CreditNoteRenderData credit_note = credit_note_data();
    pdf::OfferteRenderData offerte = offerte_data();

    // Each kind holds its own copy of the company, so a changed setting has to be applied three
    // times. Changing only one would leave the other kinds printing the fixture's values.
    void for_all_companies(const std::function<void(types::Company&)>& fn) {
        fn(invoice.company);
        fn(credit_note.company);
        fn(offerte.company);
    }
    void for_all_businesses(const std::function<void(types::Business&)>& fn) {
        fn(invoice.business);
        fn(credit_note.business);
        fn(offerte.business);
    }

    // The settings are made from the document's own company, and the design's name is written over
    // them afterwards. A template stored with the company therefore has no effect on what this
    // returns, while its colours and logo settings do.
    std::string markup(Kind kind, const std::string& design, std::optional<pdf::Logo> logo = std::nullopt,
                       const std::optional<std::string>& font = std::nullopt) const {
        switch (kind) {
            case Kind::Invoice: {
                auto s = pdf::render_settings_for(invoice.company, logo);
                s.template_name = design;
                return pdf::invoice_typst(invoice, s, font);
            }
            case Kind::CreditNote: {
                auto s = pdf::render_settings_for(credit_note.company, logo);
                s.template_name = design;
                return pdf::credit_note_typst(credit_note, s, font);
            }
            case Kind::Offerte: {
                auto s = pdf::render_settings_for(offerte.company, logo);
                s.template_name = design;
                return pdf::offerte_typst(offerte, s, font);
            }
        }
        return {};
    }
};

// ---- engine and text ---------------------------------------------------------

pdf::TypstEngine& engine() {
    // Made at the first call and kept until the program ends, so the tests that compile share one
    // engine, and tests that only compare markup do not create it.
    static pdf::WorkerTypstEngine e(pdf::WorkerTypstEngine::Options{
        "node", std::string(LEDGRIN_SOURCE_DIR) + "/typst-worker/worker.mjs", std::chrono::seconds(60)});
    return e;
}

// Runs of white space (line ends included) become one space, so text that the
// layout wrapped still matches.
std::string squeeze(const std::string& text) {
    // White space is held back until the next other character arrives, so it also disappears at
    // both ends: " a \n b " gives "a b". The form feed is in the list because pdftotext puts one
    // between pages, so a text that runs over a page end still matches.
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f') {
            space = true;
            continue;
        }
        if (space && !out.empty()) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

class PdfTemplates : public ::testing::Test {
protected:
    // Compiles the markup and returns the text pdftotext reads, squeezed.
    std::string printed(const std::string& markup, const std::vector<pdf::MappedFile>& files = {}) {
        auto pdf = engine().compile(pdf::TypstJob{markup, {}, files});
        EXPECT_TRUE(pdf.ok()) << pdf.error();
        // A failed compile has already been reported above. The empty text then makes expect_shows
        // fail as well, but expect_hides would pass on it.
        if (!pdf.ok()) return "";
        const fs::path file = dir_ / "doc.pdf";
        EXPECT_TRUE(pdf::write_pdf_file(*pdf, file.string()).ok());
        // The final hyphen sends the text to standard output, which is read to its end before
        // pclose waits for the program. If popen gives null, the loop and the close are skipped
        // and the text stays empty.
        FILE* p = popen(("pdftotext -enc UTF-8 '" + file.string() + "' -").c_str(), "r");
        std::string out;
        char buf[4096];
        size_t n;
        while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        if (p) {
            // pclose returns the wait status, and 0 means that pdftotext ended normally with exit
            // code 0.
            EXPECT_EQ(pclose(p), 0);
        }
        return squeeze(out);
    }

    TempDir dir_;
};

// The wanted texts are squeezed the same way as the page, so both sides have single spaces. It is
// a plain substring search over the whole document and says nothing about place or order.
void expect_shows(const std::string& text, const std::vector<std::string>& wanted, const std::string& where) {
    for (const auto& w : wanted) EXPECT_NE(text.find(squeeze(w)), std::string::npos) << where << ": " << w << "\n---\n" << text;
}

// Narrow columns may wrap even a short text between two of its characters;
// this compares with all white space removed.
void expect_shows_unwrapped(const std::string& text, const std::vector<std::string>& wanted, const std::string& where) {
    // squeeze() has turned line ends into spaces, so removing spaces is enough: an amount broken
    // into "€97, 50" becomes "€97,50". The price is a looser match, since words that merely stand
    // next to each other are joined too.
    auto strip = [](std::string t) {
        std::erase(t, ' ');
        return t;
    };
    const std::string flat = strip(text);
    for (const auto& w : wanted) {
        EXPECT_NE(flat.find(strip(squeeze(w))), std::string::npos) << where << ": " << w << "\n---\n" << text;
    }
}

// An empty page passes this check, so the tests call expect_shows on the same text first.
void expect_hides(const std::string& text, const std::vector<std::string>& unwanted, const std::string& where) {
    for (const auto& w : unwanted) EXPECT_EQ(text.find(squeeze(w)), std::string::npos) << where << ": " << w << "\n---\n" << text;
}

// ---- every design prints every part of the document ------------------------

TEST_F(PdfTemplates, EveryDesignPrintsTheDocument) {
    const Documents docs;
    // What each design has to print for each kind. The three VAT amounts are worked out from the
    // lines, and the invoice fixture stores a wrong vat_total to prove it. The rate reads 5.5%
    // with a point although the amounts use commas, because format_vat_rate takes no number
    // format.
    const std::vector<std::string> common = {
        "Studio Noord", "Hoofdstraat 1", "1234 AB Groningen", "12345678", "NL123456789B01", "Klant en Co",
        "t.a.v. Jan van Dijk", "Marktplein 5", "9711 AA Groningen", "NL999999999B01", "Ontwerp huisstijl",
        "Drukwerk", "Advies", "€100,00", "€1.000,00", "€400,00", "BTW 21%", "€210,00", "BTW 9%", "€36,00",
        "BTW 5.5%", "€5,50", "€1.500,00", "€1.751,50", "Hartelijk dank voor uw opdracht", "Gemaakt met ledgrin.nl"};
    for (const std::string design : kDesigns) {
        for (Kind kind : kKinds) {
            const std::string where = design + " " + kind_name(kind);
            const std::string markup = docs.markup(kind, design);
            // The character « marks a slot in a template. One left in the markup means that a
            // value was never put in its place.
            EXPECT_EQ(markup.find("\u00ab"), std::string::npos) << where << ": a slot was left unfilled";
            const std::string text = printed(markup);
            expect_shows(text, common, where);
            switch (kind) {
                case Kind::Invoice:
                    expect_shows(text, {"FACTUUR", "2024-0042", "05-03-2024", "NL91ABNA0417164300"}, where);
                    // The conditions here and below mark parts that a design need not print. Most
                    // do not prove that the part is absent; for minimal,
                    // ContextValuesOfInvoicesAndCreditNotes checks that the due date is really not
                    // in the markup.
                    if (design != "minimal") expect_shows(text, {"19-03-2024"}, where);
                    if (design != "minimal" && design != "studio") {
                        expect_shows(text, {"14 dagen", "ABNANL2A", "Betaalinformatie"}, where);
                    }
                    if (design != "studio") expect_shows(text, {"Graag het factuurnummer vermelden."}, where);
                    break;
                case Kind::CreditNote:
                    expect_shows(text, {"CREDITNOTA", "CN-2024-0001", "02-04-2024", "Referentie", "2024-0042",
                                        "NL91ABNA0417164300"},
                                 where);
                    if (design != "minimal") expect_shows(text, {"Referentie: factuur 2024-0042"}, where);
                    if (design != "minimal" && design != "studio") expect_shows(text, {"05-03-2024"}, where);
                    if (design != "studio") expect_shows(text, {"Creditering wegens annulering."}, where);
                    break;
                case Kind::Offerte:
                    expect_shows(text, {"OFFERTE", "OF-2024-0007", "31-01-2024", "01-03-2024", "Betreft",
                                        "Nieuwe website", "Hierbij ontvangt u onze offerte.",
                                        "Wij zien uw reactie graag tegemoet.", "Prijzen zijn exclusief reiskosten."},
                                 where);
                    // On a quote just the footer design should print the IBAN. The other five have
                    // to leave it out, although the company has one.
                    if (design == "footer") {
                        expect_shows(text, {"NL91ABNA0417164300"}, where);
                    } else {
                        expect_hides(text, {"NL91ABNA0417164300"}, where);
                    }
                    break;
            }
        }
    }
}

TEST_F(PdfTemplates, EveryDesignPrintsQuantitiesThatMultiplyOut) {
    Documents docs;
    // The printed quantity times the price has to give the printed total: 0.125 x 780.00 = 97.50.
    // With the quantity cut to 0,12 a reader would get 93.60. The third line gives 1.23456 x 78000
    // = 96295.68 cents, stored as 96296.
    docs.invoice.lines = {
        {.description = "Uren", .quantity = 0.125, .unit_price = 78000, .vat_rate = 21, .total = 9750},
        {.description = "Ritten", .quantity = 2.5, .unit_price = 1000, .vat_rate = 21, .total = 2500},
        {.description = "Advies", .quantity = 1.23456, .unit_price = 78000, .vat_rate = 21, .total = 96296}};
    docs.credit_note.lines = docs.invoice.lines;
    docs.offerte.lines = {
        {.description = "Uren", .quantity = 0.125, .unit_price = 78000, .vat_rate = 21, .total = 9750},
        {.description = "Ritten", .quantity = 2.5, .unit_price = 1000, .vat_rate = 21, .total = 2500},
        {.description = "Advies", .quantity = 1.23456, .unit_price = 78000, .vat_rate = 21, .total = 96296}};
    for (const std::string design : kDesigns) {
        for (Kind kind : kKinds) {
            const std::string where = design + " " + kind_name(kind);
            expect_shows_unwrapped(printed(docs.markup(kind, design)),
                                   {"0,125", "€780,00", "€97,50", "2,50", "1,23456", "€962,96"}, where);
        }
    }
}

TEST_F(PdfTemplates, HiddenCompanyNameKorAndLogoSettingsShowInEveryDesign) {
    Documents docs;
    // The settings are combined in one document to show that they work together. The size of 9000
    // is far over the limit and comes out as 500pt. The colour #112233 is read in pairs as 17, 34,
    // 51.
    docs.for_all_companies([](types::Company& c) {
        c.hide_company_name_in_invoice = true;
        c.is_kor = true;
        c.logo_alignment = "right";
        c.logo_size = 9000;
        c.primary_color = "#112233";
    });
    testing_support::write_text(dir_ / "attachments" / "logo.svg",
                                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                                "<rect width=\"10\" height=\"10\" fill=\"red\"/></svg>");
    // The stored path uses a backslash. The mapping and the markup both turn it into a slash, and
    // the two have to agree, because the engine finds the image by the name that the markup uses.
    const auto mapping = pdf::logo_file_mapping(dir_.path(), "attachments\\logo.svg");
    ASSERT_TRUE(mapping.has_value());
    for (const std::string design : kDesigns) {
        for (Kind kind : kKinds) {
            const std::string where = design + " " + kind_name(kind);
            const std::string markup = docs.markup(kind, design, pdf::Logo{"attachments\\logo.svg", std::nullopt});
            EXPECT_NE(markup.find("#image(\"attachments/logo.svg\", height: 500pt)"), std::string::npos) << where;
            EXPECT_NE(markup.find("rgb(17, 34, 51)"), std::string::npos) << where;
            const std::string text = printed(markup, {*mapping});
            expect_shows(text, {"Vrijgesteld van btw op grond van de kleineondernemersregeling (KOR)"}, where);
            // Two settings show here: the hidden company name, and the KOR sentence that takes the
            // place of the closing thanks.
            expect_hides(text, {"Studio Noord", "Hartelijk dank"}, where);
        }
    }
}

// ---- hostile texts in every slot ---------------------------------------------

// Each stored text starts with the hostile text (where markup would take
// effect) and ends with a tag of its own, so every slot is found on its own.
// The texts are short, so no column wraps them.
TEST_F(PdfTemplates, StoredTextsInEverySlotPrintAsTypedAndReadNoFile) {
    // Each text has a meaning in Typst: a call that also closes brackets, comments, emphasis, math
    // and references, or a mark that counts at the start of a line. A new variant must not contain
    // DD, MM or YYYY, since it also goes into the date pattern, where those letters would be
    // filled in.
    const std::pair<const char*, std::string> variants[] = {
        {"code", "#x()])["},     {"comments", "12//13/*"},  {"emphasis", "*v*_s_`r`"}, {"math", "$m$<l>@r"},
        {"symbols", "~&%^{}"},   {"backslashes", "C:\\u{41}\\"}, {"heading", "= K"}, {"list", "- L"},
        {"enum", "1. T"},        {"term", "/ T: x"},        {"soft hyphen", "a-?b"},
    };
    for (const auto& [name, h] : variants) {
        auto tagged = [&h = h](const char* tag) { return h + " " + tag; };
        Documents docs;
        docs.for_all_companies([&](types::Company& c) {
            c.name = tagged("CN");
            // Two lines, because the second one starts a line of its own, where a heading or list
            // mark would take effect again. The notes and line descriptions below do the same.
            c.address = tagged("CA") + "\n" + tagged("CB");
            c.kvk_number = tagged("KV");
            c.vat_number = tagged("CV");
            c.iban = tagged("IB");
            c.bic = tagged("BI");
            c.email = tagged("EM");
            c.phone = tagged("PH");
            c.date_format = h + " DD-MM-YYYY";
        });
        // The stored money settings get a document of their own: wide amounts
        // squeeze the description column until it wraps too often to read back.
        Documents money;
        // The decimal separator keeps its fixture value, so the expected line total is the hostile
        // text, 1, the hostile text again and then 000,00.
        money.for_all_companies([&](types::Company& c) {
            c.currency_symbol = h;
            c.thousands_separator = h;
        });
        docs.for_all_businesses([&](types::Business& b) {
            b.name = tagged("BN");
            b.address = tagged("BA") + "\n" + tagged("BB");
            b.vat_number = tagged("BV");
        });
        for (auto* contact : {&docs.invoice.contact_name, &docs.credit_note.contact_name, &docs.offerte.contact_name}) {
            *contact = tagged("CP");
        }
        docs.invoice.invoice.invoice_number = tagged("NR");
        docs.invoice.invoice.notes = tagged("NO") + "\n" + tagged("NP");
        docs.credit_note.credit_note.credit_note_number = tagged("NR");
        docs.credit_note.credit_note.notes = tagged("NO") + "\n" + tagged("NP");
        docs.credit_note.original_invoice_number = tagged("ON");
        docs.offerte.offerte.offerte_number = tagged("NR");
        docs.offerte.offerte.notes = tagged("NO") + "\n" + tagged("NP");
        docs.offerte.offerte.subject = tagged("SU");
        // The blank line makes two paragraphs, so the start of the second has to be guarded as
        // well as the first.
        docs.offerte.offerte.intro_text = tagged("IN") + "\n\n" + tagged("IP");
        docs.offerte.offerte.outro_text = tagged("OU");
        for (auto& l : docs.invoice.lines) l.description = tagged("LD") + "\n" + tagged("LE");
        for (auto& l : docs.credit_note.lines) l.description = tagged("LD") + "\n" + tagged("LE");
        for (auto& l : docs.offerte.lines) l.description = tagged("LD") + "\n" + tagged("LE");

        for (const std::string design : kDesigns) {
            for (Kind kind : kKinds) {
                const std::string where = std::string(name) + ", " + design + " " + kind_name(kind);
                const std::string text = printed(docs.markup(kind, design));
                const bool offerte = kind == Kind::Offerte;
                std::vector<std::string> shown;
                // These tags have to appear in each design and kind. The ones added below follow
                // the same conditions as in EveryDesignPrintsTheDocument, so a change to what a
                // design prints has to be made in both tests.
                for (const char* tag : {"CN", "CA", "CB", "KV", "CV", "EM", "PH", "BN", "BA", "BB", "BV", "NR", "LD", "LE"}) {
                    shown.push_back(tagged(tag));
                }
                shown.push_back("t.a.v. " + tagged("CP"));
                // The date as the pattern fills it in, different for each kind. The hostile text
                // in front of it comes from date_format.
                const char* day = kind == Kind::Invoice ? "05-03-2024" : kind == Kind::CreditNote ? "02-04-2024" : "31-01-2024";
                shown.push_back(h + " " + day);
                if (!offerte || design == "footer") shown.push_back(tagged("IB"));
                if (offerte) {
                    for (const char* tag : {"SU", "IN", "IP", "OU", "NO", "NP"}) shown.push_back(tagged(tag));
                } else if (design != "studio") {
                    shown.push_back(tagged("NO"));
                    shown.push_back(tagged("NP"));
                }
                if (!offerte && design != "minimal" && design != "studio") shown.push_back(tagged("BI"));
                if (kind == Kind::CreditNote) shown.push_back(tagged("ON"));
                expect_shows_unwrapped(text, shown, where);
                // A line total, with the stored symbol and separator.
                expect_shows_unwrapped(printed(money.markup(kind, design)), {h + "1" + h + "000,00"}, where);
            }
        }
    }
}

// ---- the shared blocks ---------------------------------------------------------

TEST(PdfTemplateBlocks, CompanyFieldsCustomerAndFooterLines) {
    // Absent and empty fields are both skipped, so no label or empty line is left behind. The name
    // is not one of these fields. The remaining lines are joined by a forced break and two spaces,
    // and an address of two lines counts as two.
    types::Company only_address{.name = "Bedrijf", .address = "Straat 1"};
    EXPECT_EQ(company_field_lines(only_address, STANDARD_COMPANY_FIELDS), "Straat 1");
    types::Company nothing{.name = "", .address = "", .kvk_number = "", .email = ""};
    EXPECT_EQ(company_field_lines(nothing, STANDARD_COMPANY_FIELDS), "");
    types::Company full = company();
    EXPECT_EQ(company_field_lines(full, STANDARD_COMPANY_FIELDS),
              "Hoofdstraat 1 \\\n  1234 AB Groningen \\\n  Tel: 050 1234567 \\\n  Email: info\\@studionoord.nl "
              "\\\n  KvK: 12345678 \\\n  BTW: NL123456789B01");
    // The list passed in decides order and labels: with the same company, this one drops "Email:",
    // puts the VAT number before the KvK number and adds the IBAN.
    EXPECT_EQ(company_field_lines(full, STUDIO_INVOICE_COMPANY_FIELDS),
              "Hoofdstraat 1 \\\n  1234 AB Groningen \\\n  Tel: 050 1234567 \\\n  info\\@studionoord.nl \\\n  "
              "BTW nr.: NL123456789B01 \\\n  KvK: 12345678 \\\n  IBAN: NL91ABNA0417164300");

    types::Business bare{.name = "Klant"};
    // A contact of only spaces counts as none, so no empty "t.a.v." line appears.
    EXPECT_EQ(customer_info_lines(bare, std::string("  ")), "*Klant*");
    EXPECT_EQ(customer_info_lines(bare, std::nullopt), "*Klant*");
    types::Business b = business();
    // Carriage returns and blank lines inside the address are dropped, so these four line ends
    // leave two lines. The contact's name is trimmed as well.
    b.address = "Marktplein 5\r\n\r\n9711 AA Groningen\n";
    EXPECT_EQ(customer_info_lines(b, std::string(" Jan ")),
              "*Klant en Co* \\\n  t.a.v. Jan \\\n  Marktplein 5 \\\n  9711 AA Groningen \\\n  BTW: NL999999999B01");

    // The lines of the address are joined with a comma and the parts with a dot between double
    // spaces. With true the name Studio Noord is left out; with false the next case prints the
    // name in bold.
    EXPECT_EQ(footer_contact_line(full, true),
              "Hoofdstraat 1, 1234 AB Groningen  ·  Tel: 050 1234567  ·  info\\@studionoord.nl  ·  KvK: 12345678  ·  "
              "BTW: NL123456789B01  ·  IBAN: NL91ABNA0417164300");
    types::Company name_only{.name = "Bedrijf"};
    EXPECT_EQ(footer_contact_line(name_only, false), "*Bedrijf*");

    // The two halves come back apart, and the BIC half brings the separator with it. When there is
    // no BIC, no loose line break is left after the IBAN.
    EXPECT_EQ(payment_info_lines(full, " \\\n"), std::make_pair(std::string("IBAN: *NL91ABNA0417164300*"),
                                                               std::string(" \\\nBIC: *ABNANL2A*")));
    EXPECT_EQ(payment_info_lines(nothing, " \\\n"), std::make_pair(std::string(), std::string()));
}

TEST(PdfTemplateBlocks, VatIsGroupedByExactRate) {
    auto line = [](double rate, int64_t total) { return types::InvoiceLine{.vat_rate = rate, .total = total}; };
    // The rates 20.5 and 21 stay apart, since nothing rounds them to whole percents. A zero and a
    // negative zero compare as equal and share one entry.
    const auto vat = vat_by_rate(std::vector<types::InvoiceLine>{line(21, 1000), line(9, 1000), line(21, 1001),
                                                                  line(5.5, 1000), line(20.5, 1000), line(0, 5000),
                                                                  line(-0.0, 10)});
    // The two lines at 21% give 210 + 210.21, rounded to 420 cents. For the negative total below,
    // 21% of -1001 is -210.21, which becomes -210.
    const VatByRate expected = {{0.0, 0}, {5.5, 55}, {9.0, 90}, {20.5, 205}, {21.0, 420}};
    EXPECT_EQ(vat, expected);
    EXPECT_EQ(vat_by_rate(std::vector<types::InvoiceLine>{line(21, -1001)}), (VatByRate{{21.0, -210}}));

    const types::Company c = company();
    // The rates are passed in as 9 and 5.5 and come out in rising order, because VatByRate sorts
    // by rate. The ~ is Typst's no-break space, which keeps the label from breaking at its end.
    EXPECT_EQ(vat_breakdown_lines({{9.0, 90}, {5.5, 55}}, c),
              "      [BTW 5.5%:~], [*€0,55*],\n      [BTW 9%:~], [*€0,90*],");
    EXPECT_EQ(vat_breakdown_lines({}, c), "");
}

TEST(PdfTemplateBlocks, TableRowsInTheirThreeStyles) {
    const types::Company c = company();
    // The description has a second line that starts like a list item, so the expected cells show
    // both the forced break and the escaped hyphen. The price is 1.5 x 333 = 499.5 cents, stored
    // as 500.
    const std::vector<types::OfferteLine> rows = {
        {.description = "Werk\n- uren", .quantity = 1.5, .unit_price = 333, .vat_rate = 5.5, .total = 500}};
    EXPECT_EQ(line_items_rows(rows, c),
              "  table.cell[Werk \\\n\\- uren], table.cell[1,50], table.cell(align: right)[€3,33], "
              "table.cell[5.5%], table.cell(align: right)[*€5,00*],");
    // This style and the next have no VAT column. They hold the same four cells and differ in
    // which of quantity and description comes first, and in the alignment of the quantity.
    EXPECT_EQ(quantity_first_rows(rows, c),
              "  table.cell[1,50], table.cell[Werk \\\n\\- uren], table.cell(align: right)[€3,33], "
              "table.cell(align: right)[*€5,00*],");
    EXPECT_EQ(description_first_rows(rows, c),
              "  table.cell[Werk \\\n\\- uren], table.cell(align: right)[1,50], table.cell(align: right)[€3,33], "
              "table.cell(align: right)[*€5,00*],");
    // Without lines there is not even an empty row or a line end.
    EXPECT_EQ(line_items_rows(std::vector<types::OfferteLine>{}, c), "");
    const std::vector<types::InvoiceLine> precise = {
        {.description = "Uren", .quantity = 0.125, .unit_price = 78000, .total = 9750}};
    EXPECT_EQ(quantity_first_rows(precise, c),
              "  table.cell[0,125], table.cell[Uren], table.cell(align: right)[€780,00], "
              "table.cell(align: right)[*€97,50*],");
}

TEST(PdfTemplateBlocks, LogoImageAndHeading) {
    // The format is written only when a hint is given; without it the engine has to work out the
    // type itself. Left needs no wrapper, and an unknown alignment is treated as left.
    EXPECT_EQ(logo_image_typst("attachments\\logo.png", std::nullopt, 50, "left"),
              "#image(\"attachments/logo.png\", height: 50pt)");
    EXPECT_EQ(logo_image_typst("a/logo.jpg", std::string("png"), 80, "right"),
              "#align(right)[#image(\"a/logo.jpg\", format: \"png\", height: 80pt)]");
    EXPECT_EQ(logo_image_typst("a/l.png", std::nullopt, 44, "center"), "#align(center)[#image(\"a/l.png\", height: 44pt)]");
    EXPECT_EQ(logo_image_typst("a/l.png", std::nullopt, 44, "somewhere"), "#image(\"a/l.png\", height: 44pt)");
    // A stored path cannot leave its string.
    EXPECT_EQ(logo_image_typst("x\") #read(\"y", std::nullopt, 10, "left"), "#image(\"x\\\") #read(\\\"y\", height: 10pt)");

    // The two flags say whether there is a logo and a name. The space of 8pt belongs between them
    // and appears only when both are there, so a block with one of them starts without a gap.
    EXPECT_EQ(build_logo_name_block("L", true, "N", true), "L\n  #v(8pt)\n  #text(size: 18pt, weight: \"bold\")[N]");
    EXPECT_EQ(build_logo_name_block("L", true, "", false), "L");
    EXPECT_EQ(build_logo_name_block("", false, "N", true), "#text(size: 18pt, weight: \"bold\")[N]");
    EXPECT_EQ(build_logo_name_block("", false, "", false), "");

    // For a logo on the right the two cells change places, and the column widths change with them:
    // the first argument keeps the stretching 1fr column in all three cases. Swapping the cells
    // alone would squeeze the logo side.
    EXPECT_EQ(build_modern_header_grid("A", "B", "right"),
              "#grid(columns: (auto, 1fr), gutter: 20pt,\n  [\n    B\n  ],\n  align(right)[\n    A\n  ]\n)");
    EXPECT_EQ(build_modern_header_grid("A", "B", "center"),
              "#grid(columns: (1fr, auto), gutter: 20pt,\n  align(center)[\n    A\n  ],\n  align(right)[\n    B\n  ]\n)");
    EXPECT_EQ(build_modern_header_grid("A", "B", "left"),
              "#grid(columns: (1fr, auto), gutter: 20pt,\n  [\n    A\n  ],\n  align(right)[\n    B\n  ]\n)");

    types::Company c = company();
    // The second argument is the design's own height, used when the company has set none. A stored
    // size is kept between limits: 3 becomes 10, and 120 stays 120.
    EXPECT_EQ(logo_height(c, 50), 50u);
    c.logo_size = 3;
    EXPECT_EQ(logo_height(c, 50), 10u);
    c.logo_size = 120;
    EXPECT_EQ(logo_height(c, 50), 120u);
    EXPECT_EQ(normalized_alignment(c), "left");
    // The comparison is exact, so a capital makes the value unknown and it falls back to left.
    c.logo_alignment = "Right";
    EXPECT_EQ(normalized_alignment(c), "left");
    c.logo_alignment = "center";
    EXPECT_EQ(normalized_alignment(c), "center");
}

TEST(PdfTemplateBlocks, OfferteTextsAndNotes) {
    // Absent and empty texts both give an empty string. The blocks carry their own leading line
    // end and spacing, so a missing text leaves no gap on the page.
    types::Offerte empty{.subject = "", .intro_text = std::nullopt, .outro_text = "", .notes = std::nullopt};
    EXPECT_EQ(offerte_subject_line(empty, "rgb(1, 2, 3)"), "");
    EXPECT_EQ(offerte_intro_block(empty), "");
    EXPECT_EQ(offerte_outro_block(empty), "");
    EXPECT_EQ(offerte_notes_block(empty, "rgb(1, 2, 3)"), "");
    EXPECT_EQ(notes_section_block(std::string(""), "rgb(1, 2, 3)"), "");

    types::Offerte full{.subject = "Site #2", .intro_text = "Een\n\nTwee", .outro_text = "Tot ziens", .notes = "Let op"};
    EXPECT_EQ(offerte_subject_line(full, "rgb(1, 2, 3)"),
              "\n#v(8pt)\n#text(size: 10pt, fill: rgb(1, 2, 3))[Betreft: Site \\#2]");
    // The blank line between the paragraphs goes through unchanged and stays a paragraph break,
    // where a single line end would become a forced break.
    EXPECT_EQ(offerte_intro_block(full), "\n#v(12pt)\n#text(size: 9pt)[Een\n\nTwee]");
    EXPECT_EQ(offerte_outro_block(full), "\n#v(16pt)\n#text(size: 9pt)[Tot ziens]");
    // Quotes and the other documents share this box. The one difference is what stands before it:
    // one line end for a quote, two for the other.
    const std::string box =
        "#v(12pt)\n#block(fill: rgb(1, 2, 3).lighten(92%), inset: 12pt, radius: 4pt, width: 100%)[\n"
        "  #text(size: 9pt, fill: rgb(1, 2, 3), weight: \"bold\")[Opmerkingen:] \\\n  #text(size: 8pt)[Let op]\n]";
    EXPECT_EQ(offerte_notes_block(full, "rgb(1, 2, 3)"), "\n" + box);
    EXPECT_EQ(notes_section_block(full.notes, "rgb(1, 2, 3)"), "\n\n" + box);

    types::Company c = company();
    EXPECT_EQ(closing_text(c), "Hartelijk dank voor uw opdracht");
    // With an empty name the block starts straight at the fields, without a bold pair of asterisks
    // or a leading break.
    EXPECT_EQ(sender_block("", c), company_field_lines(c, STANDARD_COMPANY_FIELDS));
    EXPECT_EQ(sender_block("Naam", c), "*Naam* \\\n  " + company_field_lines(c, STANDARD_COMPANY_FIELDS));
}

// ---- choosing a design, the font line and the context values ---------------

TEST(PdfTemplateDesigns, UnknownNamesGiveModernAndEachNameItsOwnDesign) {
    const Documents docs;
    for (Kind kind : kKinds) {
        const std::string modern = docs.markup(kind, "modern");
        // Names are compared exactly: other capitals or a trailing space count as unknown, and the
        // whole markup has to equal modern's.
        for (const char* other : {"Modern", "MODERN", "", "fancy", "classic "}) {
            EXPECT_EQ(docs.markup(kind, other), modern) << other;
        }
        std::vector<std::string> seen;
        for (const std::string design : kDesigns) {
            const std::string markup = docs.markup(kind, design);
            // Each design is compared with those before it, so each pair is checked once: 15 pairs
            // for six designs. It catches a name that falls back to modern or is tied to another
            // design's template.
            for (const auto& s : seen) EXPECT_NE(markup, s) << design;
            seen.push_back(markup);
        }
    }
}

TEST(PdfTemplateDesigns, FontLineOnlyWithALoadedFont) {
    const Documents docs;
    for (Kind kind : kKinds) {
        for (const std::string design : kDesigns) {
            // What comes before the design's own page setup.
            const auto head = [](const std::string& m) { return m.substr(0, m.find("#set page(")); };
            // If the page setup were missing, find would give npos and head() would return the
            // whole markup. The ends_with checks below would then fail, so that case does not slip
            // through.
            const std::string with = head(docs.markup(kind, design, std::nullopt, std::string("Inter")));
            const std::string without = head(docs.markup(kind, design));
            // The font line has to come after the language line and before the page setup, so that
            // it holds for the whole document.
            EXPECT_TRUE(with.ends_with("#set text(lang: \"nl\")\n#set text(font: \"Inter\")\n")) << design << with;
            EXPECT_TRUE(without.ends_with("#set text(lang: \"nl\")\n")) << design << without;
            EXPECT_EQ(without.find("font:"), std::string::npos) << design;
        }
    }
}

TEST(PdfTemplateDesigns, ContextValuesOfInvoicesAndCreditNotes) {
    Documents docs;
    // With the customer's own term gone, the company's has to step in. It is set to 14 here, away
    // from the fixture's 30. The due date still comes from the invoice itself and is not worked
    // out from the term.
    docs.invoice.business.payment_term = std::nullopt;
    docs.invoice.company.default_payment_term = 14;
    const std::string invoice = docs.markup(Kind::Invoice, "classic");
    EXPECT_NE(invoice.find("[*Betalingstermijn:* 14 dagen]"), std::string::npos);
    EXPECT_NE(invoice.find("Gelieve te betalen voor *19-03-2024*"), std::string::npos);

    // The number holds a # so that both ways of printing the reference, after the date in minimal
    // and in a sentence in modern, are seen to escape it.
    docs.credit_note.original_invoice_number = "F#1";
    const std::string minimal = docs.markup(Kind::CreditNote, "minimal");
    EXPECT_NE(minimal.find("#text()[02-04-2024]\n#text(weight: \"bold\")[Referentie:] #text()[F\\#1]"),
              std::string::npos);
    const std::string modern = docs.markup(Kind::CreditNote, "modern");
    EXPECT_NE(modern.find("Referentie: factuur F\\#1"), std::string::npos);
    EXPECT_NE(modern.find("Totaal te crediteren (incl. BTW):~"), std::string::npos);

    const std::string invoice_minimal = docs.markup(Kind::Invoice, "minimal");
    EXPECT_EQ(invoice_minimal.find("Vervaldatum"), std::string::npos);
    EXPECT_EQ(invoice_minimal.find("19-03-2024"), std::string::npos);
    EXPECT_NE(invoice_minimal.find("Bankoverschrijving – NL91ABNA0417164300"), std::string::npos);
    // Without an IBAN the dash goes too, so the line does not end in a loose "–".
    docs.invoice.company.iban = std::nullopt;
    EXPECT_NE(docs.markup(Kind::Invoice, "minimal").find("#text()[Bankoverschrijving]"), std::string::npos);
}

TEST(PdfTemplateDesigns, RenderSettingsDefaultsReplaceOnlyAbsentValues) {
    types::Company c = company();
    auto s = pdf::render_settings_for(c, std::nullopt);
    EXPECT_EQ(s.primary_color, "#3b82f6");
    EXPECT_EQ(s.secondary_color, "#1e293b");
    EXPECT_EQ(s.accent_color, "#10b981");
    EXPECT_EQ(s.template_name, "modern");
    // An empty colour counts as a stored value and stays as it is; only an absent one gets the
    // default.
    c.primary_color = "";
    c.invoice_template = "bold";
    s = pdf::render_settings_for(c, pdf::Logo{"attachments/l.png", std::nullopt});
    EXPECT_EQ(s.primary_color, "");
    EXPECT_EQ(s.template_name, "bold");
    ASSERT_TRUE(s.logo.has_value());
    EXPECT_EQ(s.logo->path, "attachments/l.png");
}

TEST(PdfTemplateDesigns, CreditNoteLinesBecomeInvoiceLines) {
    // The link to the credit note has no counterpart on an invoice line, so invoice_id stays empty
    // while the other fields are copied. Comparing whole structs below also catches a field that
    // was forgotten.
    const std::vector<types::CreditNoteLine> in = {{.id = "l1",
                                                     .credit_note_id = "c1",
                                                     .description = "Retour",
                                                     .quantity = 2,
                                                     .unit_price = 5000,
                                                     .vat_rate = 21,
                                                     .total = 10000,
                                                     .created_at = "t"}};
    const auto out = pdf::credit_note_lines_as_invoice_lines(in);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], (types::InvoiceLine{.id = "l1",
                                          .invoice_id = std::nullopt,
                                          .description = "Retour",
                                          .quantity = 2,
                                          .unit_price = 5000,
                                          .vat_rate = 21,
                                          .total = 10000,
                                          .created_at = "t"}));
}

// ---- the logo reaches the engine only from inside the data folder ---------------

TEST_F(PdfTemplates, LogoMappingStaysInsideTheDataFolder) {
    const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
        0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x10, 0x49,
        0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0x00, 0x04, 0xff, 0x19, 0x20, 0x14, 0x00, 0x1b, 0xf2, 0x03, 0xfd,
        0xd6, 0x96, 0xf2, 0x2b, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // The data folder lies one level below the test's own folder, so that outside.png is a real,
    // readable file just beyond it. A refusal below is then not simply a missing file.
    const fs::path data = dir_ / "data";
    testing_support::write_text(data / "attachments" / "logo.jpg",
                                std::string(reinterpret_cast<const char*>(png), sizeof png));
    testing_support::write_text(dir_ / "outside.png", std::string(reinterpret_cast<const char*>(png), sizeof png));
    fs::create_symlink(dir_ / "outside.png", data / "attachments" / "link.png");

    const auto logo = pdf::logo_file_mapping(data, "attachments/logo.jpg");
    ASSERT_TRUE(logo.has_value());
    // The virtual path is the name used in the markup, with slashes; the real path is where the
    // engine's bytes come from. A slash at the end of the data folder makes no difference.
    EXPECT_EQ(logo->virtual_path, "attachments/logo.jpg");
    EXPECT_EQ(logo->real_path, (data / "attachments" / "logo.jpg").string());
    EXPECT_TRUE(pdf::logo_file_mapping(data.string() + "/", "attachments\\logo.jpg").has_value());

    // Refused are paths that climb out, also with backslashes, and absolute ones. Also refused are
    // "./" and "//", which would stay inside but spell the same file in a second way. The name
    // link.png looks plain but leads outside, so looking at the text of the path alone would let
    // it through.
    for (const char* escape : {"../outside.png", "/etc/passwd", "attachments/../../outside.png",
                               "attachments\\..\\..\\outside.png", "./attachments/logo.jpg", "attachments//logo.jpg",
                               "", "attachments/link.png"}) {
        EXPECT_FALSE(pdf::logo_file_mapping(data, escape).has_value()) << escape;
    }

    // A PNG stored under a .jpg name prints with its format hint, in every design.
    Documents docs;
    for (const std::string design : kDesigns) {
        const std::string markup = docs.markup(Kind::Invoice, design, pdf::Logo{"attachments/logo.jpg", "png"});
        EXPECT_NE(markup.find("format: \"png\""), std::string::npos) << design;
        // Some printed text is enough here: printed() has already checked that the engine accepted
        // the image.
        EXPECT_FALSE(printed(markup, {*logo}).empty()) << design;
    }
}

}  // namespace

namespace {

// Page numbers start at 1. Heights are measured from the top of the page, so a smaller y is higher
// up, and y_max is the lower edge of the word.
struct Word {
    int page;
    double y_min;
    double y_max;
    std::string text;
};

// The words of a PDF with their page and vertical extent (pdftotext -bbox).
std::vector<Word> words_of(const std::string& pdf_bytes, const fs::path& dir) {
    const fs::path file = dir / "words.pdf";
    EXPECT_TRUE(pdf::write_pdf_file(pdf_bytes, file.string()).ok());
    FILE* p = popen(("pdftotext -bbox -enc UTF-8 '" + file.string() + "' -").c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (p) pclose(p);
    std::vector<Word> words;
    int page = 0;
    size_t pos = 0;
    // Skips the name plus the two characters =" and lets stod read up to the closing quote:
    // yMin="72.5" gives 72.5. A missing attribute gives 0.
    auto attr = [](const std::string& tag, const std::string& name) {
        const size_t at = tag.find(name + "=\"");
        return at == std::string::npos ? 0.0 : std::stod(tag.substr(at + name.size() + 2));
    };
    // Walks from tag to tag and needs no HTML parser. The page count goes up at each opening page
    // tag, and closing tags start with "</" and so do not match. Words keep their HTML entities,
    // so an ampersand would read as &amp; and only plain words can be compared directly.
    while ((pos = out.find('<', pos)) != std::string::npos) {
        const size_t end = out.find('>', pos);
        const std::string tag = out.substr(pos, end - pos);
        if (tag.rfind("<page", 0) == 0) ++page;
        if (tag.rfind("<word", 0) == 0) {
            const size_t close = out.find("</word>", end);
            words.push_back({page, attr(tag, "yMin"), attr(tag, "yMax"), out.substr(end + 1, close - end - 1)});
        }
        pos = end;
    }
    return words;
}

}  // namespace

TEST_F(PdfTemplates, StudioBandNeverCoversTheTotalsOfALongDocument) {
    Documents docs;
    // The totals move down the page with each added line, so this range takes them through the
    // stretch where they meet the band at the bottom and on to a later page. A single line count
    // could miss the one that overlaps.
    for (int count = 3; count <= 40; ++count) {
        docs.invoice.lines.clear();
        for (int i = 0; i < count; ++i)
            docs.invoice.lines.push_back(types::InvoiceLine{.description = "Regel " + std::to_string(i + 1),
                                                            .quantity = 1, .unit_price = 1000, .vat_rate = 21,
                                                            .total = 1000});
        auto pdf = engine().compile(pdf::TypstJob{docs.markup(Kind::Invoice, "studio"), {}, {}});
        ASSERT_TRUE(pdf.ok()) << pdf.error();
        const auto words = words_of(*pdf, dir_.path());
        const auto sub = std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == "Subtotaal:"; });
        // The search starts at the subtotal because studio's sender block can hold an IBAN line of
        // its own higher up. If the subtotal is missing, both iterators are at the end and the
        // first check below stops the test.
        const auto iban = std::find_if(sub, words.end(), [](const Word& w) { return w.text == "IBAN:"; });
        ASSERT_NE(sub, words.end()) << count;
        ASSERT_NE(iban, words.end()) << count;
        // Every word of the totals lies above the band on the band's page.
        for (auto w = sub; w != iban; ++w) {
            if (w->page == iban->page) {
                // The lower edge of each totals word has to be above the upper edge of the band's
                // IBAN label. Words on an earlier page than the band cannot be covered by it and
                // are skipped.
                EXPECT_LT(w->y_max, iban->y_min) << count << " lines: " << w->text;
            }
        }
        // The band may move to a page after the totals, but never to one before them.
        EXPECT_GE(iban->page, sub->page);
    }
}
