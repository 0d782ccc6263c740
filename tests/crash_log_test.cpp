/*
 * Crashes a child process on purpose in most tests, then lets the parent judge what it left
 * behind. Inside EXPECT_EXIT the child installs the handlers and usually the hook, then ends by a
 * fatal error, a signal or an escaped exception. GoogleTest checks how the child ended and matches
 * its standard error against a regular expression. The parent then reads the log, which works
 * because the folder was made before the child started. One plain test covers the formatting of a
 * report without any crash.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <stdexcept>
#include <thread>

#include "shell/crash_log.h"
#include "support/test_support.h"

using testing_support::read_text;
using testing_support::TempDir;
using testing_support::write_text;

namespace fs = std::filesystem;

namespace {

// Each death test's child installs the handlers as main does, then the hook.
void install(const fs::path& crash_log) {
    crash::install_fatal_handlers();
    crash::install_crash_log_hook(crash_log);
}

// Forked children (the default death-test style) share the fixture's folder.
struct CrashLogTest : ::testing::Test {
    // Must stay declared before file, whose initializer uses it.
    TempDir dir;
    fs::path file = dir / "telemetry_crash.log";
};

}  // namespace

TEST(CrashReport, LocationThenMessageWithoutFinalLineFeed) {
    char buf[256];
    crash::Report with{"src/main/x.cpp", 12, 7, "failed to spawn thread"};
    // The returned length alone delimits the text, so no terminating null is relied on.
    EXPECT_EQ(std::string(buf, crash::format_report(with, buf, sizeof buf)),
              "panicked at src/main/x.cpp:12:7:\nfailed to spawn thread");
    // A null message drops the colon and line feed after the column as well, not just the text.
    crash::Report without{"src/main/x.cpp", 12, 7, nullptr};
    EXPECT_EQ(std::string(buf, crash::format_report(without, buf, sizeof buf)), "panicked at src/main/x.cpp:12:7");
    EXPECT_EQ(crash::format_report(with, buf, 5), 5u);  // bounded by the buffer
}

TEST_F(CrashLogTest, FatalErrorReplacesTheFileAndStillReachesStandardError) {
    // If the file were overwritten without being shortened, leftover x characters would follow the
    // report and break the exact comparison below.
    write_text(file, std::string(500, 'x'));  // an older, longer report
    // Taken outside the child so that the parent can rebuild the exact report. The reported line
    // is therefore this one, not that of the fatal call.
    const auto where = std::source_location::current();
    EXPECT_EXIT(
        {
            install(file);
            crash::fatal("failed to spawn thread", where);
        },
        ::testing::ExitedWithCode(101), "panicked at .*crash_log_test.cpp:[0-9]+:[0-9]+:\nfailed to spawn thread");
    EXPECT_EQ(read_text(file), "panicked at " + std::string(where.file_name()) + ":" + std::to_string(where.line()) +
                                   ":" + std::to_string(where.column()) + ":\nfailed to spawn thread");
}

TEST_F(CrashLogTest, FatalSignalIsReportedAndTheProcessDiesOfIt) {
    EXPECT_EXIT(
        {
            install(file);
            ::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "fatal signal 11 \\(SIGSEGV\\)");
    const std::string report = read_text(file);
    // rfind with position 0 can only match at the very start, so this is a prefix test.
    EXPECT_EQ(report.rfind("panicked at ", 0), 0u) << report;
    EXPECT_NE(report.find(":0:0:\nfatal signal 11 (SIGSEGV) at address 0x"), std::string::npos) << report;
}

TEST_F(CrashLogTest, UncaughtExceptionIsReportedOnceWithItsText) {
    // The throw escapes the thread's function, which calls std::terminate and so ends in SIGABRT.
    // Thrown directly in this block, it would be caught by GoogleTest instead.
    EXPECT_EXIT(
        {
            install(file);
            // Escaping a thread of its own, as in a background thread.
            std::thread([] { throw std::runtime_error("disk on fire"); }).join();
        },
        ::testing::KilledBySignal(SIGABRT), "uncaught exception: disk on fire");
    const std::string report = read_text(file);
    EXPECT_NE(report.find(":0:0:\nuncaught exception: disk on fire"), std::string::npos) << report;
    EXPECT_EQ(report.find("SIGABRT"), std::string::npos) << report;  // the abort after it made no second report
}

TEST_F(CrashLogTest, MissingFolderWritesNothingAndCreatesNothing) {
    // The folder "removed" is never made, so the log cannot be opened. The child must still print
    // its message and exit with 101.
    const fs::path gone = dir / "removed" / "telemetry_crash.log";
    EXPECT_EXIT(
        {
            install(gone);
            crash::fatal("late");
        },
        ::testing::ExitedWithCode(101), "panicked at .*\nlate");
    EXPECT_FALSE(fs::exists(gone.parent_path()));
}

TEST_F(CrashLogTest, InstallingTwiceKeepsOneHookInTheChain) {
    // The second install takes over the path: the report lands in the later file and the first one
    // is never created.
    EXPECT_EXIT(
        {
            install(dir / "first.log");
            crash::install_crash_log_hook(file);
            crash::fatal("once");
        },
        ::testing::ExitedWithCode(101), "once");
    EXPECT_NE(read_text(file).find(":\nonce"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "first.log"));
}

// The handlers alone already give the message on standard error and exit code 101; only the log
// file depends on the hook.
TEST_F(CrashLogTest, BeforeTheHookIsInstalledNoCrashLogIsWritten) {
    EXPECT_EXIT(
        {
            crash::install_fatal_handlers();
            crash::fatal("early");
        },
        ::testing::ExitedWithCode(101), "panicked at .*\nearly");
    EXPECT_FALSE(fs::exists(file));
}
