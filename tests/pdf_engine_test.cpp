/*
 * Renders real Typst markup through a Node worker process and reads PDFs back with pdftotext, so
 * both programs must be on the machine. Tests that only render share one engine, whose worker
 * stays alive between them; those that kill, time out or misconfigure a worker make their own, so
 * the shared one is not disturbed. `compile` is expected to start a worker when there is none,
 * return an error text when a render fails, and work again on the next call.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "pdf/compile.h"
#include "pdf/format.h"
#include "pdf/typst_engine.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using pdf::TypstJob;
using pdf::WorkerTypstEngine;
using testing_support::TempDir;

const std::string kScript = std::string(LEDGRIN_SOURCE_DIR) + "/typst-worker/worker.mjs";
// The wide page and small type keep each text on one line, as the test looks for a text followed
// directly by its line break.
const std::string kPage = "#set page(width: 400mm, height: auto, margin: 5mm)\n#set text(size: 8pt)\n";

// The render limit as given; a start may take long on a loaded machine, and
// no test here is about that.
WorkerTypstEngine::Options options(std::chrono::milliseconds render_limit = std::chrono::seconds(60)) {
    return WorkerTypstEngine::Options{"node", kScript, render_limit, std::chrono::seconds(120)};
}

// Whether the process is on a CPU or waiting for one, as the worker is while
// it renders (idle, it sleeps on its input).
bool running(pid_t pid) {
    // The file reads like `123 (node) R 1 …`, the name in brackets and then the state letter. The
    // name may itself hold brackets or spaces, so the last `) ` is searched for. A process that is
    // gone gives no text and counts as not running.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto end_of_name = text.rfind(") ");
    return end_of_name != std::string::npos && end_of_name + 2 < text.size() && text[end_of_name + 2] == 'R';
}

// One warm engine for the tests that need no worker of their own.
pdf::TypstEngine& shared_engine() {
    // Made on first use; C++ guards that step, so threads may call this together, as one test
    // does.
    static WorkerTypstEngine engine(options());
    return engine;
}

class PdfEngine : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so a missing install gives
        // this hint and not a string of render errors.
        ASSERT_TRUE(fs::exists(fs::path(LEDGRIN_SOURCE_DIR) / "typst-worker" / "node_modules"))
            << "run `npm ci --prefix typst-worker` first";
    }

    // The text pdftotext reads from the PDF.
    std::string pdf_text(const std::string& pdf) {
        const fs::path file = dir_ / "out.pdf";
        EXPECT_TRUE(pdf::write_pdf_file(pdf, file.string()).ok());
        const std::string cmd = "pdftotext -enc UTF-8 -nopgbrk '" + file.string() + "' -";
        FILE* p = popen(cmd.c_str(), "r");
        // ASSERT can't be used in a function that returns a value, so a failed start is noted here
        // and the null stream skipped below.
        EXPECT_NE(p, nullptr);
        std::string out;
        char buf[4096];
        size_t n;
        while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        if (p) {
            EXPECT_EQ(pclose(p), 0) << "pdftotext failed";
        }
        return out;
    }

    TempDir dir_;
};

TEST_F(PdfEngine, HostileTextsPrintAsTyped) {
    // These mean something to Typst unless escaped: `//` starts a comment, `=` a heading, `#`
    // code. The last one closes the bracket the test puts around it and would then call `panic`.
    const std::vector<std::string> texts = {
        "Uren week 12//13",
        "/* geen commentaar */ zichtbaar",
        "#import x: *",
        "#read(/etc/passwd) #image(logo.png)",
        "*vet* _schuin_ `code` $x^2$",
        "50% & #1 a~b",
        "[a] {b} <c> @d",
        "pad\\naar\\u{41} eind\\",
        "= Geen kop",
        "- Geen lijst",
        "+ Geen telling",
        "1. Geen telling",
        "/ Term: geen",
        "Vragen-?",
        "https://voorbeeld.nl//pad",
        "]) #panic(x) #[",
    };
    std::string source = kPage;
    for (const auto& t : texts) source += "#text(fill: rgb(0, 0, 0))[" + pdf::format::typst_escape(t) + "]\n\n";
    // Free text keeps its lines, none of which turns into structure.
    source += pdf::format::typst_escape_multiline("Regel een\n- twee\n2024. drie\n\n= vier //vijf");

    auto pdf = shared_engine().compile(TypstJob{source, {}, {}});
    ASSERT_TRUE(pdf.ok()) << pdf.error();
    // `rfind(s, 0)` can match only at position 0, so it asks whether the text begins with s; the
    // tests below use it for error prefixes as well.
    ASSERT_EQ(pdf->rfind("%PDF-", 0), 0u);
    const std::string text = pdf_text(*pdf);
    for (const auto& t : texts) EXPECT_NE(text.find(t + "\n"), std::string::npos) << t << "\n---\n" << text;
    for (const char* line : {"Regel een\n", "- twee\n", "2024. drie\n", "= vier //vijf"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n---\n" << text;
    }
}

TEST_F(PdfEngine, MarkupErrorGivesPositionedDiagnostic) {
    auto pdf = shared_engine().compile(TypstJob{"Hallo\n#let x = (", {}, {}});
    ASSERT_FALSE(pdf.ok());
    EXPECT_EQ(pdf.error().rfind("Typst compilation failed: ", 0), 0u) << pdf.error();
    EXPECT_NE(pdf.error().find("main.typ:2:"), std::string::npos) << pdf.error();
    EXPECT_NE(pdf.error().find("unclosed delimiter"), std::string::npos) << pdf.error();

    auto unknown = shared_engine().compile(TypstJob{"ok\n\n#nergens()", {}, {}});
    ASSERT_FALSE(unknown.ok());
    EXPECT_NE(unknown.error().find("main.typ:3:2: error: unknown variable: nergens"), std::string::npos)
        << unknown.error();

    // The engine is still usable after a failure.
    auto again = shared_engine().compile(TypstJob{"ok", {}, {}});
    EXPECT_TRUE(again.ok()) << again.error();
}

TEST_F(PdfEngine, MarkupReadsOnlyMappedFiles) {
    // The mapping takes this name as it is, while the markup needs its quote and backslash
    // escaped, since a bare quote would end the string literal.
    const fs::path logo = dir_ / "lo\"go\\1.svg";
    testing_support::write_text(logo,
                                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                                "<rect width=\"10\" height=\"10\" fill=\"red\"/></svg>");
    const fs::path note = dir_ / "note.txt";
    testing_support::write_text(note, "gemapte inhoud");
    const fs::path secret = dir_ / "secret.txt";
    testing_support::write_text(secret, "geheim");

    const std::string logo_virtual = "attachments/lo\"go\\1.svg";
    const std::vector<pdf::MappedFile> files = {{logo_virtual, logo.string()}, {"attachments/note.txt", note.string()}};
    const std::string source = "#image(\"" + pdf::format::typst_escape_string(logo_virtual) +
                               "\", height: 10pt)\n#read(\"attachments/note.txt\")";
    auto pdf = shared_engine().compile(TypstJob{source, {}, files});
    ASSERT_TRUE(pdf.ok()) << pdf.error();
    EXPECT_NE(pdf_text(*pdf).find("gemapte inhoud"), std::string::npos);

    // The file exists but was not mapped, so neither its full path nor a climb with `..` may reach
    // it; the third shows that the mapping of an earlier job does not linger in the warm worker.
    const std::string outside[] = {
        "#read(\"" + secret.string() + "\")",
        "#read(\"../../../../../../.." + secret.string() + "\")",
        "#read(\"attachments/note.txt\")",  // mapped only for the job that named it
    };
    for (const auto& attempt : outside) {
        auto r = shared_engine().compile(TypstJob{attempt, {}, {}});
        ASSERT_FALSE(r.ok()) << attempt;
        EXPECT_EQ(r.error().rfind("Typst compilation failed: main.typ:1:", 0), 0u) << r.error();
        EXPECT_EQ(r.error().find("geheim"), std::string::npos);
    }

    // The markup reads nothing and the real file exists, so it is the virtual name that gets
    // refused: `a/../../b` climbs one level out although it starts inside.
    for (const char* bad : {"../secret.txt", "/etc/passwd", "a/../../b", "", "a//b"}) {
        auto r = shared_engine().compile(TypstJob{"x", {}, {{bad, secret.string()}}});
        ASSERT_FALSE(r.ok()) << bad;
        EXPECT_EQ(r.error().rfind("Typst compilation failed: invalid file mapping", 0), 0u) << r.error();
    }
}

TEST_F(PdfEngine, UnreadableFontFileIsACompileFailure) {
    auto r = shared_engine().compile(TypstJob{"x", {(dir_ / "missing.ttf").string()}, {}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind("Typst compilation failed: cannot load fonts: ", 0), 0u) << r.error();
}

TEST_F(PdfEngine, WorkerKilledWhileIdleIsRestartedOnNextRender) {
    WorkerTypstEngine engine(options());
    // No worker runs until the first render; -1 stands for none.
    EXPECT_EQ(engine.worker_pid(), -1);
    ASSERT_TRUE(engine.compile(TypstJob{"een", {}, {}}).ok());
    const pid_t first = engine.worker_pid();
    ASSERT_GT(first, 0);
    auto warm = engine.compile(TypstJob{"twee", {}, {}});
    ASSERT_TRUE(warm.ok());
    EXPECT_EQ(engine.worker_pid(), first) << "the worker is kept between renders";

    ASSERT_EQ(kill(first, SIGKILL), 0);
    // The dead worker is noticed and replaced inside this one call, so the caller sees no error.
    auto after = engine.compile(TypstJob{"drie", {}, {}});
    ASSERT_TRUE(after.ok()) << after.error();
    EXPECT_NE(pdf_text(*after).find("drie"), std::string::npos);
    EXPECT_GT(engine.worker_pid(), 0);
    EXPECT_NE(engine.worker_pid(), first);
}

const std::string kEndless = "#for i in range(10000) { for j in range(10000) { for k in range(10000) { } } }";

// The limit is far beyond what a small render takes on a loaded machine, as
// the render after the stopped one must fit in it.
TEST_F(PdfEngine, RenderOverTimeLimitIsStoppedAndEngineRecovers) {
    WorkerTypstEngine engine(options(std::chrono::milliseconds(10500)));
    ASSERT_TRUE(engine.compile(TypstJob{"warm", {}, {}}).ok());
    auto slow = engine.compile(TypstJob{kEndless, {}, {}});
    ASSERT_FALSE(slow.ok());
    EXPECT_EQ(slow.error(), "Typst compilation failed: rendering took longer than 10500 ms");
    // The worker over the limit is gone when `compile` returns, and the next call has to start
    // another.
    EXPECT_EQ(engine.worker_pid(), -1);

    auto next = engine.compile(TypstJob{"weer goed", {}, {}});
    ASSERT_TRUE(next.ok()) << next.error();
    EXPECT_NE(pdf_text(*next).find("weer goed"), std::string::npos);
}

TEST_F(PdfEngine, WorkerKilledMidRenderFailsThatRenderOnlyAndIsRestarted) {
    WorkerTypstEngine engine(options(std::chrono::seconds(10)));
    ASSERT_TRUE(engine.compile(TypstJob{"warm", {}, {}}).ok());
    const pid_t first = engine.worker_pid();

    // A placeholder until the thread writes the result; it is read only after `join`, so no lock
    // is needed.
    ledgrin::Result<std::string> slow = ledgrin::Err("not run");
    // The kill must land during the render, so the loop below waits until the worker is seen
    // running; killing it idle would test the other case.
    std::thread render([&] { slow = engine.compile(TypstJob{kEndless, {}, {}}); });
    while (!running(first)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(kill(first, SIGKILL), 0);
    render.join();
    ASSERT_FALSE(slow.ok());
    EXPECT_EQ(slow.error().rfind("Typst compilation failed: ", 0), 0u) << slow.error();

    auto next = engine.compile(TypstJob{"daarna", {}, {}});
    ASSERT_TRUE(next.ok()) << next.error();
    EXPECT_NE(engine.worker_pid(), first);
}

TEST_F(PdfEngine, RendersFromSeveralThreadsAllSucceed) {
    constexpr int kThreads = 4;
    constexpr int kEach = 3;
    // Sized up front so that threads write to separate elements and never move the storage: thread
    // 2 in round 1 writes slot 2 * 3 + 1 = 7.
    std::vector<std::string> pdfs(kThreads * kEach);
    std::vector<std::string> errors(kThreads * kEach);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < kEach; ++k) {
                const int n = t * kEach + k;
                // `klaar` closes the number, so document 1 is not found in the text of document
                // 11, and an answer handed to the wrong thread shows.
                auto r = shared_engine().compile(TypstJob{"document " + std::to_string(n) + " klaar", {}, {}});
                if (r.ok()) {
                    pdfs[n] = *r;
                } else {
                    errors[n] = r.error();
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int n = 0; n < kThreads * kEach; ++n) {
        ASSERT_TRUE(errors[n].empty()) << errors[n];
        EXPECT_NE(pdf_text(pdfs[n]).find("document " + std::to_string(n) + " klaar"), std::string::npos);
    }
}

TEST_F(PdfEngine, WorkerThatCannotStartIsReported) {
    // Three ways to fail, each with its own text: no script path, a script that node can't find,
    // and a program that doesn't exist.
    WorkerTypstEngine no_script(WorkerTypstEngine::Options{"node", "", std::chrono::seconds(10)});
    auto r1 = no_script.compile(TypstJob{"x", {}, {}});
    ASSERT_FALSE(r1.ok());
    EXPECT_EQ(r1.error(), "Typst compilation failed: the render worker script was not found (set LEDGRIN_TYPST_WORKER)");

    WorkerTypstEngine wrong_script(
        WorkerTypstEngine::Options{"node", (dir_ / "nowhere.mjs").string(), std::chrono::seconds(10)});
    auto r2 = wrong_script.compile(TypstJob{"x", {}, {}});
    ASSERT_FALSE(r2.ok());
    EXPECT_EQ(r2.error().rfind("Typst compilation failed: the render worker could not start: it exited with status 1", 0),
              0u)
        << r2.error();
    EXPECT_NE(r2.error().find("nowhere.mjs"), std::string::npos) << r2.error();

    WorkerTypstEngine no_node(WorkerTypstEngine::Options{(dir_ / "node").string(), kScript, std::chrono::seconds(10)});
    auto r3 = no_node.compile(TypstJob{"x", {}, {}});
    ASSERT_FALSE(r3.ok());
    EXPECT_EQ(r3.error().rfind("Typst compilation failed: cannot start the render worker", 0), 0u) << r3.error();
    EXPECT_NE(r3.error().find("No such file or directory"), std::string::npos) << r3.error();
}

TEST_F(PdfEngine, CompileAndWriteCreatesOrReplacesTheFile) {
    const fs::path target = dir_ / "factuur.pdf";
    // Long old content, so a write that didn't cut the file could leave some of the x's behind.
    testing_support::write_text(target, std::string(200000, 'x'));
    ASSERT_TRUE(pdf::compile_and_write_pdf(shared_engine(), TypstJob{"nieuw", {}, {}}, target.string()).ok());
    const std::string written = testing_support::read_text(target);
    EXPECT_EQ(written.rfind("%PDF-", 0), 0u);
    EXPECT_EQ(written.find("xxxx"), std::string::npos);

    auto missing = pdf::compile_and_write_pdf(shared_engine(), TypstJob{"x", {}, {}},
                                              (dir_ / "geen-map" / "f.pdf").string());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "Failed to write PDF: No such file or directory (os error 2)");

    const fs::path untouched = dir_ / "oud.pdf";
    testing_support::write_text(untouched, "oud");
    // Rendering has to succeed before the target is touched, or a markup error would cost the user
    // the old file.
    auto bad = pdf::compile_and_write_pdf(shared_engine(), TypstJob{"#let (", {}, {}}, untouched.string());
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(testing_support::read_text(untouched), "oud");
}

TEST(PdfWorkerScript, EnvironmentVariableWins) {
    setenv("LEDGRIN_TYPST_WORKER", "/elders/worker.mjs", 1);
    EXPECT_EQ(pdf::find_worker_script(), "/elders/worker.mjs");
    // The variable belongs to the whole process, so it is removed before the search without it,
    // and for tests that run later.
    unsetenv("LEDGRIN_TYPST_WORKER");
    const auto found = pdf::find_worker_script();
    ASSERT_TRUE(found.has_value());
    // Compares the files themselves, as the two paths may be spelled differently.
    EXPECT_TRUE(fs::equivalent(*found, kScript));
}

}  // namespace
