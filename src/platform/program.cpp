#include "platform/program.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/bridge.h"
#include "platform/menu_bar.h"
#include "platform/page_keys.h"
#include "platform/services.h"
#include "platform/single_instance.h"
#include "platform/web_drawing.h"
#include "platform/web_view.h"
#include "logger/logger.h"
#include "shell/command_thread.h"
#include "shell/crash_log.h"
#include "shell/dialog_answers.h"
#include "shell/menu_events.h"
#include "shell/page_restarts.h"
#include "shell/page_saves.h"
#include "shell/setup.h"
#include "shell/telemetry_link.h"

namespace platform {

namespace {

class Program : public shell::MenuEventTarget {
public:
    Program(const app::AppHandle& app, const shell::AppContext& context, const shell::Dispatcher& dispatcher,
            RunOptions options)
        : app_(app), context_(context), options_(options), commands_(dispatcher) {}

    int run(const char* argv0);

    ledgrin::Status emit(const std::string& event, const types::OJson& payload) override {
        if (!bridge_) return ledgrin::Err("the window \"main\" has no page");
        return bridge_->emit(event, payload);
    }

private:
    static void on_startup(GApplication*, gpointer self) { static_cast<Program*>(self)->startup(); }
    static void on_activate(GApplication*, gpointer self) { static_cast<Program*>(self)->activate(); }
    // Still on the main thread, before the loop lets go of it.
    static void on_shutdown(GApplication*, gpointer self) {
        if (auto& bridge = static_cast<Program*>(self)->bridge_) bridge->log_unanswered();
    }

    void startup();
    void activate();
    void create_window();
    void handle_call(const std::string& name, types::Json args, shell::Completion done);
    void standard_item(shell::StandardItem item);
    void request_close();
    void load_page();
    void page_process_ended(const char* reason);
    void install_exit_and_events();
    void begin_save(const shell::Completion& done);
    void end_save(const types::Json& args, const shell::Completion& done);
    void end_then(std::function<void()> next);
    void go_on_ending();
    void forget_saves();
    void cut_saves_off();
    void close_thread();
    void end_commands();
    void leave_screen();
    void give_up_bus_name();
    void quit();
    void tell_still_ending();
    // Answers whether the window is on the screen now: an ending program's
    // hidden window never comes back.
    bool present() {
        if (!window_ || closing_) return false;
        gtk_window_present(window_);
        return true;
    }

    app::AppHandle app_;
    const shell::AppContext& context_;
    RunOptions options_;
    GtkApplication* gtk_ = nullptr;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    std::unique_ptr<Bridge> bridge_;
    std::unique_ptr<Services> services_;
    std::unique_ptr<InstanceLock> lock_;
    MenuHandlers menu_handlers_;
    shell::PageRestarts page_restarts_;
    // The page's commands, beside the main thread.
    shell::CommandThread commands_;
    bool fullscreen_ = false;
    // The end has begun: the window is hidden for good.
    bool closing_ = false;
    int status_ = 0;
    // The saves the page has begun and not ended. The end goes on
    // (`after_saves_`) once they are over, or at the bound. Main thread only.
    shell::PageSaves saves_;
    std::function<void()> after_saves_;
    guint saves_bound_ = 0;
    // The start waits for a copy that is still ending, or tells that it
    // gave up on it (`still_ending_message_`, while shown); a signal stops
    // either.
    bool waiting_for_lock_ = false;
    bool stop_requested_ = false;
    GtkDialog* still_ending_message_ = nullptr;
};

// How long the end waits for the page's saves under way: a chain of a few
// commands, each of which may wait out SQLite's 5 s for a database held by
// another program.
constexpr guint kSavesBoundSeconds = 20;

// A start that gave up waiting for the copy still ending says so, and ends;
// a signal while the message shows ends it too.
void Program::tell_still_ending() {
    logger::log(app_.log_dir(), "WARN", "A start gave up waiting for the copy that is still ending");
    std::fprintf(stderr, "%s\n", shell::kStillEndingText);
    if (const auto answers = shell::DialogAnswers::from_environment()) {
        (void)answers->take();
        return;
    }
    // The toolkit starts with the application's registration, which this start never reaches.
    if (stop_requested_ || !gtk_init_check(nullptr, nullptr)) return;
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, "%s",
                                               shell::kStillEndingText);
    gtk_window_set_title(GTK_WINDOW(dialog), "Ledgrin");
    still_ending_message_ = GTK_DIALOG(dialog);
    gtk_dialog_run(still_ending_message_);
    still_ending_message_ = nullptr;
    gtk_widget_destroy(dialog);
}

// The product logo, when the page carries one, is the window icon too.
GdkPixbuf* logo_from(const shell::AssetTable& assets) {
    auto logo = shell::serve_asset(assets, "/logo.png");
    if (!logo.ok() || logo->mime_type != "image/png") return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GdkPixbuf* pixbuf = nullptr;
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(logo->body.data()), logo->body.size(),
                                nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
        pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        if (pixbuf) g_object_ref(pixbuf);
    }
    g_object_unref(loader);
    return pixbuf;
}

void Program::startup() {
    menu_handlers_.custom = [this](const std::string& id) {
        shell::handle_menu_event(app_, id, window_ && bridge_ ? this : nullptr);
    };
    menu_handlers_.standard = [this](shell::StandardItem item) { standard_item(item); };
    install_menu_bar(gtk_, &menu_handlers_);
    if (GdkPixbuf* logo = logo_from(context_.assets)) {
        gtk_window_set_default_icon(logo);
        g_object_unref(logo);
    }
}

void Program::activate() {
    if (window_) {
        present();
        return;
    }
    create_window();
    shell::setup_app(app_);
}

void Program::create_window() {
    const auto& config = context_.main_window;
    window_ = GTK_WINDOW(gtk_application_window_new(gtk_));
    gtk_window_set_title(window_, config.title.c_str());
    gtk_window_set_default_size(window_, config.width, config.height);
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window_), TRUE);
    g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                         static_cast<Program*>(self)->request_close();
                         return TRUE;  // the window stays; the close thread ends the program
                     }),
                     this);
    g_signal_connect(window_, "window-state-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* e, gpointer self) -> gboolean {
                         static_cast<Program*>(self)->fullscreen_ = e->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
                         return FALSE;
                     }),
                     this);

    WebViewOptions view_options;
    view_options.assets = &context_.assets;
    view_options.storage = app_.webview_dir();
    view_options.automation = options_.automation;
    view_options.application = G_APPLICATION(gtk_);
    view_options.on_close = [this] { request_close(); };
    view_options.on_new_page = [this] {
        if (bridge_) bridge_->forget_listeners();
        forget_saves();
    };
    view_options.on_page_process_ended = [this](const char* reason) { page_process_ended(reason); };
    view_ = create_web_view(view_options);
    bridge_ = std::make_unique<Bridge>(webkit_web_view_get_user_content_manager(view_), view_,
                                       [this](const std::string& name, types::Json args, shell::Completion done) {
                                           handle_call(name, std::move(args), std::move(done));
                                       },
                                       app_.log_dir());
    services_ = std::make_unique<Services>(app_, window_, *bridge_);
    install_exit_and_events();

    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    // Quit and Close act also when the page has stopped answering.
    give_page_keys_first(window_, view_,
                         {standard_action_name(shell::StandardItem::Quit),
                          standard_action_name(shell::StandardItem::CloseWindow)});
    load_page();
    gtk_widget_show_all(GTK_WIDGET(window_));
    gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void Program::load_page() {
    const std::string start = std::string(kOrigin) + "/" + context_.main_window.start_page;
    webkit_web_view_load_uri(view_, start.c_str());
}

// Everything the user stored lives on this side, so a new page loses nothing
// but what was typed and not yet saved.
void Program::page_process_ended(const char* reason) {
    // Its listeners went with it: a menu key pressed from now on waits for
    // the next page's, as one pressed at the start does.
    bridge_->forget_listeners();
    forget_saves();
    if (closing_) return;
    if (page_restarts_.reload_at_once(shell::PageRestarts::Clock::now())) {
        logger::log(app_.log_dir(), "WARN", std::string("The page's process ended: ") + reason + "; loading the page again");
        load_page();
        return;
    }
    logger::log(app_.log_dir(), "WARN",
                std::string("The page's process ended again soon after: ") + reason + "; asking the user");
    const types::Json question = {
        {"message", "De pagina van Ledgrin is opnieuw onverwacht gestopt. Je opgeslagen gegevens zijn bewaard; wat "
                    "je nog niet had opgeslagen, is verloren gegaan."},
        {"title", "Pagina gestopt"},
        {"kind", "warning"},
        {"okLabel", "Opnieuw laden"},
        {"cancelLabel", "Sluiten"},
    };
    services_->handle("dialog_ask", question, [this](ledgrin::Result<types::JsonText> answer) {
        if (answer.ok() && answer->text == "true")
            load_page();
        else
            request_close();
    });
}

void Program::handle_call(const std::string& name, types::Json args, shell::Completion done) {
    if (name == "save_begin") return begin_save(done);
    if (name == "save_end") return end_save(args, done);
    if (services_->handle(name, args, done)) return;
    commands_.submit(name, std::move(args), std::move(done));
}

// The page says a press that stores has begun, before its first command:
// from now on the end waits for it. A press once the end has begun stores
// nothing: the window is gone, and so are the answers it would wait for.
void Program::begin_save(const shell::Completion& done) {
    if (closing_) return done(ledgrin::Err(shell::kEndingText));
    done(types::JsonText(types::OJson(saves_.begin())));
}

// The save of that id is over, stored or not; its id came from begin_save().
// One that failed while the end waits is told in the log: no page shows it.
void Program::end_save(const types::Json& args, const shell::Completion& done) {
    auto ended = saves_.end(args, closing_);
    if (!ended.ok()) return done(ledgrin::Err(ended.error()));
    if (*ended) logger::log(app_.log_dir(), "ERROR", **ended);
    done(types::JsonText(types::OJson(nullptr)));
    if (closing_ && saves_.empty()) go_on_ending();
}

// A page that goes takes its saves with it: none of them sends another step.
void Program::forget_saves() {
    if (closing_) cut_saves_off();
    saves_.clear();
    if (closing_) go_on_ending();
}

// The end goes on without the saves still open: the log names what they
// were doing, the page's calls still queued or running.
void Program::cut_saves_off() {
    if (const auto line = saves_.cut_off(commands_.calls_under_way())) logger::log(app_.log_dir(), "ERROR", *line);
}

// The first step of every way to end: the window goes at once, then the
// saves the page has begun are served to their end (their reads too: the
// command thread runs as before), and only then does the end go on with
// `next`. A save's last step is answered before the end refuses anything.
void Program::end_then(std::function<void()> next) {
    if (closing_) return;
    leave_screen();
    if (saves_.empty()) return next();
    after_saves_ = std::move(next);
    saves_bound_ = g_timeout_add_seconds(kSavesBoundSeconds, +[](gpointer data) -> gboolean {
        auto* self = static_cast<Program*>(data);
        self->saves_bound_ = 0;
        self->cut_saves_off();
        self->go_on_ending();
        return G_SOURCE_REMOVE;
    }, this);
}

void Program::go_on_ending() {
    if (!after_saves_) return;
    if (saves_bound_) g_source_remove(saves_bound_);
    saves_bound_ = 0;
    saves_.clear();
    const auto next = std::move(after_saves_);
    after_saves_ = nullptr;
    next();
}

// Quit, and SIGTERM, SIGINT and SIGHUP. While a close is under way past its
// saves, it ends the loop at once, cutting the final flush short; while the
// start still waits for the lock, or says it gave up, it ends the start.
void Program::quit() {
    if (waiting_for_lock_) {
        stop_requested_ = true;
        if (still_ending_message_) gtk_dialog_response(still_ending_message_, GTK_RESPONSE_NONE);
        return;
    }
    if (closing_) {
        if (!after_saves_) g_application_quit(G_APPLICATION(gtk_));
        return;
    }
    end_then([this] { g_application_quit(G_APPLICATION(gtk_)); });
}

// After the loop: the window goes from the screen at once, then every write
// the page sent is carried out before run_program() returns, and the running
// copy is given up, so a start from now on shows a window of its own, on
// every write stored. Their answers are dropped: no loop runs to hand them
// over.
void Program::end_commands() {
    leave_screen();
    commands_.finish();
    lock_.reset();
}

// The first step of every way to end, taken once: the window goes from the
// screen for good, and a start from now on is a copy of its own.
void Program::leave_screen() {
    if (closing_) return;
    closing_ = true;
    give_up_bus_name();
    if (window_) {
        gtk_widget_hide(GTK_WIDGET(window_));
        gdk_display_flush(gdk_display_get_default());
    }
}

// A start from now on owns the name itself, and waits for the lock file until
// this copy's writes are stored (platform/single_instance.h).
void Program::give_up_bus_name() {
    GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(gtk_));
    const char* id = g_application_get_application_id(G_APPLICATION(gtk_));
    if (!bus || !id || !g_application_get_is_registered(G_APPLICATION(gtk_))) return;
    GVariant* answer = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", id),
                                                   G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (answer) g_variant_unref(answer);
}

void Program::install_exit_and_events() {
    app_.set_event_emitter([this](const std::string& window, const std::string& event, const types::OJson& payload) {
        if (window != context_.main_window.label) return;
        on_main_thread([this, event, payload] { (void)emit(event, payload); });
    });
    app_.set_exit_handler([this](int status) {
        on_main_thread([this, status] {
            status_ = status;
            g_application_quit(G_APPLICATION(gtk_));
        });
        // Off the main thread the event loop ends the process; this thread
        // must not run the process's exit alongside it.
        if (!g_main_context_is_owner(g_main_context_default()))
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    });
}

void Program::standard_item(shell::StandardItem item) {
    using shell::StandardItem;
    const char* editing = nullptr;
    switch (item) {
        case StandardItem::About:
            // Without a logo of its own the panel shows the default window icon.
            gtk_show_about_dialog(window_, "program-name", context_.name.c_str(), "version", context_.version.c_str(),
                                  nullptr);
            return;
        case StandardItem::Quit:
            // Ends at once: no close request and no final flush.
            quit();
            return;
        case StandardItem::FullScreen:
            if (fullscreen_)
                gtk_window_unfullscreen(window_);
            else
                gtk_window_fullscreen(window_);
            return;
        case StandardItem::Minimize:
            gtk_window_iconify(window_);
            return;
        case StandardItem::CloseWindow:
            request_close();
            return;
        case StandardItem::Undo: editing = WEBKIT_EDITING_COMMAND_UNDO; break;
        case StandardItem::Redo: editing = WEBKIT_EDITING_COMMAND_REDO; break;
        case StandardItem::Cut: editing = WEBKIT_EDITING_COMMAND_CUT; break;
        case StandardItem::Copy: editing = WEBKIT_EDITING_COMMAND_COPY; break;
        case StandardItem::Paste: editing = WEBKIT_EDITING_COMMAND_PASTE; break;
        case StandardItem::SelectAll: editing = WEBKIT_EDITING_COMMAND_SELECT_ALL; break;
    }
    // The shortcuts of these items reach the window before the page: hand
    // them to the page's focused field.
    if (view_ && editing) webkit_web_view_execute_editing_command(view_, editing);
}

// The window goes at once; once the saves under way are over, the close
// thread stores the writes sent, gives up the running copy and then sends the
// last batch (at most 3 s) before the exit, so the end lasts the saves, the
// final flush and the writes still running.
void Program::request_close() {
    end_then([this] { close_thread(); });
}

void Program::close_thread() {
    try {
        std::thread([this, app = app_] {
            commands_.finish();
            on_main_thread([this] { lock_.reset(); });
            shell::final_telemetry_flush(app);
            app.exit(0);
        }).detach();
    } catch (const std::system_error&) {
        crash::fatal("failed to spawn thread");
    }
}

int Program::run(const char* argv0) {
    gtk_ = gtk_application_new(context_.identifier.c_str(),
                               options_.automation ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS);
    g_set_application_name(context_.name.c_str());
    g_signal_connect(gtk_, "startup", G_CALLBACK(on_startup), this);
    g_signal_connect(gtk_, "activate", G_CALLBACK(on_activate), this);
    g_signal_connect(gtk_, "shutdown", G_CALLBACK(on_shutdown), this);
    // Log-out, a shutdown, Ctrl+C in a terminal and a closed terminal end the
    // program as Quit does, with every write sent stored.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        g_unix_signal_add(signal, +[](gpointer self) -> gboolean {
            static_cast<Program*>(self)->quit();
            return G_SOURCE_CONTINUE;
        }, this);
    // The lock first, the session bus after: a start that waits for a copy
    // still ending, or gives up on it, owns no bus name, so a later start
    // never hands it its activation (it waits, or gives up, on its own), and
    // it opens no window, no database and runs no clean-up.
    if (!options_.automation && app_.config_dir()) {
        auto outcome = shell::StartWait::Own;
        waiting_for_lock_ = true;
        lock_ = InstanceLock::acquire(
            *app_.config_dir(), [this] { return present(); }, [this] { return stop_requested_; }, outcome);
        if (outcome == shell::StartWait::StillEnding) tell_still_ending();
        waiting_for_lock_ = false;
        if (!lock_) {
            g_object_unref(gtk_);
            return outcome == shell::StartWait::StillEnding && !stop_requested_ ? 1 : 0;
        }
    }
    GError* error = nullptr;
    if (!g_application_register(G_APPLICATION(gtk_), nullptr, &error)) {
        const std::string text = error ? error->message : "unknown error";
        crash::fatal("error while running the application: " + text);
    }
    char* args[] = {const_cast<char*>(argv0), nullptr};
    if (g_application_get_is_remote(G_APPLICATION(gtk_))) {
        // Another copy owns the bus name: the run hands it the activation,
        // and it presents its window.
        g_application_run(G_APPLICATION(gtk_), 1, args);
        g_object_unref(gtk_);
        lock_.reset();
        return 0;
    }
    g_application_run(G_APPLICATION(gtk_), 1, args);
    end_commands();
    return status_;
}

}  // namespace

int run_program(const app::AppHandle& app, const shell::AppContext& context, const shell::Dispatcher& dispatcher,
                RunOptions options, const char* argv0) {
    choose_web_drawing();
    // The program's objects live until the process ends: worker threads may
    // still complete calls into them while the loop winds down.
    auto* program = new Program(app, context, dispatcher, options);
    return program->run(argv0);
}

}  // namespace platform
