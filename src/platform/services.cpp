/*
 * Answers the page's calls for dialogs, for opening links and files, and for event listeners.
 * handle picks a service by name; the service reads its arguments first and reports a bad one
 * through the completion before anything is shown. Dialogs and the folder reveal return at once
 * and answer later from a callback on the main loop, so what they still need travels in a
 * heap-allocated call struct that is handed from step to step. When the constructor found prepared
 * answers, the dialog services reply from those and open no window.
 */
#include "platform/services.h"

#include <gio/gio.h>

#include <memory>
#include <vector>

#include "platform/opener.h"
#include "shell/opener_rules.h"
#include "shell/params.h"

namespace platform {

using ledgrin::Err;
using ledgrin::Result;
using types::Json;
using types::OJson;

namespace {

template <class T>
Result<T> required(const app::AppHandle& app, const Json& args, const char* key, const std::string& service) {
    return shell::Req<T>{key}.resolve(app, args, service);
}

// Two layers come back: the Result says whether the argument could be read, and the value inside
// says whether it was given. Callers must test ok() before they look at the inner value.
template <class T>
Result<typename shell::Opt<T>::value> optional(const app::AppHandle& app, const Json& args, const char* key,
                                                const std::string& service) {
    return shell::Opt<T>{key}.resolve(app, args, service);
}

// A value of the options object, ignoring one of the wrong type.
template <class T>
std::optional<T> option(const Json& options, const char* key) {
    // The options are const here, so looking up a key can't add it; contains has to come first.
    if (!options.is_object() || !options.contains(key)) return std::nullopt;
    auto r = types::read<T>(options[key]);
    if (!r.ok()) return std::nullopt;
    return std::move(r).value();
}

// Each well-formed entry becomes one choice in the dialog's filter list. A malformed entry is
// skipped rather than failing the call, so the dialog still opens with the remaining filters.
void add_filters(GtkFileChooser* chooser, const Json& options) {
    if (!options.is_object() || !options.contains("filters") || !options["filters"].is_array()) return;
    for (const auto& f : options["filters"]) {
        if (!f.is_object() || !f.contains("extensions") || !f["extensions"].is_array()) continue;
        GtkFileFilter* filter = gtk_file_filter_new();
        if (f.contains("name") && f["name"].is_string()) gtk_file_filter_set_name(filter, f["name"].get<std::string>().c_str());
        for (const auto& ext : f["extensions"]) {
            if (!ext.is_string()) continue;
            // File names on Linux are case-sensitive; "RECEIPT.PDF" is a pdf too.
            std::string pattern = "*.";
            // Each ASCII letter becomes a two-case set and other bytes are copied as they are:
            // "pdf" gives "*.[pP][dD][fF]" and "7z" gives "*.7[zZ]".
            for (char c : ext.get<std::string>())
                pattern += g_ascii_isalpha(c) ? std::string("[") + g_ascii_tolower(c) + g_ascii_toupper(c) + "]"
                                              : std::string(1, c);
            gtk_file_filter_add_pattern(filter, pattern.c_str());
        }
        gtk_file_chooser_add_filter(chooser, filter);  // takes the filter
    }
}

// Lives from run_chooser until the response arrives. It holds its own copy of the completion,
// because the service that started the dialog has returned by then, and the one reference to the
// chooser.
struct ChooserCall {
    GtkFileChooserNative* chooser;
    shell::Completion done;
    bool multiple;
};

// Takes the call struct back from the signal's data, so it is freed on return. Anything but an
// accept, such as cancelling or closing the dialog, answers null.
void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<ChooserCall> call(static_cast<ChooserCall*>(data));
    OJson answer = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        // The shape follows the request, not the number of files picked: with `multiple` set, a
        // single chosen file still comes back as a list of one.
        if (call->multiple) {
            answer = OJson::array();
            for (GSList* n = names; n; n = n->next) answer.push_back(static_cast<const char*>(n->data));
        } else if (names) {
            answer = static_cast<const char*>(names->data);
        }
        // GTK hands over both the list and its strings. The answer has copied the text by now, so
        // both can be freed.
        g_slist_free_full(names, g_free);
    }
    call->done(answer);
    // A native dialog isn't owned by the toolkit as a window is; this drops the reference from its
    // creation, without which each dialog would leak.
    g_object_unref(call->chooser);
}

// Shows the dialog without blocking. The handler is connected before the dialog is shown, and it
// takes over both the chooser and the call struct.
void run_chooser(GtkFileChooserNative* chooser, bool multiple, const shell::Completion& done) {
    auto* call = new ChooserCall{chooser, done, multiple};
    g_signal_connect(chooser, "response", G_CALLBACK(on_chooser_response), call);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// The seam's answer for an open or save dialog: a path, a list of paths, or null.
OJson path_answer(const Json& answer) {
    if (answer.is_string()) return answer.get<std::string>();
    // Json and OJson are separate types, so the list crosses over through its text form.
    if (answer.is_array()) return OJson::parse(answer.dump());
    return nullptr;
}

// Ends the call either way: with the opener's error, or with null once the opener accepted the
// URI.
void show_uri(GtkWindow* window, const std::string& uri, const shell::Completion& done) {
    auto opened = open_uri(window, uri.c_str());
    if (!opened.ok()) return done(Err(opened.error()));
    done(OJson(nullptr));
}

std::string file_uri(const std::string& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string text = uri ? uri : "";
    g_free(uri);
    return text;
}

}  // namespace

// The window and the bridge are borrowed, so both must outlive this object. Whether dialogs are
// shown or answered from the environment is settled here, once.
Services::Services(app::AppHandle app, GtkWindow* window, Bridge& bridge)
    : app_(std::move(app)), window_(window), bridge_(bridge), answers_(shell::DialogAnswers::from_environment()) {}

// True means that the call was taken, not that it has been answered: a dialog's completion runs
// later. On false the completion is untouched, so the caller can still pass the call elsewhere.
bool Services::handle(const std::string& name, const Json& args, const shell::Completion& done) {
    if (name == "dialog_open_file")
        open_file(args, done);
    else if (name == "dialog_save_file")
        save_file(args, done);
    else if (name == "dialog_message")
        message(args, done, false);
    else if (name == "dialog_ask")
        message(args, done, true);
    else if (name == "shell_open_url")
        open_url(args, done);
    else if (name == "shell_open_path")
        open_path(args, done);
    else if (name == "shell_reveal_in_folder")
        reveal(args, done);
    else if (name == "event_listen")
        listen(args, done);
    else if (name == "event_unlisten")
        unlisten(args, done);
    else if (name == "notification_permission_granted")
        done(OJson(true));  // the program grants its own page (see the web view)
    else
        return false;
    return true;
}

void Services::open_file(const Json& args, const shell::Completion& done) {
    auto options = optional<Json>(app_, args, "options", "dialog_open_file");
    if (!options.ok()) return done(Err(options.error()));
    // Comes after the argument check, so a bad call fails the same way with prepared answers as
    // with a real dialog, and uses none of them up.
    if (answers_) return done(path_answer(answers_->take()));
    const bool directory = option<bool>(*options, "directory").value_or(false);
    const bool multiple = option<bool>(*options, "multiple").value_or(false);
    const auto title = option<std::string>(*options, "title");
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        title ? title->c_str() : nullptr, window_,
        directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
        directory ? "_Kiezen" : "_Openen", "_Annuleren");
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), multiple);
    // Here `defaultPath` is used whole as the folder to start in; save_file splits it into folder
    // and name.
    if (auto start = option<std::string>(*options, "defaultPath"))
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), start->c_str());
    add_filters(GTK_FILE_CHOOSER(chooser), *options);
    run_chooser(chooser, multiple, done);
}

void Services::save_file(const Json& args, const shell::Completion& done) {
    auto options = optional<Json>(app_, args, "options", "dialog_save_file");
    if (!options.ok()) return done(Err(options.error()));
    if (answers_) {
        const OJson answer = path_answer(answers_->take());
        // A save dialog yields one path at most, so a prepared list is answered as null.
        return done(answer.is_array() ? OJson(nullptr) : answer);
    }
    const auto title = option<std::string>(*options, "title");
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(title ? title->c_str() : nullptr, window_,
                                                                GTK_FILE_CHOOSER_ACTION_SAVE, "_Opslaan", "_Annuleren");
    // GTK 3 doesn't ask by default. With this on, the user has confirmed before the path of an
    // existing file is returned.
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
    if (auto path = option<std::string>(*options, "defaultPath")) {
        // A bare name goes in the name field; a full path also picks the folder.
        if (path->find('/') == std::string::npos) {
            gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), path->c_str());
        } else {
            // "/tmp/out/r.pdf" starts in "/tmp/out" with "r.pdf" in the name field. Both parts are
            // new strings that the chooser copies, hence the frees below.
            gchar* folder = g_path_get_dirname(path->c_str());
            gchar* base = g_path_get_basename(path->c_str());
            gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder);
            gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), base);
            g_free(folder);
            g_free(base);
        }
    }
    add_filters(GTK_FILE_CHOOSER(chooser), *options);
    run_chooser(chooser, false, done);
}

namespace {
struct MessageCall {
    MessageCall(shell::Completion d, bool a) : done(std::move(d)), ask(a) {}
    shell::Completion done;
    bool ask;
};

// Only the Yes response counts as true; closing the dialog or pressing Escape sends another
// response and so answers false. The dialog is destroyed before the completion runs, so the modal
// window is gone when the page continues.
void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<MessageCall> call(static_cast<MessageCall*>(data));
    gtk_widget_destroy(GTK_WIDGET(dialog));
    call->done(call->ask ? OJson(response == GTK_RESPONSE_YES) : OJson(nullptr));
}
}  // namespace

void Services::message(const Json& args, const shell::Completion& done, bool ask) {
    const std::string service = ask ? "dialog_ask" : "dialog_message";
    auto text = required<std::string>(app_, args, "message", service);
    if (!text.ok()) return done(Err(text.error()));
    auto title = optional<std::string>(app_, args, "title", service);
    auto kind = optional<std::string>(app_, args, "kind", service);
    auto ok_label = optional<std::string>(app_, args, "okLabel", service);
    auto cancel_label = optional<std::string>(app_, args, "cancelLabel", service);
    // All four have the same type, so one loop checks them; with several bad arguments, the first
    // in this order is reported.
    for (const auto* r : {&title, &kind, &ok_label, &cancel_label})
        if (!r->ok()) return done(Err(r->error()));
    if (answers_) {
        // A plain message takes an answer too, though it ignores the value. For a question,
        // anything other than a boolean true counts as no.
        const Json answer = answers_->take();
        return done(ask ? OJson(answer.is_boolean() && answer.get<bool>()) : OJson(nullptr));
    }
    const GtkMessageType type = kind->value_or("info") == "warning" ? GTK_MESSAGE_WARNING : GTK_MESSAGE_INFO;
    // A question's buttons carry our own Dutch labels: the toolkit's stock
    // Yes/No would follow the system's language.
    const GtkButtonsType buttons = ask ? GTK_BUTTONS_NONE : GTK_BUTTONS_OK;
    // The text goes in as an argument to "%s", not as the format itself; otherwise a percent sign
    // in a message such as "50% klaar" would be read as a conversion.
    GtkWidget* dialog = gtk_message_dialog_new(window_, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               type, buttons, "%s", text->c_str());
    if (ask) {
        // The labels are only for show: the answer depends on the response code attached to each
        // button, so a caller may word them freely.
        gtk_dialog_add_button(GTK_DIALOG(dialog), cancel_label->value_or("Nee").c_str(), GTK_RESPONSE_NO);
        gtk_dialog_add_button(GTK_DIALOG(dialog), ok_label->value_or("Ja").c_str(), GTK_RESPONSE_YES);
    }
    if (*title) gtk_window_set_title(GTK_WINDOW(dialog), (*title)->c_str());
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), new MessageCall(done, ask));
    gtk_widget_show(dialog);
}

void Services::open_url(const Json& args, const shell::Completion& done) {
    auto url = required<std::string>(app_, args, "url", "shell_open_url");
    if (!url.ok()) return done(Err(url.error()));
    // The check must come before show_uri, which hands on whatever it is given.
    if (auto allowed = shell::check_open_url(*url); !allowed.ok()) return done(Err(allowed.error()));
    show_uri(window_, *url, done);
}

void Services::open_path(const Json& args, const shell::Completion& done) {
    auto path = required<std::string>(app_, args, "path", "shell_open_path");
    if (!path.ok()) return done(Err(path.error()));
    const auto home = shell::home_folder();
    // The path rules are applied relative to the home folder, so without one every path is
    // refused.
    if (!home) return done(Err("Not allowed to open path " + *path));
    auto allowed = shell::check_open_path(*path, *home);
    if (!allowed.ok()) return done(Err(allowed.error()));
    // Opens the path that the check returned, not the text the page sent, so what was checked is
    // what opens.
    show_uri(window_, file_uri(allowed->string()), done);
}

namespace {

// Passed along the chain from reveal to on_bus to on_show_items. Each step takes it into a
// unique_ptr and releases it only when handing it to the next, so a step that stops early frees
// it.
struct RevealCall {
    GtkWindow* window;
    std::vector<std::string> uris;
    std::string folder_uri;  // what opens when no file manager answers
    shell::Completion done;
};

void reveal_fallback(std::unique_ptr<RevealCall> call) { show_uri(call->window, call->folder_uri, call->done); }

void on_show_items(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<RevealCall> call(static_cast<RevealCall*>(data));
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    // No reply covers every failure alike, including no file manager on the bus and the
    // five-second limit running out; the folder is then opened instead.
    if (!reply) return reveal_fallback(std::move(call));
    g_variant_unref(reply);
    call->done(OJson(nullptr));
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<RevealCall> call(static_cast<RevealCall*>(data));
    GDBusConnection* bus = g_bus_get_finish(result, nullptr);
    if (!bus) return reveal_fallback(std::move(call));
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    for (const auto& u : call->uris) g_variant_builder_add(&uris, "s", u.c_str());
    // Building the "(ass)" tuple uses up the builder, so it needs no clearing. The struct is
    // released to the pending call, and on_show_items becomes its owner.
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &on_show_items, call.release());
    g_object_unref(bus);
}

}  // namespace

void Services::reveal(const Json& args, const shell::Completion& done) {
    auto paths = optional<std::vector<std::string>>(app_, args, "paths", "shell_reveal_in_folder");
    if (!paths.ok()) return done(Err(paths.error()));
    auto single = optional<std::string>(app_, args, "path", "shell_reveal_in_folder");
    if (!single.ok()) return done(Err(single.error()));
    // Both argument forms may be given together: `paths` ["/a/x"] with `path` "/b/y" reveals both,
    // and "/a" is the folder used if the file manager can't be reached.
    std::vector<std::string> list = paths->value_or(std::vector<std::string>{});
    if (*single) list.push_back(**single);
    if (list.empty())
        return done(Err("invalid args `paths` for command `shell_reveal_in_folder`: "
                        "command shell_reveal_in_folder missing required key paths"));
    auto call = std::make_unique<RevealCall>();
    call->window = window_;
    call->done = done;
    for (const auto& p : list) {
        // A URI needs an absolute path. One relative entry refuses the whole call before the bus
        // is contacted, so nothing is revealed in part.
        if (!g_path_is_absolute(p.c_str())) return done(Err("Not an absolute path: " + p));
        call->uris.push_back(file_uri(p));
    }
    gchar* folder = g_path_get_dirname(list.front().c_str());
    call->folder_uri = file_uri(folder);
    g_free(folder);
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, &on_bus, call.release());
}

void Services::listen(const Json& args, const shell::Completion& done) {
    auto event = required<std::string>(app_, args, "event", "event_listen");
    if (!event.ok()) return done(Err(event.error()));
    // The number answered here is the id that event_unlisten expects back, together with the same
    // event name.
    done(OJson(bridge_.add_listener(*event)));
    // After the answer, which is sent at once: the page's handler knows its id by then.
    bridge_.send_kept();
}

void Services::unlisten(const Json& args, const shell::Completion& done) {
    auto event = required<std::string>(app_, args, "event", "event_unlisten");
    if (!event.ok()) return done(Err(event.error()));
    auto id = required<int64_t>(app_, args, "id", "event_unlisten");
    if (!id.ok()) return done(Err(id.error()));
    // Nothing is read back from the removal, so the page gets null whether or not the listener was
    // still registered.
    bridge_.remove_listener(*event, *id);
    done(OJson(nullptr));
}

}  // namespace platform
