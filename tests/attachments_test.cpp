/*
 * Runs the commands that copy, locate, delete and read attachments through the shell's dispatcher,
 * on real files below the root of a TestApp. config.json names the data folder and is read again
 * for later calls, so a test can rewrite it midway. A copy answers a path relative to that folder,
 * and the other commands take such a path back and must refuse one that leads out of attachments/.
 * Some tests replace the write call to watch a copy, make it fail or end the program halfway.
 * Error texts are mostly compared in full, because the page recognises some failures by their
 * wording.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "app/attachment_paths.h"
#include "commands/data_folder/file_management.h"
#include "commands/data_folder/get_logo_base64.h"
#include "shell/command_table.h"
#include "support/test_support.h"
#include "support/unwritable_folder.h"
#include "util/files.h"

using testing_support::call;
using testing_support::read_text;
using testing_support::write_text;
using types::Json;
namespace fs = std::filesystem;

namespace {

// The layout of a version 4 UUID in lower case: the third group starts with 4 and the fourth with
// 8, 9, a or b.
const char* const kUuid = "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}";

// `t` has to stay the first member: the dispatcher and both folders are built from it, and members
// are initialised in the order of their declaration. The space in "data folder" puts these tests
// on a path that contains one.
struct AttachmentsTest : ::testing::Test {
    testing_support::TestApp t;
    shell::Dispatcher d{t.app, shell::command_table()};
    fs::path data = t.root / "data folder";
    fs::path picked = t.root / "picked";

    // Lays out a data folder that is already in use, with config.json pointing at it. The database
    // is a plain marker text, which a later test reads back to show that nothing touched it.
    void SetUp() override {
        write_text(t.config_dir() / "config.json", types::dump({{"data_path", data.string()}, {"initialized", true}}));
        fs::create_directories(data / "attachments");
        write_text(data / "ledgrin.db", "the database");
        fs::create_directories(picked);
    }

    // Records a failed call and goes on with an empty text, so a loop over cases reports them all.
    // An answer that isn't a text also comes back empty, without a failure of its own, so the
    // caller's comparison has to catch it.
    std::string answer_text(const std::string& name, const Json& payload) {
        auto r = call(d, name, payload);
        EXPECT_TRUE(r.ok()) << name << " " << payload.dump() << ": " << (r.ok() ? "" : r.error());
        return r.ok() && r->is_string() ? r->get<std::string>() : std::string();
    }
    // The mirror image of answer_text: an unexpected success is recorded and gives an empty text,
    // which then matches none of the expected messages either.
    std::string error_of(const std::string& name, const Json& payload) {
        auto r = call(d, name, payload);
        EXPECT_FALSE(r.ok()) << name << " " << payload.dump();
        return r.ok() ? std::string() : r.error();
    }
    // The answer is relative to the data folder, so callers join it to `data` before opening the
    // file.
    std::string copy(const fs::path& source) { return answer_text("copy_attachment", {{"sourcePath", source.string()}}); }
};

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    // Drops the file type that st_mode also holds and keeps the permissions together with the
    // set-user-ID, set-group-ID and sticky bits.
    return st.st_mode & 07777;
}

}  // namespace

TEST_F(AttachmentsTest, CopyStoresTheContentUnderAUuidWithTheSourceExtensionAsWritten) {
    struct Case {
        const char* source_name;
        const char* suffix;  // after the UUID
    };
    // The suffix runs from the last dot and keeps its case, so "a.b.png" gives ".png" and
    // "photo.JPG" gives ".JPG". A name that ends in a dot, or whose one dot comes first, has no
    // extension: "scan." and ".logo" are stored under the bare UUID.
    const Case cases[] = {
        {"photo.JPG", ".JPG"}, {"a.b.png", ".png"}, {"receipt.pdf", ".pdf"},
        {"noext", ""},         {"scan.", ""},       {".logo", ""},
        {"bon 2024 (1).jpeg", ".jpeg"},
    };
    for (const auto& c : cases) {
        const fs::path source = picked / c.source_name;
        write_text(source, std::string("content of ") + c.source_name);
        const std::string rel = copy(source);
        // The dot of the suffix is escaped, since a bare one would match any character.
        // regex_match has to cover the whole answer, so extra text before or after it fails.
        EXPECT_TRUE(std::regex_match(rel, std::regex(std::string("attachments/") + kUuid + std::regex_replace(
                                                         c.suffix, std::regex("\\."), "\\."))))
            << c.source_name << " -> " << rel;
        EXPECT_EQ(read_text(data / rel), std::string("content of ") + c.source_name);
        EXPECT_EQ(read_text(source), std::string("content of ") + c.source_name) << "the source is left alone";
    }
}

TEST_F(AttachmentsTest, TwoCopiesOfOneSourceAreTwoFiles) {
    write_text(picked / "bon.png", "x");
    // A set drops duplicates, so a size of 2 proves that the two names differ.
    std::set<std::string> paths = {copy(picked / "bon.png"), copy(picked / "bon.png")};
    EXPECT_EQ(paths.size(), 2u);
    for (const auto& p : paths) EXPECT_TRUE(fs::is_regular_file(data / p));
}

TEST_F(AttachmentsTest, CopyNeverCarriesExecuteBitsOrSpecialBits) {
    const fs::path script = picked / "run.sh";
    write_text(script, "#!/bin/sh\necho hi\n");
    // Set after the content is written, because writing to a file can clear its set-user-ID bit.
    // 04755 is that bit plus rwxr-xr-x.
    ASSERT_EQ(::chmod(script.c_str(), 04755), 0);
    const std::string rel = copy(script);
    // 07111 covers the three special bits and the three execute bits; 0600 below is read and write
    // for the owner.
    EXPECT_EQ(mode_of(data / rel) & 07111, 0u);
    EXPECT_EQ(mode_of(data / rel) & 0600, 0600u) << "the program can read and remove its own copy";
    EXPECT_EQ(read_text(data / rel), "#!/bin/sh\necho hi\n");

    const fs::path read_only = picked / "ro.png";
    write_text(read_only, "r");
    ASSERT_EQ(::chmod(read_only.c_str(), 0444), 0);
    EXPECT_EQ(mode_of(data / copy(read_only)) & 0111, 0u);
}

TEST_F(AttachmentsTest, CopyFollowsALinkToARegularFile) {
    write_text(picked / "real.png", "png bytes");
    fs::create_symlink(picked / "real.png", picked / "link.png");
    const std::string rel = copy(picked / "link.png");
    EXPECT_EQ(read_text(data / rel), "png bytes");
    // The copy has to be a file of its own. A stored link would break as soon as the picked file
    // moves.
    EXPECT_FALSE(fs::is_symlink(data / rel));
}

TEST_F(AttachmentsTest, CopyRefusesSourcesItCannotCopyAndLeavesNoFileBehind) {
    fs::create_directories(picked / "folder");
    // Opening a pipe for reading normally waits for a writer, so a copy that did so before looking
    // at the file type would hang here instead of failing.
    ASSERT_EQ(::mkfifo((picked / "pipe").c_str(), 0644), 0);
    fs::create_symlink(picked / "gone", picked / "dangling");
    struct Case {
        std::string source;
        std::string error;
    };
    const std::string not_regular = std::string("Failed to copy file: ") + commands::data_folder::kNotRegularSource;
    // The rows up to "./a.png" are refused on the path alone: it has no final file name, holds a
    // NUL byte or isn't absolute. The later ones need a look at the file system, and their texts
    // carry its reason. The explicit length of 12 keeps the NUL and what follows it; a C string
    // would end at "/tmp/a".
    const Case cases[] = {
        {"", "Invalid source path"},
        {"/", "Invalid source path"},
        {(picked / "x" / "..").string(), "Invalid source path"},
        {std::string("/tmp/a\0b.png", 12), "Invalid source path"},
        // Relative paths would be read against the program's working folder.
        {"a.png", "Invalid source path"},
        {"picked/a.png", "Invalid source path"},
        {"./a.png", "Invalid source path"},
        {(picked / "folder").string(), not_regular},
        {(picked / "pipe").string(), not_regular},
        {(picked / "missing.png").string(), "Failed to copy file: No such file or directory (os error 2)"},
        {(picked / "dangling").string(), "Failed to copy file: No such file or directory (os error 2)"},
    };
    // Removed once before the loop, so the first case, whose path is invalid, shows that the
    // folder is made even then.
    fs::remove_all(data / "attachments");
    for (const auto& c : cases) {
        EXPECT_EQ(error_of("copy_attachment", {{"sourcePath", c.source}}), c.error) << c.source;
        EXPECT_TRUE(fs::is_directory(data / "attachments")) << "the folder is made before the source is examined";
        EXPECT_TRUE(fs::is_empty(data / "attachments")) << c.source;
    }
}

namespace {

// What the attachments folder held at each write of a copy.
std::vector<std::set<std::string>> seen_while_writing;
// A global because the hook has the signature of write() and can't be handed the folder. It must
// be set before the hook is in use.
fs::path watched_folder;

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// Looks before it writes, so the first entry shows the folder with the new file in it and nothing
// written yet.
ssize_t watching_write(int fd, const void* data, size_t size) {
    seen_while_writing.push_back(names_in(watched_folder));
    return ::write(fd, data, size);
}

// A disk that is full after this many more writes.
int writes_until_full = 0;

// With writes_until_full at 1 the first call writes and the second fails, as do those after it.
// errno is set because a failing write() reports its reason there.
ssize_t filling_write(int fd, const void* data, size_t size) {
    if (writes_until_full-- <= 0) {
        errno = ENOSPC;
        return -1;
    }
    return ::write(fd, data, size);
}

}  // namespace

TEST_F(AttachmentsTest, ACopyIsWrittenUnderAPartialNameAndStoredOnlyWhenWhole) {
    const std::string content(300000, 'b');  // several writes
    write_text(picked / "groot.pdf", content);
    watched_folder = data / "attachments";
    // The list is global and would otherwise keep what an earlier copy left in it.
    seen_while_writing.clear();
    std::string rel;
    {
        // The inner block ends the life of the hook before the checks below read the folder and
        // the stored file.
        commands::data_folder::ScopedCopyWrite watch(&watching_write);
        rel = copy(picked / "groot.pdf");
    }
    const std::string stored = fs::path(rel).filename().string();
    // With a single write the hook would never see a half-written copy, and the test would prove
    // little.
    ASSERT_GT(seen_while_writing.size(), 1u);
    // The partial name is the prefix followed by the final name. At each write it must be the
    // folder's one entry: the final name showing up earlier would present an unfinished file as a
    // stored attachment.
    const std::set<std::string> partial_only = {std::string(commands::data_folder::kPartialCopyPrefix) + stored};
    for (const auto& names : seen_while_writing) EXPECT_EQ(names, partial_only);
    EXPECT_EQ(names_in(data / "attachments"), std::set<std::string>{stored});
    EXPECT_EQ(read_text(data / rel), content);
}

TEST_F(AttachmentsTest, AFullDiskIsNamedAsTheReasonThePageKnowsAndLeavesNoFile) {
    write_text(picked / "logo.png", std::string(300000, 'l'));
    // Lets one write through, so that the copy that must be cleaned up already holds data and
    // isn't just an empty file.
    writes_until_full = 1;
    {
        commands::data_folder::ScopedCopyWrite full(&filling_write);
        EXPECT_EQ(error_of("copy_attachment", {{"sourcePath", (picked / "logo.png").string()}}), util::kDiskFull);
    }
    EXPECT_TRUE(fs::is_empty(data / "attachments"));
    // The page recognises the reason by this text.
    const std::string page = read_text(std::string(LEDGRIN_SOURCE_DIR) + "/ui/src/lib/failureText.ts");
    // Searches for the text between single quotes, as a literal in the TypeScript source, so a new
    // wording on one side alone fails here.
    EXPECT_NE(page.find(std::string("'") + util::kDiskFull + "'"), std::string::npos);
}

// A folder made at the old place would stand in the way of moving the real
// one back, and the next start would find it holds no database.
TEST_F(AttachmentsTest, ACopyIntoAMovedDataFolderSaysSoAndMakesNoFolder) {
    write_text(picked / "a.png", "a");
    // config.json still names the old place, where now nothing is.
    fs::rename(data, t.root / "elders");
    EXPECT_EQ(error_of("copy_attachment", {{"sourcePath", (picked / "a.png").string()}}),
              "Kan de administratie niet gebruiken: de map " + data.string() +
                  " bestaat niet meer (verplaatst of verwijderd).");
    EXPECT_FALSE(fs::exists(data));
    // The folder at its new place must stay as it was, too: the copy may not turn up there either.
    EXPECT_TRUE(fs::is_empty(t.root / "elders" / "attachments"));
    // The page recognises the reason by its beginning.
    const std::string page = read_text(std::string(LEDGRIN_SOURCE_DIR) + "/ui/src/lib/failureText.ts");
    EXPECT_NE(page.find(std::string("'") + util::kUnusableDataFolder + "'"), std::string::npos);

    // Only `attachments` is made, inside a data folder that is there.
    fs::rename(t.root / "elders", data);
    fs::remove(data / "attachments");
    EXPECT_EQ(read_text(data / copy(picked / "a.png")), "a");
}

namespace {

// The parameter is the way in which a folder is made to take no writes, so the test below runs
// once for each way.
struct UnwritableDataFolder : AttachmentsTest, ::testing::WithParamInterface<testing_support::Unwritable> {};

}  // namespace

// Whichever way the folder that receives the copy takes no writes, the copy
// says so as the database does, and leaves nothing behind.
TEST_P(UnwritableDataFolder, ACopyNamesTheFolderThatTakesNoWrites) {
    write_text(picked / "bon.pdf", "bon");
    struct Case {
        bool attachments_there;
        fs::path refusing;  // the folder made unwritable, which the text names
    };
    // With attachments/ present, the new file can't be created in it; without it, the folder
    // itself can't be made in the data folder. The order matters: the second case removes
    // attachments/ and nothing puts it back.
    const Case cases[] = {{true, data / "attachments"}, {false, data}};
    for (const auto& c : cases) {
        if (!c.attachments_there) fs::remove(data / "attachments");
        // Made inside the loop so that it ends before the next round, which has to remove
        // attachments/ from the data folder.
        testing_support::ScopedUnwritable unwritable(c.refusing, GetParam());
        // A way that can't be had where the tests run skips the test with its reason, instead of
        // failing it.
        if (unwritable.unavailable()) GTEST_SKIP() << *unwritable.unavailable();
        EXPECT_EQ(error_of("copy_attachment", {{"sourcePath", (picked / "bon.pdf").string()}}),
                  "Kan de administratie niet gebruiken: de map " + c.refusing.string() + " is alleen-lezen.");
        EXPECT_EQ(fs::exists(data / "attachments"), c.attachments_there);
        if (c.attachments_there) {
            EXPECT_TRUE(fs::is_empty(data / "attachments"));
        }
    }
}

// Puts the way into the name of each test, where a report would otherwise show an index.
INSTANTIATE_TEST_SUITE_P(Ways, UnwritableDataFolder, ::testing::ValuesIn(testing_support::kUnwritableWays),
                         [](const auto& info) { return testing_support::name_of(info.param); });

TEST_F(AttachmentsTest, StoredPathsResolveInsideAttachmentsOnly) {
    write_text(data / "attachments" / "bon.png", "bon");
    fs::create_directories(data / "attachments" / "sub");
    write_text(data / "attachments" / "sub" / "deep.png", "deep");
    struct Good {
        std::string relative;
        std::string joined;
    };
    const std::string base = data.string();
    // The answer joins both parts as written, so "./" and "//" stay in it. The file needn't exist
    // yet, and "..bon.png" is an ordinary name: a component climbs only when it is exactly "..".
    const Good good[] = {
        {"attachments/bon.png", base + "/attachments/bon.png"},
        {"attachments/sub/deep.png", base + "/attachments/sub/deep.png"},
        {"attachments/not-there-yet.png", base + "/attachments/not-there-yet.png"},
        {"./attachments/bon.png", base + "/./attachments/bon.png"},
        {"attachments//bon.png", base + "/attachments//bon.png"},
        {"attachments/..bon.png", base + "/attachments/..bon.png"},
    };
    for (const auto& g : good) {
        EXPECT_EQ(answer_text("get_attachment_path", {{"relativePath", g.relative}}), g.joined);
        // Calls the function behind the command as well, so both are held to the same answer.
        auto direct = app::resolve_attachment(data, g.relative);
        ASSERT_TRUE(direct.ok()) << g.relative;
        EXPECT_EQ(direct->string(), g.joined);
    }

    // A data folder written with a final "/" gets no second one.
    write_text(t.config_dir() / "config.json", types::dump({{"data_path", base + "/"}}));
    EXPECT_EQ(answer_text("get_attachment_path", {{"relativePath", "attachments/bon.png"}}),
              base + "/attachments/bon.png");
}

TEST_F(AttachmentsTest, HostilePathsAreRefusedByEveryCommandAndNothingOutsideIsTouched) {
    write_text(data / "attachments" / "bon.png", "bon");
    write_text(t.root / "outside.png", "outside");
    // The three links lie inside attachments/ but lead out of it, one to a folder and two to
    // files. A check of the text alone would let them through.
    fs::create_symlink(data, data / "attachments" / "up");
    fs::create_symlink(data / "ledgrin.db", data / "attachments" / "db.png");
    fs::create_symlink(t.root / "outside.png", data / "attachments" / "out.png");
    // The rows name files elsewhere, climb with "..", name the folder itself or one that merely
    // begins the same, or go through the links. In the row with the NUL byte a system call would
    // see just attachments/bon.png, which exists, so the refusal has to come from the full text.
    const std::string paths[] = {
        "ledgrin.db",
        "./ledgrin.db",
        "/etc/passwd",
        (data / "ledgrin.db").string(),
        "attachments/../ledgrin.db",
        "../outside.png",
        "attachments/sub/../../ledgrin.db",
        "..",
        "",
        ".",
        "attachments",
        "attachments/",
        "attachments/.",
        "attachmentsX/bon.png",
        std::string("attachments/bon.png\0.txt", 25),
        "attachments/up/ledgrin.db",
        "attachments/up/attachments/../ledgrin.db",
        "attachments/db.png",
        "attachments/out.png",
    };
    for (const auto& p : paths) {
        for (const char* cmd : {"get_attachment_path", "delete_attachment", "get_logo_base64"})
            EXPECT_EQ(error_of(cmd, {{"relativePath", p}}), "Invalid path") << cmd << " " << p;
    }
    // delete_attachment was called with each of these paths, so the unchanged contents show that
    // the refusal came before any removal.
    EXPECT_EQ(read_text(data / "ledgrin.db"), "the database");
    EXPECT_EQ(read_text(t.root / "outside.png"), "outside");
    EXPECT_EQ(read_text(data / "attachments" / "bon.png"), "bon");
}

TEST_F(AttachmentsTest, DeleteRemovesTheFileAndTreatsAMissingOneAsDone) {
    write_text(picked / "bon.png", "x");
    const std::string rel = copy(picked / "bon.png");
    ASSERT_TRUE(fs::exists(data / rel));
    // The second round deletes a file that is already gone and must succeed as well, so repeating
    // a delete does no harm.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(call(d, "delete_attachment", {{"relativePath", rel}}).ok());
    EXPECT_FALSE(fs::exists(data / rel));
    EXPECT_TRUE(call(d, "delete_attachment", {{"relativePath", "attachments/never-was.png"}}).ok());

    fs::create_directories(data / "attachments" / "sub");
    // A folder isn't removed even when it is empty, as this one is; the system's own reason is
    // passed on.
    EXPECT_EQ(error_of("delete_attachment", {{"relativePath", "attachments/sub"}}),
              "Failed to delete file: Is a directory (os error 21)");
    EXPECT_TRUE(fs::is_directory(data / "attachments" / "sub"));
}

TEST_F(AttachmentsTest, LogoIsAnsweredAsADataUrlTypedByItsExactExtension) {
    struct Case {
        const char* name;
        const char* mime;
    };
    // The comparison is case-sensitive, so "l.PNG" gets the general type. ".png" does too: as a
    // whole file name it is a name with a leading dot and has no extension.
    const Case cases[] = {
        {"l.png", "image/png"},      {"l.jpg", "image/jpeg"},   {"l.jpeg", "image/jpeg"},
        {"l.svg", "image/svg+xml"},  {"l.gif", "image/gif"},    {"l.webp", "image/webp"},
        {"l.PNG", "application/octet-stream"}, {"l.Jpg", "application/octet-stream"},
        {"l.txt", "application/octet-stream"}, {"logo", "application/octet-stream"},
        {".png", "application/octet-stream"},  {"l.", "application/octet-stream"},
    };
    for (const auto& c : cases) {
        write_text(data / "attachments" / c.name, "foobar");
        // "foobar" is 6 bytes, two full groups of 3, so it becomes 8 characters without padding.
        EXPECT_EQ(answer_text("get_logo_base64", {{"relativePath", std::string("attachments/") + c.name}}),
                  std::string("data:") + c.mime + ";base64,Zm9vYmFy")
            << c.name;
    }
    // An empty file is no error: the answer is the prefix with nothing after the comma.
    write_text(data / "attachments" / "empty.png", "");
    EXPECT_EQ(answer_text("get_logo_base64", {{"relativePath", "attachments/empty.png"}}), "data:image/png;base64,");
}

TEST(Base64, EncodesTheStandardVectorsAndEveryByteValue) {
    using commands::data_folder::base64_encode;
    // One byte left over gives two padding signs ("f" is "Zg=="), two give one ("fo" is "Zm8="),
    // and a full group gives none. The last two rows reach the characters / and +, and their bytes
    // above 0x7f would go wrong if they were widened as signed values.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},         {"f", "Zg=="},        {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00", 3), "//4A"}, {std::string("\xfb\xef", 2), "++8="},
    };
    for (const auto& [in, out] : vectors) EXPECT_EQ(base64_encode(in), out);
}

TEST_F(AttachmentsTest, LogoReadingRefusesWhatIsNotAModestRegularFile) {
    using commands::data_folder::kMaxLogoBytes;
    const fs::path att = data / "attachments";
    fs::create_directories(att / "folder.png");
    ASSERT_EQ(::mkfifo((att / "pipe.png").c_str(), 0644), 0);
    // The limit itself is still accepted; one byte more is refused.
    for (const auto& [name, size] : {std::pair<const char*, size_t>{"limit.png", kMaxLogoBytes},
                                     std::pair<const char*, size_t>{"big.png", kMaxLogoBytes + 1}}) {
        std::ofstream(att / name).close();
        // Growing the file by its length fills it with zero bytes without writing them out.
        fs::resize_file(att / name, size);
    }
    EXPECT_EQ(error_of("get_logo_base64", {{"relativePath", "attachments/big.png"}}),
              commands::data_folder::kLogoTooLarge);
    EXPECT_EQ(error_of("get_logo_base64", {{"relativePath", "attachments/folder.png"}}),
              commands::data_folder::kNotRegularFile);
    EXPECT_EQ(error_of("get_logo_base64", {{"relativePath", "attachments/pipe.png"}}),
              commands::data_folder::kNotRegularFile);
    EXPECT_EQ(error_of("get_logo_base64", {{"relativePath", "attachments/missing.png"}}),
              "Failed to read file: No such file or directory (os error 2)");
    const std::string at_limit = answer_text("get_logo_base64", {{"relativePath", "attachments/limit.png"}});
    // Base64 turns each started group of 3 bytes into 4 characters. Adding 2 before the division
    // rounds up: 4 bytes give (4 + 2) / 3 * 4 = 8.
    EXPECT_EQ(at_limit.size(), std::string("data:image/png;base64,").size() + (kMaxLogoBytes + 2) / 3 * 4);
}

TEST_F(AttachmentsTest, EveryCommandReportsAConfigThatNamesNoDataFolder) {
    struct Case {
        std::optional<std::string> config;  // absent: no config.json
        std::string error_start;
    };
    // JSON that isn't an object, a missing key, null, a number and an empty text all count as
    // naming no data folder. A file that is absent or can't be parsed has an error of its own.
    const Case cases[] = {
        {std::nullopt, "Failed to read config: No such file or directory (os error 2)"},
        {"{not json", "Failed to parse config: "},
        {"[]", "data_path not found in config"},
        {"{}", "data_path not found in config"},
        {R"({"data_path": null})", "data_path not found in config"},
        {R"({"data_path": 5})", "data_path not found in config"},
        {R"({"data_path": ""})", "data_path not found in config"},
    };
    write_text(picked / "a.png", "a");
    const std::pair<const char*, Json> calls[] = {
        {"copy_attachment", {{"sourcePath", (picked / "a.png").string()}}},
        {"get_attachment_path", {{"relativePath", "attachments/a.png"}}},
        {"delete_attachment", {{"relativePath", "attachments/a.png"}}},
        {"get_logo_base64", {{"relativePath", "attachments/a.png"}}},
    };
    for (const auto& c : cases) {
        // Removed first, so the case without a config doesn't find the file of SetUp or of an
        // earlier round.
        fs::remove(t.config_dir() / "config.json");
        if (c.config) write_text(t.config_dir() / "config.json", *c.config);
        for (const auto& [name, payload] : calls) {
            const std::string error = error_of(name, payload);
            // Compares the beginning alone, because a parse error goes on with the parser's own
            // words.
            EXPECT_EQ(error.substr(0, c.error_start.size()), c.error_start) << name << " with " << c.config.value_or("-");
        }
    }
}

TEST_F(AttachmentsTest, ArgumentsMustBeTexts) {
    for (const char* cmd : {"get_attachment_path", "delete_attachment", "get_logo_base64"}) {
        // A missing argument, a number and, below, a null must fail. The wording is left open
        // here.
        EXPECT_FALSE(call(d, cmd, Json::object()).ok());
        EXPECT_FALSE(call(d, cmd, {{"relativePath", 5}}).ok());
    }
    EXPECT_FALSE(call(d, "copy_attachment", {{"sourcePath", nullptr}}).ok());
}

namespace {

// The handle whose end begins during a copy's first write.
const app::AppHandle* ending_during_copy = nullptr;

// Announces the end at each write, so begin_ending() has to bear being repeated. The bytes are
// still written, so a failing copy fails because of the ending and not because of the disk.
ssize_t ending_write(int fd, const void* data, size_t size) {
    ending_during_copy->begin_ending();
    return ::write(fd, data, size);
}

}  // namespace

// A copy is of use only to the record the page makes from its answer, which
// no page makes once the program is ending: a copy asked for then, or under
// way then, leaves nothing in attachments/.
TEST_F(AttachmentsTest, ACopyAtTheEndOfTheProgramLeavesNothingBehind) {
    write_text(picked / "bon.pdf", std::string(300000, 'b'));  // several writes
    for (const bool under_way : {false, true}) {
        SCOPED_TRACE(under_way ? "the end begins during the copy" : "the end has begun");
        // A new app in each round, so an end begun in the first isn't carried into the second. It
        // has its own config folder, hence the copied config.json, which points at the same data
        // folder.
        testing_support::TestApp ending;
        testing_support::write_text(ending.config_dir() / "config.json", read_text(t.config_dir() / "config.json"));
        shell::Dispatcher commands(ending.app, shell::command_table());
        // Points at a local of this round, so it is set again before each copy that runs under the
        // hook.
        ending_during_copy = &ending.app;
        if (!under_way) ending.app.begin_ending();
        // Declared outside the block because the checks need it after the hook is gone; the
        // starting error would show if the call never replaced it.
        ledgrin::Result<types::OJson> r = ledgrin::Err("not called");
        {
            commands::data_folder::ScopedCopyWrite watch(&ending_write);
            r = call(commands, "copy_attachment", {{"sourcePath", (picked / "bon.pdf").string()}});
        }
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), app::kEndingText);
        // Neither the stored name nor the partial one may remain, even when several writes had
        // begun.
        EXPECT_TRUE(names_in(data / "attachments").empty());
    }
}
