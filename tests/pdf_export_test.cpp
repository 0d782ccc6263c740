/*
 * Runs the export commands for an invoice, a credit note and an offerte on the documents of the
 * shared fixture and reads the written files back with poppler tools. The usual path is the table
 * kExports, a loop that sends each command through `call` with a document id and a target path in
 * a TempDir, then checks on the answer, the text, the images and what stands in the folder. Tests
 * that need another starting point first change rows through `db` or files below its data folder.
 * The logo type, the contact name and the render job are tested on their own functions, without an
 * export.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/documents/exports.h"
#include "database/database.h"
#include "pdf/loaders.h"
#include "pdf/render_inputs.h"
#include "support/pdf_documents.h"
#include "support/test_support.h"
#include "support/unwritable_folder.h"
#include "util/files.h"

namespace {

namespace fs = std::filesystem;
using pdf_testing::PdfDocuments;
using testing_support::call;
using testing_support::TempDir;

// Ties a command to the argument key its document id travels under. The texts in `shows` are
// looked up by plain substring search, so an entry has to stand unbroken in the extracted text of
// the PDF.
struct ExportCase {
    const char* command;
    const char* id_key;
    const char* id;
    std::vector<std::string> shows;
};

// Order and ids both count. The title test pairs these entries by index with a list of its own, so
// a new entry needs a title at the same position there. The first test names its files after the
// ids and expects as many files as entries, so two entries can't share an id.
const std::vector<ExportCase> kExports = {
    {"export_invoice_pdf", "invoiceId", "inv-1",
     {"FACTUUR", pdf_testing::kInvoiceNumber, pdf_testing::kInvoiceTotal, "Anna van Jansen", "14 dagen"}},
    {"export_credit_note_pdf", "creditNoteId", "cn-1",
     {"CREDITNOTA", pdf_testing::kCreditNoteNumber, pdf_testing::kCreditNoteTotal, pdf_testing::kInvoiceNumber}},
    {"export_offerte_pdf", "offerteId", "off-1",
     {pdf_testing::kOfferteNumber, pdf_testing::kOfferteTotal, "Anna van Jansen", "Nieuwe website"}},
};

// Names come in whatever order the file system gives them, so callers compare only the count or a
// folder with a single entry.
std::vector<std::string> folder_entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

// The images of a PDF: the lines of `pdfimages -list` below its two header lines.
int image_count(const fs::path& file) {
    const std::string list = pdf_testing::poppler("pdfimages -list", file);
    int lines = 0;
    for (char c : list) lines += c == '\n';
    // One image gives two header lines and one row: 3 - 2 = 1. No image gives 2 - 2 = 0. If the
    // tool printed nothing the result would be -2, which can't pass for a PDF without images.
    return lines - 2;
}

// One field of `pdfinfo`, without the padding after its name.
std::string info_field(const fs::path& file, const std::string& name) {
    const std::string info = pdf_testing::poppler("pdfinfo", file);
    // Takes the first place where the name and a colon occur, not only at the start of a line, so
    // a name that also ends an earlier field would find the wrong one. An absent field gives the
    // same "" as a blank one.
    const auto at = info.find(name + ":");
    if (at == std::string::npos) return "";
    // For "Title:   Factuur 1" the search starts behind the colon, skips the blanks and stops at
    // the F. Only spaces are skipped: with an empty value it stops at the line break itself, and
    // the length below becomes 0.
    const auto from = info.find_first_not_of(' ', at + name.size() + 1);
    return info.substr(from, info.find('\n', from) - from);
}

using PdfExport = PdfDocuments;

TEST_F(PdfExport, EveryDocumentKindBecomesAPdfWithItsNumberAndTotalAndAnswersThePath) {
    TempDir out;
    for (const auto& c : kExports) {
        const std::string path = (out / (std::string(c.id) + ".pdf")).string();
        // An existing file is replaced as a whole.
        testing_support::write_text(path, std::string(100000, 'x'));
        auto r = call(d, c.command, {{c.id_key, c.id}, {"path", path}});
        ASSERT_TRUE(r.ok()) << c.command << ": " << r.error();
        // The answer is compared in its serialised form, so it has to be a JSON string holding
        // exactly the path that was passed in.
        EXPECT_EQ(types::dump(*r), types::dump(types::OJson(path))) << c.command;
        // The old content was nothing but 'x', so this signature can only come from the new
        // document.
        EXPECT_EQ(testing_support::read_text(path).substr(0, 5), "%PDF-") << c.command;
        const std::string text = pdf_testing::pdf_text(path);
        for (const auto& shown : c.shows) EXPECT_NE(text.find(shown), std::string::npos) << c.command << ": " << shown << "\n" << text;
    }
    // Only the three documents: no temporary file is left next to them.
    EXPECT_EQ(folder_entries(out.path()).size(), kExports.size());
}

TEST_F(PdfExport, RelativeMissingOrUnusablePathsFailAndLeaveNothingBehind) {
    TempDir out;
    fs::create_directory(out / "taken.pdf");  // a folder stands where the file should go
    const fs::path cwd = fs::current_path();
    // With the working directory inside `out`, a relative path that was accepted after all would
    // put its file there, where the folder check at the end sees it.
    fs::current_path(out.path());
    // Only the beginning of the message is fixed, so the system's own wording may go on behind it.
    struct Bad {
        std::string path;
        std::string error_start;
    };
    const std::vector<Bad> bad = {
        {"relative.pdf", "Failed to write PDF: the path must be absolute: relative.pdf"},
        {"", "Failed to write PDF: the path must be absolute: "},
        {(out / "missing" / "x.pdf").string(), "Failed to write PDF: No such file or directory"},
        {(out / "taken.pdf").string(), "Failed to write PDF: Is a directory"},
    };
    for (const auto& c : kExports) {
        for (const auto& b : bad) {
            auto r = call(d, c.command, {{c.id_key, c.id}, {"path", b.path}});
            ASSERT_FALSE(r.ok()) << c.command << " " << b.path;
            // Searching backwards from position 0 can match only at the very start: 0 means
            // "starts with", and a match further on gives npos instead.
            EXPECT_EQ(r.error().rfind(b.error_start, 0), 0u) << c.command << ": " << r.error();
        }
    }
    fs::current_path(cwd);
    EXPECT_EQ(folder_entries(out.path()), std::vector<std::string>{"taken.pdf"});
    // The folder in the way has to survive and stay empty: a command may neither replace it with a
    // document nor drop a file into it.
    EXPECT_TRUE(fs::is_empty(out / "taken.pdf"));
}

TEST_F(PdfExport, AFullDiskIsNamedAsTheReasonThePageKnowsAndLeavesNothingBehind) {
    TempDir out;
    // Room for a few pages of the file system, not for a document.
    testing_support::ScopedSmallDisk disk(out.path(), 8192);
    // Where such a disk can't be set up the test is skipped and the reason printed, so a run
    // without it doesn't look like a pass.
    if (disk.unavailable()) GTEST_SKIP() << *disk.unavailable();
    for (const auto& c : kExports) {
        auto r = call(d, c.command, {{c.id_key, c.id}, {"path", (out / "doc.pdf").string()}});
        ASSERT_FALSE(r.ok()) << c.command;
        // The whole message must equal the shared constant, with no prefix of the export around
        // it, unlike the path errors above that are matched by their beginning.
        EXPECT_EQ(r.error(), util::kDiskFull) << c.command;
        // Checked after each command, so a leftover is pinned to the export that made it and
        // doesn't take room from the next one.
        EXPECT_TRUE(fs::is_empty(out.path())) << c.command;
    }
}

TEST_F(PdfExport, UnknownDocumentsAndAMissingDatabaseAreRefusedBeforeAnythingIsWritten) {
    TempDir out;
    const std::string path = (out / "x.pdf").string();
    for (const auto& c : kExports) {
        auto r = call(d, c.command, {{c.id_key, "no-such-id"}, {"path", path}});
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "Query returned no rows") << c.command;
    }
    // Takes the database away for the rest of the test, which is why the unknown ids go first. The
    // loop below uses ids that exist, so the missing database is the only thing left to complain
    // about.
    t.app.database().replace(nullptr);
    for (const auto& c : kExports) {
        auto r = call(d, c.command, {{c.id_key, c.id}, {"path", path}});
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "Database niet beschikbaar. Herstart de app.") << c.command;
    }
    // One check is enough for both loops: they all aim at this path and nothing in between removes
    // it.
    EXPECT_FALSE(fs::exists(path));
}

// A 2 x 2 PNG.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x10, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0x00, 0x04, 0xff, 0x19, 0x20, 0x14, 0x00, 0x1b, 0xf2, 0x03, 0xfd,
    0xd6, 0x96, 0xf2, 0x2b, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
// The length is passed along because the bytes contain zeros, where a conversion from a plain C
// string would stop.
const std::string kPngBytes(reinterpret_cast<const char*>(kPng), sizeof kPng);

// The same picture lies inside and outside the attachments folder, so only the stored path can
// make the difference. A refused logo doesn't fail the export: the document is made without it.
TEST_F(PdfExport, TheLogoIsPrintedOnlyFromBelowAttachments) {
    testing_support::write_text(db.data_dir / "attachments" / "logo.png", kPngBytes);
    testing_support::write_text(db.data_dir / "logo-outside.png", kPngBytes);
    struct Case {
        const char* logo_path;
        bool printed;
    };
    TempDir out;
    // The third path starts with "attachments/" but climbs out again, so comparing the beginning
    // of the text isn't enough to refuse it. The fourth stays inside and names a file that doesn't
    // exist.
    for (const Case& c : {Case{"attachments/logo.png", true}, Case{"logo-outside.png", false},
                          Case{"attachments/../logo-outside.png", false}, Case{"attachments/gone.png", false}}) {
        db.exec(std::string("UPDATE companies SET logo_path = '") + c.logo_path + "'");
        for (const auto& e : kExports) {
            const fs::path path = out / "logo.pdf";
            auto r = call(d, e.command, {{e.id_key, e.id}, {"path", path.string()}});
            ASSERT_TRUE(r.ok()) << e.command << " " << c.logo_path << ": " << r.error();
            EXPECT_EQ(image_count(path), c.printed ? 1 : 0) << e.command << " " << c.logo_path;
        }
    }
}

TEST_F(PdfExport, ALogoTheEngineCannotDecodeIsLeftOutAndTheDocumentStillMade) {
    // Named as an image, but its content is text (or a picture cut short).
    const std::string broken_png = kPngBytes.substr(0, 40);
    TempDir out;
    // Three ways to be undecodable: plain text under an image name, a PNG that keeps its beginning
    // but stops after 40 bytes, and the first bytes of a JPEG followed by text. The last two look
    // right by their first bytes, so only decoding them shows the trouble.
    for (const auto& [name, content] : {std::pair<std::string, std::string>{"logo.png", "dit is geen plaatje\n"},
                                        {"cut.png", broken_png},
                                        {"logo.jpg", "\xff\xd8\xff\xe0 no more"}}) {
        testing_support::write_text(db.data_dir / "attachments" / name, content);
        db.exec("UPDATE companies SET logo_path = 'attachments/" + name + "'");
        for (const auto& e : kExports) {
            const fs::path path = out / (std::string(e.command) + ".pdf");
            auto r = call(d, e.command, {{e.id_key, e.id}, {"path", path.string()}});
            ASSERT_TRUE(r.ok()) << e.command << " " << name << ": " << r.error();
            EXPECT_EQ(image_count(path), 0) << e.command << " " << name;
            for (const auto& text : e.shows) EXPECT_TRUE(pdf_testing::pdf_text(path).find(text) != std::string::npos);
        }
    }
}

// ---- the logo's image type ---------------------------------------------------

TEST_F(PdfExport, TheLogoTypeComesFromItsFirstBytesWithAHintOnlyWhenTheNameDisagrees) {
    // A byte order mark of 3 bytes and 2 line breaks put "<svg" at byte 5, still within the first
    // 12 bytes that count. The 12 blanks of the i and j cases push it just outside.
    const std::string svg = "\xef\xbb\xbf\n\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    // `shown` false means no logo is returned at all. An empty `hint` means the extension can be
    // followed: either the content agrees with it, or the content wasn't recognised and the name
    // alone decides. A filled one names the format to use instead.
    struct Case {
        const char* name;
        std::string content;
        bool shown;
        std::optional<std::string> hint;
    };
    // In these literals a hex escape swallows every hex digit behind it, so the text after one has
    // to begin with another character, as the r of "rest" does. "GI" is too short to be
    // recognised: k.gif is accepted by its name, l.bmp is not.
    const std::vector<Case> cases = {
        {"a.png", kPngBytes, true, std::nullopt},
        {"b.jpg", kPngBytes, true, "png"},
        {"c.jpeg", "\xff\xd8\xff\xe0rest", true, std::nullopt},
        {"d.JPEG", "\xff\xd8\xff\xe0rest", true, std::nullopt},
        {"e.logo", "\xff\xd8\xff\xe0rest", true, "jpg"},
        {"f.svg", svg, true, std::nullopt},
        {"g.img", svg, true, "svg"},
        {"h.img", "<?xml version=\"1.0\"?>", true, "svg"},
        {"i.svg", std::string(12, ' ') + "<svg>", true, std::nullopt},  // "<svg" past byte 12: by name only
        {"j.img", std::string(12, ' ') + "<svg>", false, std::nullopt},
        {"k.gif", "GI", true, std::nullopt},
        {"l.bmp", "GI", false, std::nullopt},
        {"m.webp", "RIFF\x10\0\0\0WEBPVP8 ", true, std::nullopt},
        {"n.png", "GIF89a......", true, "gif"},
        {"o", "plain text", false, std::nullopt},
    };
    for (const auto& c : cases) {
        testing_support::write_text(db.data_dir / "attachments" / c.name, c.content);
        types::Company company;
        company.logo_path = std::string("attachments/") + c.name;
        const auto logo = pdf::get_logo_path_and_format(company, db.data_dir);
        EXPECT_EQ(logo.has_value(), c.shown) << c.name;
        // Without a logo there is no path or hint to compare, so the cases that expect none end
        // here.
        if (!logo) continue;
        // The path comes back as the company row has it, relative to the data folder, not joined
        // to it.
        EXPECT_EQ(logo->path, *company.logo_path) << c.name;
        EXPECT_EQ(logo->format, c.hint) << c.name;
    }
}

// ---- contact names -----------------------------------------------------------

TEST_F(PdfExport, TheContactNameKeepsItsNonBlankPartsAndABlankNameIsNone) {
    db.exec("INSERT INTO business_contacts (id, business_id, first_name, middle_name, last_name) VALUES "
            "('c-blank-middle', 'biz-1', 'Jan', '  ', 'Dijk'), ('c-blank', 'biz-1', '  ', NULL, '')");
    struct Case {
        std::optional<std::string> id;
        std::optional<std::string> name;
    };
    // The blank middle name is dropped together with its separator, so "Jan" and "Dijk" are joined
    // by one space. An unknown id and no id at all give the same "no name" as a contact with only
    // blank parts; neither is an error.
    const std::vector<Case> cases = {
        {"c-anna", "Anna van Jansen"},
        {"c-blank-middle", "Jan Dijk"},
        {"c-blank", std::nullopt},
        {"no-such-contact", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto name = t.app.database().with_db([&](db::Connection& conn) -> ledgrin::Result<std::optional<std::string>> {
            return pdf::resolve_contact_name(conn, c.id);
        });
        // `name` is a Result around an optional. It has to be ok before it is opened, and `*name`
        // is then the optional that may still be empty.
        ASSERT_TRUE(name.ok());
        EXPECT_EQ(*name, c.name) << c.id.value_or("(none)");
    }
}

TEST_F(PdfExport, AnInvoiceWithoutContactPrintsNoNameAndStatesItsOwnTerm) {
    // "1 maand" chosen in the editor: the days to the due date, not the
    // relation's or the company's term.
    db.exec("UPDATE invoices SET contact_id = NULL, due_date = '2025-07-01'; UPDATE businesses SET payment_term = 14; "
            "UPDATE companies SET default_payment_term = 21");
    TempDir out;
    const fs::path path = out / "f.pdf";
    auto r = call(d, "export_invoice_pdf", {{"invoiceId", "inv-1"}, {"path", path.string()}});
    ASSERT_TRUE(r.ok()) << r.error();
    const std::string text = pdf_testing::pdf_text(path);
    EXPECT_EQ(text.find("Anna"), std::string::npos) << text;
    // Counting 30 days back from the due date 2025-07-01 gives 2025-06-01, the invoice date this
    // expects of the fixture.
    EXPECT_NE(text.find("30 dagen"), std::string::npos) << text;
    // The relation's term was set to 14 and the company's to 21, two numbers that differ from 30
    // and from each other, so a wrong source would show up by its own number.
    EXPECT_EQ(text.find("14 dagen"), std::string::npos) << text;
    EXPECT_EQ(text.find("21 dagen"), std::string::npos) << text;
}

TEST_F(PdfExport, EveryDocumentDeclaresDutchAndCarriesItsTitle) {
    TempDir out;
    // Same order as kExports, since the loop takes both by one index.
    const std::vector<std::string> titles = {std::string("Factuur ") + pdf_testing::kInvoiceNumber,
                                             std::string("Creditnota ") + pdf_testing::kCreditNoteNumber,
                                             std::string("Offerte ") + pdf_testing::kOfferteNumber};
    for (size_t i = 0; i < kExports.size(); ++i) {
        const auto& c = kExports[i];
        const fs::path path = out / (std::string(c.id) + ".pdf");
        auto r = call(d, c.command, {{c.id_key, c.id}, {"path", path.string()}});
        ASSERT_TRUE(r.ok()) << c.command << ": " << r.error();
        EXPECT_EQ(info_field(path, "Title"), titles[i]) << c.command;
        // Looks in the raw bytes of the file instead of asking a tool, so it finds the language
        // only while that entry is written uncompressed and with this exact spacing.
        EXPECT_NE(testing_support::read_text(path.string()).find("/Lang (nl)"), std::string::npos) << c.command;
    }
}

// ---- line order --------------------------------------------------------------

// Lines saved in one go can share their creation time to the second. The
// editor and the document must still agree on their order: the order they
// were written in, whatever their ids.
TEST_F(PdfExport, LinesWrittenInOneInstantPrintInTheOrderTheEditorShows) {
    // Holds what it takes to replace the lines of one document in its table and then ask for them
    // twice, once as the editor's list and once as a PDF. Both commands take the document id under
    // the same `id_key`.
    struct Case {
        const char* table;
        const char* parent_column;
        const char* id;
        const char* lines_command;
        const char* id_key;
        const char* export_command;
    };
    const Case cases[] = {
        {"invoice_lines", "invoice_id", "inv-1", "get_invoice_lines", "invoiceId", "export_invoice_pdf"},
        {"credit_note_lines", "credit_note_id", "cn-1", "get_credit_note_lines", "creditNoteId",
         "export_credit_note_pdf"},
        {"offerte_lines", "offerte_id", "off-1", "get_offerte_lines", "offerteId", "export_offerte_pdf"},
    };
    const std::vector<std::string> written = {"Eerste regel", "Tweede regel", "Derde regel"};
    TempDir out;
    for (const auto& c : cases) {
        // Ids against the written order, so neither they nor chance can give it.
        db.exec(std::string("DELETE FROM ") + c.table + " WHERE " + c.parent_column + " = '" + c.id + "';" +
                "INSERT INTO " + c.table + " (id, " + c.parent_column +
                ", description, quantity, unit_price, vat_rate, total, created_at) VALUES "
                "('z', '" + c.id + "', 'Eerste regel', 1, 100, 21, 100, '2025-06-01T10:00:00Z'),"
                "('m', '" + c.id + "', 'Tweede regel', 1, 100, 21, 100, '2025-06-01T10:00:00Z'),"
                "('a', '" + c.id + "', 'Derde regel', 1, 100, 21, 100, '2025-06-01T10:00:00Z');");
        // Sorting by id would give a, m, z, which is Derde, Tweede, Eerste: exactly the reverse of
        // `written`.
        auto lines = call(d, c.lines_command, {{c.id_key, c.id}});
        ASSERT_TRUE(lines.ok()) << c.lines_command << ": " << lines.error();
        std::vector<std::string> listed;
        for (const auto& line : *lines) listed.push_back(line.at("description").get<std::string>());
        EXPECT_EQ(listed, written) << c.lines_command;

        const fs::path path = out / (std::string(c.id) + ".pdf");
        auto exported = call(d, c.export_command, {{c.id_key, c.id}, {"path", path.string()}});
        ASSERT_TRUE(exported.ok()) << c.export_command << ": " << exported.error();
        const std::string text = pdf_testing::pdf_text(path);
        // Only the last position is tested for npos below. That is the largest value there is, so
        // with `third` found, first < second < third can hold only if the other two were found as
        // well.
        const auto first = text.find(written[0]), second = text.find(written[1]), third = text.find(written[2]);
        EXPECT_NE(third, std::string::npos) << c.export_command << ": " << text;
        EXPECT_LT(first, second) << c.export_command << ": " << text;
        EXPECT_LT(second, third) << c.export_command << ": " << text;
    }
}

}  // namespace

namespace {

TEST(PdfRenderJob, AJobThatEndsByAnExceptionIsAnsweredAsAFailedRenderTask) {
    testing_support::TestApp t;
    // The return type is spelled out because a lambda that only throws would be taken to return
    // void. The exception is caught on the way and comes back as an error with its text behind the
    // prefix, instead of ending the test.
    auto failed = commands::documents::render_off_thread(
        t.app, []() -> ledgrin::Status { throw std::runtime_error("kapot"); });
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "PDF-render taak mislukt: kapot");
    // An error the job returns itself passes through unchanged; the prefix is kept for jobs that
    // throw.
    auto own = commands::documents::render_off_thread(
        t.app, [] { return ledgrin::Status(ledgrin::Err("Failed to write PDF: x")); });
    EXPECT_EQ(own.error(), "Failed to write PDF: x");
}

}  // namespace
