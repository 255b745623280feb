#include "HtmlCtrl.h"

#include "LauncherRules.h"
#include "TavikDlg.h"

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
    dialog->PlaceItem(id, m_pView, rect);
    gtk_widget_show(m_pView);
    return true;
}

void CHtmlCtrl::Navigate(const std::string& url) {
    if (m_pView) webkit_web_view_load_uri(WEBKIT_WEB_VIEW(m_pView), url.c_str());
}

void CHtmlCtrl::OnAppLink(const std::string& /*text*/) {}

bool CHtmlCtrl::OnBeforeNavigate2(const std::string& url) {
    if (auto rest = launcher::AppLinkRest(url)) {
        OnAppLink(*rest);
        return true;
    }
    return false;
}

gboolean CHtmlCtrl::OnDecidePolicy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self) {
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
    return FALSE;
}
