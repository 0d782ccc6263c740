// The process entry: the fatal-error handlers, the application context
// (built on a thread of its own with an 8 MiB stack), the dispatcher, and
// then the window's event loop.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "app/app_handle.h"
#include "platform/program.h"
#include "shell/app_context.h"
#include "shell/command_table.h"
#include "shell/crash_log.h"
#include "shell/dispatcher.h"
#include "util/files.h"

namespace {

struct ContextJob {
    std::optional<ledgrin::Result<shell::AppContext>> result;
};

void* build_context(void* data) {
    static_cast<ContextJob*>(data)->result = shell::build_app_context(shell::embedded_assets());
    return nullptr;
}

ledgrin::Result<shell::AppContext> build_context_on_own_thread() {
    ContextJob job;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
    pthread_t thread;
    const int err = pthread_create(&thread, &attr, &build_context, &job);
    pthread_attr_destroy(&attr);
    if (err != 0) crash::fatal("unable to create thread with 8MiB stack: " + util::os_error_text(err));
    pthread_join(thread, nullptr);
    return std::move(*job.result);
}

}  // namespace

int main(int argc, char** argv) {
    crash::install_fatal_handlers();
    platform::RunOptions options;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--automation") options.automation = true;

    auto context = build_context_on_own_thread();
    if (!context.ok()) {
        std::fprintf(stderr, "error while building the application context: %s\n", context.error().c_str());
        return 101;
    }
    const app::AppHandle app = app::AppHandle::from_environment();
    const shell::Dispatcher dispatcher(app, shell::command_table());
    const int status = platform::run_program(app, *context, dispatcher, options, argv[0]);
    // Every write is stored by now; a call let go at the end may still run on
    // its thread, inside the dispatcher and the handle, so the process ends
    // without tearing them, or any other static, down.
    std::fflush(nullptr);
    std::_Exit(status);
}
