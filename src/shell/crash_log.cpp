/*
 * Turns a fatal() call, an uncaught exception or a fatal signal into a Report and passes it to the
 * hook held in g_hook, on the failing thread. The hooks format into stack buffers and output with
 * plain system calls, so they can also run inside a signal handler. Once installed, the crash-log
 * hook writes its file first and then calls the hook kept in g_previous. The program and crash
 * paths sit in fixed global buffers, filled ahead of time because a handler can't build them.
 */
#include "shell/crash_log.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace crash {

namespace {

std::atomic<Hook> g_hook{&default_hook};

// Filled before any handler can run; read by them without allocating.
char g_program[4096] = "ledgrin";
char g_crash_path[4096];
std::atomic<Hook> g_previous{nullptr};

constexpr std::array<int, 5> kFatalSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// A small bounded writer for signal handlers: no allocation, no locale.
struct Writer {
    char* buf;
    std::size_t cap;
    std::size_t len = 0;
    void text(const char* s) {
        while (s && *s && len < cap) buf[len++] = *s++;
    }
    // Collects digits from the lowest up and writes them reversed: 26 in base 16 stores "a", then
    // "1", and comes out as "1a". The do loop makes zero print as "0", and 24 places hold any
    // 64-bit value in base 10 or 16.
    void number(unsigned long long v, unsigned base = 10) {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[v % base];
            v /= base;
        } while (v && n < 24);
        while (n > 0 && len < cap) buf[len++] = digits[--n];
    }
};

void write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void report_now(const Report& report) {
    if (Hook hook = g_hook.load()) hook(report);
}

const char* signal_name(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV";
        case SIGABRT: return "SIGABRT";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        default: return "signal";
    }
}

// Builds its text on the stack, without allocating. On Linux a null read gives "fatal signal 11
// (SIGSEGV) at address 0x0"; SIGABRT gets no address, since an abort has no faulting one.
void on_fatal_signal(int sig, siginfo_t* info, void*) {
    char message[256];
    Writer w{message, sizeof message - 1};
    w.text("fatal signal ");
    w.number(static_cast<unsigned>(sig));
    w.text(" (");
    w.text(signal_name(sig));
    w.text(")");
    if (sig != SIGABRT && info) {
        w.text(" at address 0x");
        w.number(reinterpret_cast<unsigned long long>(info->si_addr), 16);
    }
    // The writer was given one byte less than the array, so this fits even when the text was cut.
    message[w.len] = '\0';
    report_now(Report{g_program, 0, 0, message});
    // Die of the same signal, with its default action (core dump included).
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void on_terminate() {
    std::string text = "uncaught exception";
    if (auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            text += ": ";
            text += e.what();
        } catch (...) {
        }
    } else {
        // Reached without an exception in flight, for example when a joinable std::thread is
        // destroyed.
        text = "terminate called without an active exception";
    }
    report_now(Report{g_program, 0, 0, text.c_str()});
    // The report is made; the abort must not make a second one.
    ::signal(SIGABRT, SIG_DFL);
    std::abort();
}

void crash_log_hook(const Report& report) {
    char buffer[8192];
    const std::size_t n = format_report(report, buffer, sizeof buffer);
    const int fd = ::open(g_crash_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        write_all(fd, buffer, n);
        ::close(fd);
    }
    // Runs even if the file couldn't be opened, so the report still reaches the earlier hook.
    if (Hook previous = g_previous.load()) previous(report);
}

}  // namespace

std::size_t format_report(const Report& report, char* buffer, std::size_t capacity) {
    Writer w{buffer, capacity};
    w.text("panicked at ");
    w.text(report.file);
    w.text(":");
    w.number(report.line);
    w.text(":");
    w.number(report.column);
    if (report.message) {
        w.text(":\n");
        w.text(report.message);
    }
    return w.len;
}

void default_hook(const Report& report) {
    char buffer[8192];
    // One byte is held back for the line feed, which a truncated report gets too.
    std::size_t n = format_report(report, buffer, sizeof buffer - 1);
    buffer[n++] = '\n';
    write_all(STDERR_FILENO, buffer, n);
}

void install_fatal_handlers() {
    // readlink adds no terminator, hence the spare byte and the one set below; if it fails, the
    // name stays "ledgrin".
    const ssize_t n = ::readlink("/proc/self/exe", g_program, sizeof g_program - 1);
    if (n > 0) g_program[n] = '\0';
    std::set_terminate(&on_terminate);
    // Its own stack, so a stack overflow on the main thread is still reported.
    static std::array<char, 64 * 1024> alt_stack;
    stack_t ss{};
    ss.ss_sp = alt_stack.data();
    ss.ss_size = alt_stack.size();
    ::sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_sigaction = &on_fatal_signal;
    // SA_RESETHAND restores the default action on entry, so the same signal raised again inside a
    // hook ends the process instead of reporting in a loop.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : kFatalSignals) ::sigaction(sig, &sa, nullptr);
}

Hook current_hook() { return g_hook.load(); }

Hook exchange_hook(Hook hook) { return g_hook.exchange(hook); }

void fatal(const std::string& message, std::source_location where) {
    report_now(Report{where.file_name(), static_cast<unsigned>(where.line()), static_cast<unsigned>(where.column()),
                      message.c_str()});
    ::_exit(101);
}

void install_crash_log_hook(const std::filesystem::path& path) {
    const std::string& text = path.native();
    const std::size_t n = std::min(text.size(), sizeof g_crash_path - 1);
    std::memcpy(g_crash_path, text.data(), n);
    g_crash_path[n] = '\0';
    // A second installation only moves the file: the hook must never become
    // its own previous one.
    if (g_hook.load() == &crash_log_hook) return;
    // Saved before the new hook is published, so a crash on another thread right after the switch
    // already finds the hook to chain to.
    g_previous.store(g_hook.load());
    g_hook.store(&crash_log_hook);
}

}  // namespace crash
