/*
 * Builds one WebKitGTK view and steers it through signal handlers. create_web_view makes a
 * ViewData, then the context, then the view, and gives the same ViewData to the handlers as their
 * user data; afterwards WebKit calls them from the main loop. Navigation is held to our own
 * addresses, the context menu is cut down, alerts become native boxes, and notifications leave
 * through the GApplication. The callbacks in the options may be empty, so each is tested before it
 * is called.
 */
#include "platform/web_view.h"

#include <string>

#include "platform/asset_scheme.h"
#include "platform/bridge.h"
#include "platform/opener.h"
#include "shell/opener_rules.h"

namespace platform {

namespace {

// Lives as long as the view (the program's life).
struct ViewData {
    // A copy, so the caller's options may go once create_web_view returns. The assets and the
    // application in it are still only pointers, and must stay alive as long as the handlers can
    // run.
    WebViewOptions options;
    // Null until create_web_view has made the view; on_automation_view hands it out.
    WebKitWebView* view = nullptr;
};

// Foreign addresses never load in the window; a web, mail or phone link
// goes to the system's handler instead.
void hand_to_system(WebKitWebView* view, const char* uri) {
    // A missing address, or one the opener's rules refuse, is dropped silently.
    if (!uri || !shell::check_open_url(uri).ok()) return;
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    // A link's click has no caller to tell of a failure.
    (void)open_uri(GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr, uri);
}

// TRUE tells WebKit that the decision is taken here, FALSE leaves it to WebKit's default.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
    // Has to come first: a response decision is of another class, and the cast below holds only
    // for navigation and new-window decisions.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const bool link = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    // Own addresses load only as a navigation of this view; a request for a new window is ignored
    // below even when the address is ours.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_own_uri(uri)) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    // A foreign navigation that isn't a clicked link, such as a script setting the location, ends
    // at the ignore above. A new-window request is handed on whatever started it.
    if (link || type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) hand_to_system(view, uri);
    return TRUE;
}

// Keeps the editing entries; page navigation, reloading, downloads, new
// windows and the inspector are not offered.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
    // Walks a copy, because webkit_context_menu_remove changes the list the menu itself owns. The
    // copy is shallow, so g_list_free below frees its cells and leaves the items alone.
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* l = items; l; l = l->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(l->data);
        switch (webkit_context_menu_item_get_stock_action(item)) {
            case WEBKIT_CONTEXT_MENU_ACTION_COPY:
            case WEBKIT_CONTEXT_MENU_ACTION_CUT:
            case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
            case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
            case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
            case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
            case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
            case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
            case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
            case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
            case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
            case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
            case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
            case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
                break;
            default:
                // A list of what stays, so an item that WebKit adds later is removed unless it is
                // named above. Separators have no stock action, land here too, and are spared.
                if (!webkit_context_menu_item_is_separator(item)) webkit_context_menu_remove(menu, item);
        }
    }
    g_list_free(items);
    return webkit_context_menu_get_n_items(menu) == 0;  // nothing left: no menu
}

// The page's alert shows its text in a native box; the page doesn't wait.
gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
    // Confirm, prompt and leave-page dialogs need an answer from the user, and stay with WebKit's
    // own handling.
    if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_ALERT) return FALSE;
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    // The page's text goes in through "%s", so a percent sign in it isn't read as a format. The
    // box is shown without a nested main loop, and its response signal destroys it.
    GtkWidget* box = gtk_message_dialog_new(GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr,
                                            GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s",
                                            webkit_script_dialog_get_message(dialog));
    g_signal_connect(box, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(box);
    return TRUE;
}

// Only notifications are granted, and only while the view shows a page of ours; other requests,
// such as camera or location, are denied. TRUE in both cases, as the request has its answer.
gboolean on_permission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request) && is_own_uri(webkit_web_view_get_uri(view)))
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    return TRUE;
}

gboolean on_show_notification(WebKitWebView*, WebKitNotification* notification, gpointer data) {
    auto* d = static_cast<ViewData*>(data);
    // With no application to send through, WebKit's default handling takes over.
    if (!d->options.application) return FALSE;
    GNotification* n = g_notification_new(webkit_notification_get_title(notification));
    if (const char* body = webkit_notification_get_body(notification)) g_notification_set_body(n, body);
    const char* tag = webkit_notification_get_tag(notification);
    // A notification sent under an id that is still showing replaces the earlier one, so the
    // page's tag carries its meaning over: tag "due" gives "page-due" each time. An absent or
    // empty tag falls back on WebKit's number, 7 giving "page-7".
    const std::string id = tag && *tag ? std::string("page-") + tag
                                       : "page-" + std::to_string(webkit_notification_get_id(notification));
    g_application_send_notification(d->options.application, id.c_str(), n);
    // Sending doesn't take over our reference, so it is given up here.
    g_object_unref(n);
    return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* d = static_cast<ViewData*>(data);
    // At COMMITTED the new document has taken the old one's place and the view's address is that
    // of the new page. A reload passes here as well.
    if (event == WEBKIT_LOAD_COMMITTED && d->options.on_new_page && is_own_uri(webkit_web_view_get_uri(view)))
        d->options.on_new_page();
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* d = static_cast<ViewData*>(data);
    // BY_API means the program itself ended the process, which is no failure to report.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || !d->options.on_page_process_ended) return;
    d->options.on_page_process_ended(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "it exceeded its memory limit"
                                                                                      : "it crashed or was killed");
}

void on_close(WebKitWebView*, gpointer data) {
    auto* d = static_cast<ViewData*>(data);
    if (d->options.on_close) d->options.on_close();
}

// The driver asks for a view to work in and gets the existing one, so it drives the program's real
// page and no second view is made.
WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<ViewData*>(data)->view;
}

// Runs when a driver starts a session. The session then asks for its view through
// on_automation_view, which needs the same ViewData, hence `data` is passed on.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Ledgrin");
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), data);
}

// The context is returned with a reference that the caller has to release.
WebKitWebContext* create_context(const WebViewOptions& options) {
    WebKitWebsiteDataManager* data = nullptr;
    if (options.storage) {
        // Both texts are named variables because the call takes bare char pointers, which have to
        // stay valid until it returns. The cache gets a folder inside the storage: "/x/web" gives
        // "/x/web/cache".
        const std::string base = options.storage->string();
        const std::string cache = (*options.storage / "cache").string();
        data = webkit_website_data_manager_new("base-data-directory", base.c_str(), "base-cache-directory",
                                               cache.c_str(), nullptr);
    } else {
        // Keeps the site's data in memory, so nothing of it outlasts the program.
        data = webkit_website_data_manager_new_ephemeral();
    }
    // The data manager can only be set while the context is constructed, hence g_object_new. The
    // context holds a reference of its own, and ours is dropped next.
    auto* context =
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr));
    g_object_unref(data);
    // Comes before any view exists, so the first load already finds the scheme.
    register_asset_scheme(context, options.assets);
    // The page's reminders are its own: its origin may show notifications.
    WebKitSecurityOrigin* own = webkit_security_origin_new_for_uri("ledgrin://app/");
    // The list holds the origin without owning it: g_list_free frees the cell, and the origin is
    // released separately, after the call that reads both.
    GList* allowed = g_list_append(nullptr, own);
    // Tells the engine beforehand, so the page finds the permission granted without first asking
    // through on_permission. The null is the list of denied origins.
    webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
    g_list_free(allowed);
    webkit_security_origin_unref(own);
    webkit_web_context_set_automation_allowed(context, options.automation);
    // The page and its assets come from memory through our own scheme, and
    // the page never navigates: a cache of resources or of pages gone back
    // from would only hold memory.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // The interface is Dutch whatever the system's language: the engine's own
    // texts and the page's language follow it.
    const char* const languages[] = {"nl-NL", nullptr};
    // The array ends in a null pointer, by which the call finds its end.
    webkit_web_context_set_preferred_languages(context, languages);
    return context;
}

}  // namespace

// The ViewData is made first, as the context's automation signal needs it before there is a view
// to put in it.
WebKitWebView* create_web_view(const WebViewOptions& options) {
    auto* d = new ViewData{options, nullptr};
    WebKitWebContext* context = create_context(options);
    if (options.automation) g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), d);
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Context, content manager and the automation flag can be given only at construction. WebKit
    // hands a view to a driver only if it was made with that flag.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                              "user-content-manager", content, "is-controlled-by-automation",
                                              options.automation, nullptr));
    // The view keeps its own references to these three, so they now live as long as it does.
    g_object_unref(settings);
    g_object_unref(content);
    g_object_unref(context);
    d->view = view;
    // All connected before the view is returned, so the caller's first load already passes through
    // the navigation rules.
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), d);
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), d);
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), d);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission), d);
    g_signal_connect(view, "show-notification", G_CALLBACK(on_show_notification), d);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), d);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), d);
    g_signal_connect(view, "close", G_CALLBACK(on_close), d);
    return view;
}

}  // namespace platform
