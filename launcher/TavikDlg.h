// CtavikDlg: the launcher's one modal dialog (template 102, "Kestrune"): the web page
// control over the top, "Start Game!" (the default button) and "Exit" below. One second after
// it opens it runs the news check; "Start Game!" starts the game and ends the dialog.
#pragma once

#include <map>
#include <string>

#include <gtk/gtk.h>

#include "HtmlCtrl.h"

// Dialog item ids and results.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDC_PAGE = 1002;
inline constexpr unsigned kNewsTimer = 1984;

class CtavikDlg {
public:
    enum { IDD = 102 };

    struct ItemRect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // commandLine chooses the page shown.
    explicit CtavikDlg(std::string commandLine);
    virtual ~CtavikDlg();
    CtavikDlg(const CtavikDlg&) = delete;
    CtavikDlg& operator=(const CtavikDlg&) = delete;

    // Creates the dialog, runs it until it ends and returns IDOK or IDCANCEL.
    int DoModal();

    GtkWidget* GetSafeHwnd() const { return m_pWindow; }
    // The widget of a dialog item, or null.
    GtkWidget* GetDlgItem(int id) const;
    // An item's rectangle in the client area, in pixels.
    ItemRect GetItemRect(int id) const;
    void DestroyItem(int id);
    // Puts a widget into the client area as item id.
    void PlaceItem(int id, GtkWidget* widget, const ItemRect& rect);

protected:
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void OnTimer(unsigned id);
    void StartGame();
    void CheckNews();
    void EndDialog(int result);

private:
    struct Item {
        GtkWidget* widget = nullptr;
        ItemRect rect;
    };

    void CreateFromTemplate();
    bool AskYesNo(const std::string& messageUtf8);
    static void OpenLink(const std::string& urlUtf8);
    static gboolean OnTimerThunk(gpointer self);
    static gboolean OnDeleteEvent(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self);
    static void OnButtonClicked(GtkButton* button, gpointer self);

    std::string m_strCommandLine;
    GList* m_hIcon = nullptr;
    CHtmlCtrl m_page;
    GtkWidget* m_pWindow = nullptr;
    GtkWidget* m_pClient = nullptr;
    std::map<int, Item> m_items;
    guint m_nTimer = 0;
    GMainLoop* m_pLoop = nullptr;
    int m_nResult = IDCANCEL;
};
