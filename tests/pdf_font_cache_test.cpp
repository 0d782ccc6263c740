/*
 * Checks how invoice fonts are downloaded on demand, kept in the data folder and used by the PDF
 * exports. A loopback HTTP server plays the font repository: a test scripts its answers, asks for
 * a font through the command or an export, and then judges by the requests the server recorded,
 * the files in the cache folder and the error texts. LEDGRIN_FONT_URL decides where downloads go.
 * It is set for the whole process to a closed port before the tests start, and the fixture points
 * it at its own server for the length of a test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "pdf/font_cache.h"
#include "support/loopback_http.h"
#include "support/pdf_documents.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::call;
using testing_support::LoopbackHttpServer;
using testing_support::RecordedRequest;
using testing_support::ScopedEnv;
using testing_support::ScriptedResponse;
using testing_support::TempDir;

// Every test in this program that names no font server of its own reaches a
// closed loopback port, never the public repository.
const bool kClosedFontRepository = [] {
    // Runs while the program's globals are set up, before a test can start. The last argument
    // makes it overwrite a value inherited from the shell.
    setenv("LEDGRIN_FONT_URL", "http://127.0.0.1:9", 1);
    return true;
}();

// A real font, because some tests print a document with what was downloaded. SetUp stops with the
// name of the package when it isn't installed.
const fs::path kFixtureFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Font files store numbers with the high byte first: the bytes 01 2C are 1 * 256 + 44 = 300. Each
// byte goes through unsigned char, since a plain char may be signed and a byte from 0x80 up would
// turn negative. The caller keeps `at` + 1 inside the string.
uint16_t be16(const std::string& b, size_t at) {
    return static_cast<uint16_t>((static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]));
}
// The high half is widened to 32 bits before the shift, so a set top bit isn't pushed into the
// sign of an int. The bytes 00 01 00 02 give 65536 + 2 = 65538.
uint32_t be32(const std::string& b, size_t at) { return (uint32_t{be16(b, at)} << 16) | be16(b, at + 2); }

// The font with its family name records (name ids 1 and 16) shortened to
// `family`, so the markup's family name selects it.
std::string renamed_font(std::string font, const std::string& family) {
    // A font file has its table count at byte 4 and a directory from byte 12 on, 16 bytes per
    // table: a four-letter tag first, and the table's place in the file at 8.
    const uint16_t tables = be16(font, 4);
    for (uint16_t t = 0; t < tables; ++t) {
        const size_t rec = 12 + 16 * size_t{t};
        if (font.compare(rec, 4, "name") != 0) continue;
        const size_t name = be32(font, rec + 8);
        // The name table holds its record count at 2, the start of its strings at 4 and its
        // records from 6 on, 12 bytes each. Within a record the platform stands at 0, the name id
        // at 6, the length at 8 and the place among the strings at 10.
        const uint16_t count = be16(font, name + 2);
        const size_t strings = name + be16(font, name + 4);
        for (uint16_t i = 0; i < count; ++i) {
            const size_t r = name + 6 + 12 * size_t{i};
            const uint16_t platform = be16(font, r), id = be16(font, r + 6), length = be16(font, r + 8);
            if (id != 1 && id != 16) continue;
            std::string encoded;
            // Platform 1 stores one byte per character, the others two with the high byte first,
            // so ASCII letters get a zero in front. "Roboto" takes 6 bytes in the first form and
            // 12 in the second.
            for (char c : family) {
                if (platform != 1) encoded += '\0';
                encoded += c;
            }
            // The new name is written over the old one, so it may be shorter but not longer: extra
            // bytes would run into the string behind it. A record without enough room keeps its
            // old name.
            if (encoded.size() > length) continue;
            // Replaces as many bytes as it writes, so the file keeps its size and the offsets stay
            // right. Only the record's length, set in the next two lines, tells readers where the
            // shorter name ends.
            font.replace(strings + be16(font, r + 10), encoded.size(), encoded);
            font[r + 8] = static_cast<char>(encoded.size() >> 8);
            font[r + 9] = static_cast<char>(encoded.size() & 0xff);
        }
    }
    return font;
}

// A folder that doesn't exist counts as empty, since the cache folder need not be there before a
// font is stored. The names are sorted so whole lists can be compared.
std::vector<std::string> folder_entries(const fs::path& dir) {
    std::vector<std::string> names;
    if (!fs::exists(dir)) return names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// `font_url` takes its value from `server`, so the server has to be declared before it. Members
// are destroyed in reverse, so the variable is let go while the server still runs.
struct FontCache : pdf_testing::PdfDocuments {
    LoopbackHttpServer server;
    ScopedEnv font_url{"LEDGRIN_FONT_URL", server.base_url()};
    std::string font;

    void SetUp() override {
        ASSERT_TRUE(kClosedFontRepository);
        pdf_testing::PdfDocuments::SetUp();
        ASSERT_TRUE(fs::exists(kFixtureFont)) << "install fonts-dejavu-core";
        font = testing_support::read_text(kFixtureFont);
        // The standard answer is the whole font with status 200; tests that need another one
        // replace it before their first download.
        server.respond({200, {}, font});
    }

    fs::path cache() const { return db.data_dir / "fonts" / "invoice"; }
    // The full address, as error messages quote it. The requests the server records hold only the
    // part from the first slash on, which is why the tests spell those targets separately.
    std::string url(const std::string& file) const { return server.base_url() + "/google/fonts/main/" + file; }

    ledgrin::Result<types::OJson> ensure(const std::string& id) {
        return call(d, "ensure_invoice_font_cached", {{"fontId", id}});
    }
    // Request paths in the order the server recorded them, so a comparison covers the sequence and
    // the number of downloads at once.
    std::vector<std::string> targets() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests()) out.push_back(r.target);
        return out;
    }
};

TEST_F(FontCache, EachFontIsDownloadedOnceIntoTheCacheAndThenServedFromIt) {
    struct Font {
        const char* id;
        const char* family;
        std::vector<std::string> files;
        std::vector<std::string> cached;
    };
    // %5B and %5D are the square brackets of the repository's file names and have to reach the
    // server still escaped. IBM Plex Serif is the one entry with two files: the first is cached
    // under the plain id, the second with "-1" behind it.
    const std::vector<Font> fonts = {
        {"roboto", "Roboto", {"ofl/roboto/Roboto%5Bwdth,wght%5D.ttf"}, {"roboto.ttf"}},
        {"newsreader", "Newsreader", {"ofl/newsreader/Newsreader%5Bopsz,wght%5D.ttf"}, {"newsreader.ttf"}},
        {"recursive", "Recursive", {"ofl/recursive/Recursive%5BCASL,CRSV,MONO,slnt,wght%5D.ttf"}, {"recursive.ttf"}},
        {"ibm-plex-sans", "IBM Plex Sans", {"ofl/ibmplexsans/IBMPlexSans%5Bwdth,wght%5D.ttf"}, {"ibm-plex-sans.ttf"}},
        {"ibm-plex-serif",
         "IBM Plex Serif",
         {"ofl/ibmplexserif/IBMPlexSerif-Regular.ttf", "ofl/ibmplexserif/IBMPlexSerif-Bold.ttf"},
         {"ibm-plex-serif.ttf", "ibm-plex-serif-1.ttf"}},
        {"source-sans-3", "Source Sans 3", {"ofl/sourcesans3/SourceSans3%5Bwght%5D.ttf"}, {"source-sans-3.ttf"}},
        {"source-serif-4", "Source Serif 4", {"ofl/sourceserif4/SourceSerif4%5Bopsz,wght%5D.ttf"},
         {"source-serif-4.ttf"}},
    };
    std::vector<std::string> expected_targets;
    std::vector<std::string> expected_files;
    for (const auto& f : fonts) {
        EXPECT_EQ(pdf::font_cache::typst_family_for(f.id), std::optional<std::string>(f.family));
        auto r = ensure(f.id);
        ASSERT_TRUE(r.ok()) << f.id << ": " << r.error();
        EXPECT_EQ(types::dump(*r), "null");
        for (const auto& file : f.files) expected_targets.push_back("/google/fonts/main/" + file);
        for (const auto& name : f.cached) {
            expected_files.push_back(name);
            EXPECT_EQ(testing_support::read_text(cache() / name), font) << name;
        }
        auto loaded = pdf::font_cache::load_cached(db.data_dir, f.id);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        ASSERT_EQ(loaded->size(), f.cached.size());
        // The paths come back in the order of the font's files, so for IBM Plex Serif the regular
        // one precedes the bold one.
        for (size_t i = 0; i < f.cached.size(); ++i) EXPECT_EQ((*loaded)[i], (cache() / f.cached[i]).string());
    }
    EXPECT_EQ(targets(), expected_targets);
    std::sort(expected_files.begin(), expected_files.end());
    // Nothing but the fonts: no temporary file is left next to them.
    EXPECT_EQ(folder_entries(cache()), expected_files);

    // A second round over the filled cache: all calls succeed and the request count stays where
    // the first round left it.
    for (const auto& f : fonts) ASSERT_TRUE(ensure(f.id).ok());
    EXPECT_EQ(server.requests().size(), expected_targets.size()) << "a cached font was fetched again";
}

TEST_F(FontCache, AFailedSecondFileKeepsTheFirstAndTheNextCallFetchesOnlyTheMissingOne) {
    // Refuses just the bold file, so the regular one is already stored by the time the call fails.
    server.set_handler([&](const RecordedRequest& r) {
        if (r.target.find("Bold") != std::string::npos) return ScriptedResponse{404, {}, "Not Found"};
        return ScriptedResponse{200, {}, font};
    });
    auto r = ensure("ibm-plex-serif");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Failed to download font from " + url("ofl/ibmplexserif/IBMPlexSerif-Bold.ttf") +
                             ": status code 404");
    EXPECT_EQ(folder_entries(cache()), std::vector<std::string>{"ibm-plex-serif.ttf"});

    server.respond({200, {}, font});
    ASSERT_TRUE(ensure("ibm-plex-serif").ok());
    // Regular, the refused bold and bold again make three. Fetching the regular file a second time
    // would make four.
    ASSERT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(server.requests()[2].target, "/google/fonts/main/ofl/ibmplexserif/IBMPlexSerif-Bold.ttf");
    // The "-1" file sorts first because '-' comes before '.' in ASCII.
    EXPECT_EQ(folder_entries(cache()), (std::vector<std::string>{"ibm-plex-serif-1.ttf", "ibm-plex-serif.ttf"}));
}

TEST_F(FontCache, OnlyWholeFontsOfAtMostSixteenMebibytesAreCached) {
    const std::string roboto = "ofl/roboto/Roboto%5Bwdth,wght%5D.ttf";
    const size_t limit = pdf::font_cache::kMaxFontBytes;
    ASSERT_EQ(limit, 16777216u);
    struct Case {
        const char* label;
        std::string body;
        std::string error;  // empty: accepted
    };
    // Acceptance rests on the first four bytes and the size; "OTTO rest" is no usable font and
    // still passes. "true" plus limit - 3 bytes is limit + 1 with a good beginning, so only its
    // size can be refused. The case at the limit starts with a zero byte and needs the explicit
    // length 4 to keep it.
    const std::vector<Case> cases = {
        {"a web page", "<html>Not a font</html>",
         "Download from " + url(roboto) + " is not a font file (23 bytes)."},
        {"three bytes", "tru", "Download from " + url(roboto) + " is not a font file (3 bytes)."},
        {"nothing", "", "Download from " + url(roboto) + " is not a font file (0 bytes)."},
        {"one byte too many", "true" + std::string(limit - 3, 'x'),
         "Font at " + url(roboto) + " exceeds the 16777216 byte limit."},
        {"exactly the limit", std::string("\x00\x01\x00\x00", 4) + std::string(limit - 4, 'x'), ""},
        {"OpenType", "OTTO rest", ""},
        {"collection", "ttcf rest", ""},
        {"old Apple TrueType", "true rest", ""},
    };
    for (const auto& c : cases) {
        // Empties the cache before each case, since a file accepted in one round would otherwise
        // answer the next without a download.
        fs::remove_all(cache());
        server.respond({200, {}, c.body});
        auto r = ensure("roboto");
        if (c.error.empty()) {
            ASSERT_TRUE(r.ok()) << c.label << ": " << r.error();
            EXPECT_EQ(testing_support::read_text(cache() / "roboto.ttf"), c.body) << c.label;
        } else {
            ASSERT_FALSE(r.ok()) << c.label;
            EXPECT_EQ(r.error(), c.error) << c.label;
            EXPECT_EQ(folder_entries(cache()), std::vector<std::string>{}) << c.label;
        }
    }
}

TEST_F(FontCache, AnEmptyOrDamagedCachedFileIsFetchedAgain) {
    fs::create_directories(cache());
    for (const std::string damaged : {"", "<html>"}) {
        testing_support::write_text(cache() / "roboto.ttf", damaged);
        ASSERT_TRUE(ensure("roboto").ok());
        EXPECT_EQ(testing_support::read_text(cache() / "roboto.ttf"), font);
    }
    // One download for each damaged content: the first round leaves a good font behind, which the
    // second overwrites with "<html>" before asking again.
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(FontCache, IdsOutsideTheTableAnswerNullAndTouchNothingAndKnownOnesNeedADataFolder) {
    // Without this file the program has no data folder. The unknown ids below still answer null,
    // so they are sorted out before the folder is looked for. Ids have to match exactly: a capital
    // or a leading blank makes them unknown.
    fs::remove(t.config_dir() / "config.json");
    for (const char* id : {"default", "", "Roboto", " roboto"}) {
        auto r = ensure(id);
        ASSERT_TRUE(r.ok()) << id << ": " << r.error();
        EXPECT_EQ(types::dump(*r), "null");
    }
    auto r = ensure("roboto");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Data path not available");
    EXPECT_FALSE(fs::exists(db.data_dir / "fonts"));
    EXPECT_TRUE(server.requests().empty());
    // Asked directly, the cache reports an unknown id as an error; only the command turns it into
    // null.
    EXPECT_EQ(pdf::font_cache::ensure_cached(db.data_dir, "Roboto").error(), "Unknown font id: Roboto");
}

TEST_F(FontCache, AMovedDataFolderIsNamedAsTheReasonAndNotMadeAgain) {
    const fs::path gone = t.root / "moved-away";
    // The settings are complete and name a folder that was never made, which looks to the program
    // just like one that was moved away.
    testing_support::write_text(t.config_dir() / "config.json",
                                types::dump(types::OJson{{"data_path", gone.string()}, {"initialized", true}}));
    auto r = ensure("roboto");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Kan de administratie niet gebruiken: de map " + gone.string() +
                             " bestaat niet meer (verplaatst of verwijderd).");
    // Storing a font creates the folders it needs, so this shows that the data folder itself is
    // checked first, and the empty request list that the check also precedes the download.
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(FontCache, PlainHttpIsRefusedForAnyHostButLoopback) {
    // Overrides the fixture's address until the end of this test.
    ScopedEnv remote{"LEDGRIN_FONT_URL", std::string("http://fonts.example.org")};
    auto r = ensure("roboto");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind("Failed to download font: LEDGRIN_FONT_URL: http://fonts.example.org: only https://", 0),
              0u)
        << r.error();
    EXPECT_FALSE(fs::exists(cache() / "roboto.ttf"));
}

TEST_F(FontCache, AFontNeverDownloadedCannotBeLoaded) {
    auto r = pdf::font_cache::load_cached(db.data_dir, "roboto");
    ASSERT_FALSE(r.ok());
    // The message names the step that was left out and then the system's own reason. An unknown
    // id, checked below, gets its own error instead, since downloading couldn't help there.
    EXPECT_EQ(r.error(),
              "Font not cached? Run ensure_invoice_font_cached first. Read error: No such file or directory (os "
              "error 2)");
    EXPECT_EQ(pdf::font_cache::load_cached(db.data_dir, "comic").error(), "Unknown font id: comic");
}

// ---- the font of an export ------------------------------------------------------

struct ExportKind {
    const char* command;
    const char* id_key;
    const char* id;
    const char* number;
};
const std::vector<ExportKind> kKinds = {
    {"export_invoice_pdf", "invoiceId", "inv-1", pdf_testing::kInvoiceNumber},
    {"export_credit_note_pdf", "creditNoteId", "cn-1", pdf_testing::kCreditNoteNumber},
    {"export_offerte_pdf", "offerteId", "off-1", pdf_testing::kOfferteNumber},
};

TEST_F(FontCache, AnExportWhoseFontCannotBeFetchedSaysSoAndUsesTheSystemFonts) {
    db.exec("UPDATE companies SET invoice_font = 'roboto'");
    server.respond({500, {}, "down"});
    TempDir out;
    // All three exports write to the same path and replace each other's file, so the document
    // number found below also shows that the file belongs to the current command.
    for (const auto& k : kKinds) {
        const fs::path path = out / "doc.pdf";
        ::testing::internal::CaptureStderr();
        auto r = call(d, k.command, {{k.id_key, k.id}, {"path", path.string()}});
        // Ends the capture before the first assertion that can leave the test, because a capture
        // left open would get in the way of the next one.
        const std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(r.ok()) << k.command << ": " << r.error();
        // Compares everything written to stderr, so the warning has to appear exactly once. It is
        // expected from all three exports: a failed download isn't remembered and the next export
        // tries again.
        EXPECT_EQ(err, "[pdf] font 'roboto' unavailable, falling back to system fonts: Failed to download font from " +
                           url("ofl/roboto/Roboto%5Bwdth,wght%5D.ttf") + ": status code 500\n")
            << k.command;
        EXPECT_NE(pdf_testing::pdf_text(path).find(k.number), std::string::npos) << k.command;
    }
    EXPECT_FALSE(fs::exists(cache() / "roboto.ttf"));
}

TEST_F(FontCache, AnExportFetchesTheCompanyFontOnceAndThenUsesTheCachedFile) {
    db.exec("UPDATE companies SET invoice_font = 'roboto'");
    // The served font calls itself DejaVu Sans, while the document asks for the family Roboto, so
    // it is renamed first. Its PostScript name, id 6, is left alone, which is why pdffonts still
    // reports DejaVuSans below and so proves which file was used.
    server.respond({200, {}, renamed_font(font, "Roboto")});
    TempDir out;
    for (const auto& k : kKinds) {
        const fs::path path = out / "doc.pdf";
        ::testing::internal::CaptureStderr();
        auto r = call(d, k.command, {{k.id_key, k.id}, {"path", path.string()}});
        const std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(r.ok()) << k.command << ": " << r.error();
        // An empty stderr means the export didn't fall back to the system fonts.
        EXPECT_EQ(err, "") << k.command;
        EXPECT_NE(pdf_testing::pdf_text(path).find(k.number), std::string::npos) << k.command;
        // The cached file is the document's font.
        EXPECT_NE(pdf_testing::poppler("pdffonts", path).find("DejaVuSans"), std::string::npos) << k.command;
    }
    // The first of the three exports downloads the font, the other two find it in the cache.
    EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace

// A font host gone silent holds a download for its 60 s; once the program is
// ending an export no longer waits for it and prints with the system fonts,
// as when the font can't be had.
TEST_F(FontCache, AnExportWaitingForItsFontAtTheEndGivesTheDownloadUpAndUsesTheSystemFonts) {
    db.exec("UPDATE companies SET invoice_font = 'roboto'");
    // `asked` tells the test that the download has begun and `released` lets the server answer. A
    // promise can be set only once, so the handler is good for a single request.
    std::promise<void> asked, released;
    std::shared_future<void> release = released.get_future().share();
    server.set_handler([&asked, release](const RecordedRequest&) {
        asked.set_value();
        release.wait();
        return ScriptedResponse{500, {}, "too late"};
    });
    TempDir out;
    const fs::path path = out / "doc.pdf";
    ::testing::internal::CaptureStderr();
    // Runs on a thread of its own, since the export blocks on the download while the test has to
    // announce the end.
    auto exported = std::async(std::launch::async, [&] {
        return call(d, "export_invoice_pdf", {{"invoiceId", "inv-1"}, {"path", path.string()}});
    });
    // Without this wait the end could be announced before the download starts, and the test would
    // no longer cover one that is under way.
    asked.get_future().wait();
    t.app.begin_ending();
    // The handler is still blocked here, so the export can come back quickly only by letting go of
    // the download. Releasing the server any earlier would let the 500 answer through and prove
    // nothing.
    auto r = exported.get();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Comes before the assertions, as a failing one leaves the test at once and the server's
    // handler would stay blocked.
    released.set_value();
    ASSERT_TRUE(r.ok()) << r.error();
    // "given up" stands where a status code would be had the late answer been used.
    EXPECT_EQ(err, "[pdf] font 'roboto' unavailable, falling back to system fonts: Failed to download font from " +
                       url("ofl/roboto/Roboto%5Bwdth,wght%5D.ttf") + ": given up\n");
    EXPECT_NE(pdf_testing::pdf_text(path).find(pdf_testing::kInvoiceNumber), std::string::npos);
    EXPECT_FALSE(fs::exists(cache() / "roboto.ttf"));
}
