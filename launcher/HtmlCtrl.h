// CHtmlCtrl: the web page control of the launcher's dialog, a WebKit view put in place of the
// dialog's placeholder item. Every navigation (frames and new windows too) passes
// OnBeforeNavigate2 first; "app:" links are cancelled there and handed to OnAppLink. A link
// that opens a new window goes to the user's browser when it is an http or https address and
// nowhere else. The control saves no file: a response sent as an attachment or of a type it
// cannot show is not loaded, and any download is cancelled.
#pragma once

#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

class CtavikDlg;

class CHtmlCtrl {
public:
    CHtmlCtrl() = default;
    virtual ~CHtmlCtrl() = default;
    CHtmlCtrl(const CHtmlCtrl&) = delete;
    CHtmlCtrl& operator=(const CHtmlCtrl&) = delete;

    // Takes the rectangle of the dialog's item id, removes that item and creates the view
    // there under the same id. False when the dialog has no such item.
    bool ReplaceStatic(CtavikDlg* dialog, int id);
    void Navigate(const std::string& url);
    // The view's widget, owned by the dialog's client area; null before ReplaceStatic.
    GtkWidget* GetView() const { return m_pView; }

    // A clicked "app:" link, without its "app:": pages may carry such links, and they do
    // nothing.
    virtual void OnAppLink(const std::string& text);

    // Hands a web address to the desktop's browser; the result is not looked at.
    static void OpenInBrowser(const std::string& urlUtf8);

protected:
    // True cancels the navigation to url.
    virtual bool OnBeforeNavigate2(const std::string& url);

private:
    static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);

    GtkWidget* m_pView = nullptr;
};
