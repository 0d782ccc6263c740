// The Typst engine: markup in, PDF bytes out.
//
// The real engine is the Typst compiler run by our Node worker
// (typst-worker/worker.mjs), started once on first use and kept warm; it talks
// line-delimited JSON over pipes. Code that renders takes a TypstEngine& so a
// test can put another engine in its place.
//
// Thread-safety: compile() may be called from any thread at any time; the
// worker engine serves one compilation at a time and queues the others.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "util/result.h"

namespace pdf {

// A file the markup may read: the file at `real_path` appears at
// `virtual_path` (relative, "/"-separated, no "." or ".." parts).
struct MappedFile {
    std::string virtual_path;
    std::string real_path;
};

struct TypstJob {
    std::string source;                   // the markup, compiled as the named source "main.typ"
    std::vector<std::string> font_files;  // extra font files; the system's and the engine's own fonts stay available
    std::vector<MappedFile> files;        // the only files the markup can read
};

class TypstEngine {
public:
    virtual ~TypstEngine() = default;

    // The PDF bytes, or an error text that begins "Typst compilation failed: "
    // (markup errors with their positions, an engine that cannot run or took
    // too long) or "PDF generation failed: ".
    virtual ledgrin::Result<std::string> compile(const TypstJob& job) = 0;
};

class WorkerTypstEngine final : public TypstEngine {
public:
    struct Options {
        std::string node = "node";  // looked up on PATH unless it holds a "/"
        std::string script;         // path of worker.mjs
        std::chrono::milliseconds time_limit{std::chrono::seconds(30)};   // per render
        std::chrono::milliseconds start_limit{std::chrono::seconds(30)};  // for the worker to start
    };

    explicit WorkerTypstEngine(Options options);
    ~WorkerTypstEngine() override;
    WorkerTypstEngine(const WorkerTypstEngine&) = delete;
    WorkerTypstEngine& operator=(const WorkerTypstEngine&) = delete;

    // Starts the worker when none runs (again after it died or was stopped for
    // taking too long). A worker that ends before answering is restarted and
    // the job tried once more.
    ledgrin::Result<std::string> compile(const TypstJob& job) override;

    // Process id of the running worker, -1 when none has been started.
    pid_t worker_pid() const;

private:
    enum class Failure { None, TimedOut, Ended };

    ledgrin::Status start();
    void stop_and_reap();
    std::string describe_end();
    Failure send(const std::string& data, std::chrono::steady_clock::time_point deadline);
    Failure read_line(std::string& line, std::chrono::steady_clock::time_point deadline);

    Options options_;
    mutable std::mutex mutex_;
    pid_t pid_ = -1;
    int to_worker_ = -1;
    int from_worker_ = -1;
    int worker_errors_ = -1;
    std::string worker_root_;  // the worker's private folder, removed here when it is killed
    std::string pending_;      // read from the worker, not yet a whole line
    std::string error_tail_;   // the last part of what the worker wrote to its error stream
    int exit_status_ = 0;      // wait status of the last worker that ended
    bool exit_known_ = false;
    unsigned long long next_id_ = 1;
};

// Where the worker script is: $LEDGRIN_TYPST_WORKER when set, else
// typst-worker/worker.mjs beside the program or one folder up, else the
// source tree's copy.
std::optional<std::string> find_worker_script();

// The program's engine: a worker engine on find_worker_script(), created on
// first use and kept for the life of the process.
TypstEngine& default_typst_engine();

}  // namespace pdf
