// Fatal errors: an unrecoverable failure of one thread, reported through one
// process-wide hook on the thread where it happens.
//
// Sources: fatal() with its source location; an uncaught exception
// (std::terminate); and the fatal signals SIGSEGV, SIGABRT, SIGBUS, SIGFPE and
// SIGILL, which carry no source location and so name the program file at
// line 0, column 0. Because a hook may run inside a signal handler, hooks are
// plain functions that use only async-signal-safe calls.
#pragma once

#include <cstddef>
#include <filesystem>
#include <source_location>
#include <string>

namespace crash {

struct Report {
    const char* file;
    unsigned line;
    unsigned column;
    const char* message;  // null when the error carries no text
};

using Hook = void (*)(const Report&);

// Writes the report and a line feed on standard error.
void default_hook(const Report& report);

// Routes uncaught exceptions and the fatal signals to the current hook
// (default_hook until another is installed). Called once, first thing in main.
void install_fatal_handlers();

Hook current_hook();
// Installs a hook and answers the one it replaces.
Hook exchange_hook(Hook hook);

// Reports and ends the process with status 101.
[[noreturn]] void fatal(const std::string& message, std::source_location where = std::source_location::current());

// "panicked at <file>:<line>:<column>", then ":\n<message>" when there is
// one; no line feed at the end. Truncated to the buffer; answers the length.
std::size_t format_report(const Report& report, char* buffer, std::size_t capacity);

// The crash-log hook: writes each report as the whole content of the file
// at `path` (creating no folder; a failed write is ignored), then calls the
// hook that was installed before it.
void install_crash_log_hook(const std::filesystem::path& path);

}  // namespace crash
