// The framework services the page calls through the same bridge as the
// program's commands: dialogs, the opener, event listeners and the
// notification permission. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "app/app_handle.h"
#include "platform/bridge.h"
#include "shell/dialog_answers.h"
#include "shell/dispatcher.h"
#include "types/json.h"

namespace platform {

class Services {
public:
    Services(app::AppHandle app, GtkWindow* window, Bridge& bridge);

    // Answers the call when `name` is one of the services; false otherwise.
    bool handle(const std::string& name, const types::Json& args, const shell::Completion& done);

private:
    void open_file(const types::Json& args, const shell::Completion& done);
    void save_file(const types::Json& args, const shell::Completion& done);
    void message(const types::Json& args, const shell::Completion& done, bool ask);
    void open_url(const types::Json& args, const shell::Completion& done);
    void open_path(const types::Json& args, const shell::Completion& done);
    void reveal(const types::Json& args, const shell::Completion& done);
    void listen(const types::Json& args, const shell::Completion& done);
    void unlisten(const types::Json& args, const shell::Completion& done);

    app::AppHandle app_;
    GtkWindow* window_;
    Bridge& bridge_;
    std::optional<shell::DialogAnswers> answers_;
};

}  // namespace platform
