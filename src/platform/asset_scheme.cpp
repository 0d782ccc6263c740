/*
 * Connects WebKit's custom URI scheme to the asset table. Registration hands WebKit a callback and
 * the table's pointer, and the pointer comes back with each request. The callback checks the
 * origin, looks the path up and finishes the request exactly once, with an error or a 200
 * response. It keeps no state between requests.
 */
#include "platform/asset_scheme.h"

#include <libsoup/soup.h>

#include <string>

#include "platform/bridge.h"

namespace platform {

namespace {

void fail(WebKitURISchemeRequest* request, const std::string& text) {
    // Each refusal reaches WebKit as "not found"; only the text tells the causes apart.
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto* assets = static_cast<const shell::AssetTable*>(data);
    // The origin must be followed by "/" or the end, so a longer host that merely starts with it
    // fails.
    if (!is_own_uri(webkit_uri_scheme_request_get_uri(request))) {
        fail(request, "unknown host");
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto served = shell::serve_asset(*assets, path ? path : "/");
    if (!served.ok()) {
        fail(request, served.error());
        return;
    }
    auto& response = *served;
    const gsize size = response.body.size();
    // Copies the body, because WebKit may still read the stream after `served` is gone.
    GBytes* bytes = g_bytes_new(response.body.data(), size);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    // The stream holds its own reference to the bytes.
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(answer, 200, "OK");
    webkit_uri_scheme_response_set_content_type(answer, response.mime_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    soup_message_headers_append(headers, "Content-Type", response.mime_type.c_str());
    webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, answer);
    g_object_unref(answer);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const shell::AssetTable* assets) {
    // The cast only fits the gpointer parameter; on_request restores const. The null destroy
    // notifier leaves ownership with the caller.
    webkit_web_context_register_uri_scheme(context, kScheme, &on_request, const_cast<shell::AssetTable*>(assets),
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

}  // namespace platform
