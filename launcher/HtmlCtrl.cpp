#include "HtmlCtrl.h"

#include <gio/gio.h>

#include <cstdio>
#include <string_view>

#include "LauncherRules.h"
#include "TavikDlg.h"

namespace {

// The control shows pages and saves nothing. A download that starts all the same (a link with
// the download attribute) is cancelled at once, and given no place to go should its
// destination still be asked for.
gboolean RefuseDestination(WebKitDownload* download, gchar* /*suggested*/, gpointer /*unused*/) {
    webkit_download_cancel(download);
    return TRUE;
}

void OnDownloadStarted(WebKitWebContext* /*context*/, WebKitDownload* download, gpointer /*unused*/) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(RefuseDestination), nullptr);
    webkit_download_cancel(download);
    WebKitURIRequest* request = webkit_download_get_request(download);
    const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    std::fprintf(stderr, "launcher: a page's download of %s was cancelled\n", uri ? uri : "(no address)");
}

// A response sent to be saved rather than shown: a Content-Disposition whose type (the text
// before any ';') is "attachment".
bool IsAttachment(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
    const char* value = headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    if (!value) return false;
    std::string_view type(value);
    type = type.substr(0, type.find(';'));
    while (!type.empty() && g_ascii_isspace(type.front())) type.remove_prefix(1);
    while (!type.empty() && g_ascii_isspace(type.back())) type.remove_suffix(1);
    return type.size() == 10 && g_ascii_strncasecmp(type.data(), "attachment", 10) == 0;
}

}  // namespace

bool CHtmlCtrl::ReplaceStatic(CtavikDlg* dialog, int id) {
    if (!dialog || !dialog->GetDlgItem(id)) return false;
    CtavikDlg::ItemRect rect = dialog->GetItemRect(id);
    dialog->DestroyItem(id);
    m_pView = webkit_web_view_new();
    // Drawn without accelerated compositing: the pages are small, and on an X display
    // without a compositor the accelerated view does not repaint what another window (the
    // news box) uncovered.
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(m_pView));
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_signal_connect(m_pView, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    // Downloads belong to the view's context, which outlives the view: the handler goes with it.
    g_signal_connect_object(webkit_web_view_get_context(WEBKIT_WEB_VIEW(m_pView)), "download-started",
                            G_CALLBACK(OnDownloadStarted), m_pView, static_cast<GConnectFlags>(0));
    dialog->PlaceItem(id, m_pView, rect);
    gtk_widget_show(m_pView);
    return true;
}

void CHtmlCtrl::Navigate(const std::string& url) {
    if (m_pView) webkit_web_view_load_uri(WEBKIT_WEB_VIEW(m_pView), url.c_str());
}

void CHtmlCtrl::OnAppLink(const std::string& /*text*/) {}

void CHtmlCtrl::OpenInBrowser(const std::string& urlUtf8) {
    // The user's browser through the desktop's handler for web addresses; no shell.
    GError* error = nullptr;
    g_app_info_launch_default_for_uri(urlUtf8.c_str(), nullptr, &error);
    if (error) g_error_free(error);
}

bool CHtmlCtrl::OnBeforeNavigate2(const std::string& url) {
    if (auto rest = launcher::AppLinkRest(url)) {
        OnAppLink(*rest);
        return true;
    }
    return false;
}

gboolean CHtmlCtrl::OnDecidePolicy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        // What the view cannot show, or what is sent to be saved, is not loaded at all.
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_mime_type_supported(response) ||
            IsAttachment(webkit_response_policy_decision_get_response(response))) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!uri) return FALSE;
    if (static_cast<CHtmlCtrl*>(self)->OnBeforeNavigate2(uri)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // The launcher has one window: a link that opens another (target="_blank") goes to the
        // user's browser when it is a web address, as the news link does, and nowhere else.
        if (launcher::IsWebLink(uri)) OpenInBrowser(uri);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}
