/*
 * Builds and runs the launcher's dialog in GTK. CreateFromTemplate turns the dialog-unit template
 * into a fixed-layout window, with pixel positions taken from the measured dialog font. Each item
 * is kept in m_items under its id, so GetDlgItem, DestroyItem and PlaceItem can swap one widget
 * for another, as CHtmlCtrl does with the page placeholder. DoModal runs OnInitDialog, which loads
 * the page the command line chooses and arms a one-shot news timer, then spins its own main loop
 * until EndDialog quits it. The news check runs from that timer and blocks the loop while it
 * fetches and asks.
 */
#include "TavikDlg.h"

#include <cmath>

#include "LauncherIcon.h"
#include "LauncherRules.h"
#include "NewsCheck.h"
#include "NewsFetch.h"
#include "plat/backend.h"
#include "plat/system.h"

namespace {

constexpr const char* kCaption = "Kestrune";

// Dialog template 102, in dialog units: the client area and its items.
constexpr int kDialogWidth = 277;
constexpr int kDialogHeight = 255;

enum class ItemKind { DefaultButton, Button, Static };

// One template item: its id, its label text, its position and size in dialog units, and whether it
// becomes a label, a button or the default button.
struct TemplateItem {
    int id;
    const char* text;
    int x, y, cx, cy;
    ItemKind kind;
};

// The page placeholder covers the top 169 units and is later replaced by the web view; the two
// buttons sit side by side below it.
constexpr TemplateItem kTemplate[] = {
    {IDOK, "Start Game!", 25, 224, 94, 22, ItemKind::DefaultButton},
    {IDCANCEL, "Exit", 158, 224, 94, 22, ItemKind::Button},
    {IDC_PAGE, "??", 0, 0, 277, 169, ItemKind::Static},
};

// The dialog font, 10 pt Verdana: 13 pixels to the em at 96 dots per inch.
constexpr const char* kFontFamily = "Verdana";
// 10 pt at 96 dots per inch is 10 * 96 / 72 = 13.3 pixels, taken as 13.
constexpr int kFontPixels = 13;

// Base units of the dialog font as the system measures them: the average width of the
// letters A-Z a-z and the cell height, each of ascent and descent rounded from the face's
// own extents (Pango's metrics round them up). 8 and 16 when the font cannot be measured.
launcher::BaseUnits MeasureBaseUnits(GtkWidget* widget) {
    // The fallback stays unless both the measured width and the cell height come out positive.
    launcher::BaseUnits units{8, 16};
    PangoContext* context = gtk_widget_get_pango_context(widget);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, kFontFamily);
    pango_font_description_set_absolute_size(description, kFontPixels * PANGO_SCALE);
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, description);
    pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    int cell = 0;
    if (PangoFont* font = pango_context_load_font(context, description)) {
        if (hb_font_t* face = pango_font_get_hb_font(font)) {
            hb_font_extents_t extents{};
            if (hb_font_get_h_extents(face, &extents)) {
                double scale = PANGO_SCALE;
                // Each extent is divided by PANGO_SCALE and rounded on its own before the two are
                // added; the descender is negative, hence the sign. Ascent 12.2 and descent 3.4
                // give 12 + 3 = 15, where rounding the sum would give 16.
                cell = static_cast<int>(std::lround(extents.ascender / scale)) +
                       static_cast<int>(std::lround(-extents.descender / scale));
            }
        }
        g_object_unref(font);
    }
    g_object_unref(layout);
    pango_font_description_free(description);
    if (width > 0 && cell > 0) units = launcher::BaseUnitsFromFont(width, cell);
    return units;
}

// The dialog font for the dialog's own controls (the question box keeps the system's).
void ApplyDialogFont(GtkWidget* window) {
    GtkCssProvider* css = gtk_css_provider_new();
    // The rule reaches only labels inside a widget of class tavik-dialog, which is added to this
    // window below; the provider is installed for the whole screen, so other windows keep their
    // own font.
    gchar* rule = g_strdup_printf(".tavik-dialog label { font-family: \"%s\"; font-size: %dpx; }",
                                  kFontFamily, kFontPixels);
    gtk_css_provider_load_from_data(css, rule, -1, nullptr);
    g_free(rule);
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The screen holds its own reference to the provider, so this one can be dropped.
    g_object_unref(css);
    gtk_style_context_add_class(gtk_widget_get_style_context(window), "tavik-dialog");
}

}  // namespace

CtavikDlg::CtavikDlg(std::string commandLine) : m_strCommandLine(std::move(commandLine)) {
    // The dialog owns the icon list until its destructor frees it.
    m_hIcon = CreateLauncherIcons();
}

CtavikDlg::~CtavikDlg() {
    // DoModal already removes the timer and destroys the window, zeroing both; these guards only
    // release what remains when DoModal did not get that far.
    if (m_nTimer) g_source_remove(m_nTimer);
    if (m_pWindow) gtk_widget_destroy(m_pWindow);
    if (m_pLoop) g_main_loop_unref(m_pLoop);
    g_list_free_full(m_hIcon, g_object_unref);
}

void CtavikDlg::CreateFromTemplate() {
    m_pWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(m_pWindow), kCaption);
    gtk_window_set_resizable(GTK_WINDOW(m_pWindow), FALSE);
    gtk_window_set_position(GTK_WINDOW(m_pWindow), GTK_WIN_POS_CENTER);
    ApplyDialogFont(m_pWindow);
    g_signal_connect(m_pWindow, "delete-event", G_CALLBACK(OnDeleteEvent), this);
    g_signal_connect(m_pWindow, "key-press-event", G_CALLBACK(OnKeyPress), this);

    launcher::BaseUnits units = MeasureBaseUnits(m_pWindow);
    m_pClient = gtk_fixed_new();
    // With the fallback base units 8 and 16, the client area is 554 by 510 pixels.
    gtk_widget_set_size_request(m_pClient, launcher::DluToPixelsX(kDialogWidth, units),
                                launcher::DluToPixelsY(kDialogHeight, units));
    gtk_container_add(GTK_CONTAINER(m_pWindow), m_pClient);

    for (const TemplateItem& t : kTemplate) {
        ItemRect rect{launcher::DluToPixelsX(t.x, units), launcher::DluToPixelsY(t.y, units),
                      launcher::DluToPixelsX(t.cx, units), launcher::DluToPixelsY(t.cy, units)};
        GtkWidget* widget = nullptr;
        if (t.kind == ItemKind::Static) {
            widget = gtk_label_new(t.text);
            gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
            gtk_label_set_yalign(GTK_LABEL(widget), 0.0f);
        } else {
            widget = gtk_button_new_with_label(t.text);
            // The template id is stored on the button, so one clicked handler serves every button.
            g_object_set_data(G_OBJECT(widget), "tavik-id", GINT_TO_POINTER(t.id));
            g_signal_connect(widget, "clicked", G_CALLBACK(OnButtonClicked), this);
            if (t.kind == ItemKind::DefaultButton) {
                gtk_widget_set_can_default(widget, TRUE);
                gtk_window_set_default(GTK_WINDOW(m_pWindow), widget);
            }
        }
        // Records the widget and its rectangle under the template id, where GetDlgItem and
        // GetItemRect find them.
        PlaceItem(t.id, widget, rect);
    }
}

GtkWidget* CtavikDlg::GetDlgItem(int id) const {
    auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second.widget;
}

CtavikDlg::ItemRect CtavikDlg::GetItemRect(int id) const {
    auto it = m_items.find(id);
    return it == m_items.end() ? ItemRect{} : it->second.rect;
}

void CtavikDlg::DestroyItem(int id) {
    auto it = m_items.find(id);
    if (it == m_items.end()) return;
    // Destroying the widget also takes it out of the fixed container; erasing the entry makes
    // GetDlgItem return null until the id is placed again.
    gtk_widget_destroy(it->second.widget);
    m_items.erase(it);
}

void CtavikDlg::PlaceItem(int id, GtkWidget* widget, const ItemRect& rect) {
    gtk_widget_set_size_request(widget, rect.width, rect.height);
    gtk_fixed_put(GTK_FIXED(m_pClient), widget, rect.x, rect.y);
    // An existing entry is overwritten without its widget being destroyed, so an id is destroyed
    // before it is placed again, as ReplaceStatic does.
    m_items[id] = Item{widget, rect};
}

int CtavikDlg::DoModal() {
    CreateFromTemplate();
    // The focus starts on the first button, the default one, unless the init set it.
    if (OnInitDialog()) {
        if (GtkWidget* start = GetDlgItem(IDOK)) gtk_window_set_focus(GTK_WINDOW(m_pWindow), start);
    }
    gtk_widget_show_all(m_pWindow);
    m_pLoop = g_main_loop_new(nullptr, FALSE);
    // Blocks until EndDialog quits the loop; the timer, the buttons and the keys are all handled
    // inside it.
    g_main_loop_run(m_pLoop);
    // A news timer that has not fired yet is removed, so it cannot run once the dialog is ending.
    if (m_nTimer) {
        g_source_remove(m_nTimer);
        m_nTimer = 0;
    }
    // The pointer is cleared so the destructor does not destroy the window a second time.
    gtk_widget_destroy(m_pWindow);
    m_pWindow = nullptr;
    return m_nResult;
}

bool CtavikDlg::OnInitDialog() {
    gtk_window_set_icon_list(GTK_WINDOW(m_pWindow), m_hIcon);
    // When the placeholder cannot be replaced, no page loads, but the news timer is armed all the
    // same.
    if (m_page.ReplaceStatic(this, IDC_PAGE)) {
        launcher::Page page = launcher::ChoosePage(m_strCommandLine);
        m_page.Navigate(launcher::WebUrl(launcher::WebHost(), launcher::PagePath(page)));
    }
    // The check waits one second, so the dialog is shown and running its loop before the blocking
    // request holds it.
    m_nTimer = g_timeout_add(1000, OnTimerThunk, this);
    return true;
}

void CtavikDlg::EndDialog(int result) {
    m_nResult = result;
    // Only quits the loop; DoModal returns the stored result once the loop has come back.
    if (m_pLoop) g_main_loop_quit(m_pLoop);
}

void CtavikDlg::OnOK() {
    // The game is started first, so StartGame hides the window while the dialog still exists.
    StartGame();
    EndDialog(IDOK);
}

void CtavikDlg::OnCancel() { EndDialog(IDCANCEL); }

void CtavikDlg::OnTimer(unsigned id) {
    if (id == kNewsTimer) CheckNews();
}

gboolean CtavikDlg::OnTimerThunk(gpointer self) {
    auto* dialog = static_cast<CtavikDlg*>(self);
    // Cleared before the handler runs, because returning G_SOURCE_REMOVE removes the source and
    // neither DoModal nor the destructor may remove it again.
    dialog->m_nTimer = 0;  // the timer fires once
    dialog->OnTimer(kNewsTimer);
    return G_SOURCE_REMOVE;
}

void CtavikDlg::StartGame() {
    gtk_widget_hide(m_pWindow);
    // The game is the program beside the current directory, not beside the launcher. The
    // path is built without a fixed buffer, so no directory length can overrun it.
    std::string directory = plat::currentDirectory();
    plat::spawnDetached(launcher::GameProgramPath(directory), launcher::kPlayParameters, directory);
}

void CtavikDlg::CheckNews() {
    std::optional<std::string> answer =
        launcher::FetchNews(launcher::WebUrl(launcher::WebHost(), launcher::kNewsPath));
    // The fetch has already run at this point; without the program folder there is no game.ini to
    // compare against, so the answer is dropped.
    std::optional<std::string> folder = launcher::ProgramFolder();
    if (!folder) return;
    launcher::NewsUi ui;
    // The lambda captures this; RunNewsCheck calls it only during this call, while the dialog is
    // alive.
    ui.askYesNo = [this](const std::string& message) { return AskYesNo(message); };
    ui.openLink = OpenLink;
    launcher::RunNewsCheck(answer, *folder + "game.ini", ui);
}

bool CtavikDlg::AskYesNo(const std::string& messageUtf8) {
    // Invalid UTF-8 is replaced so the message box gets valid text, and the "%s" format prints any
    // percent signs in the message as they are.
    gchar* text = g_utf8_make_valid(messageUtf8.c_str(), static_cast<gssize>(messageUtf8.size()));
    GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(m_pWindow),
                                            static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO, "%s", text);
    g_free(text);
    gtk_window_set_title(GTK_WINDOW(box), kCaption);
    // The question icon: GTK 3 no longer shows one by itself.
    GtkWidget* icon = nullptr;
    // The theme's icon is preferred; the drawn 48-pixel sign is used only when the theme has none.
    if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), "dialog-question")) {
        icon = gtk_image_new_from_icon_name("dialog-question", GTK_ICON_SIZE_DIALOG);
    } else if (GdkPixbuf* drawn = CreateQuestionIcon(48)) {
        icon = gtk_image_new_from_pixbuf(drawn);
        // The image holds its own reference to the pixbuf, so this one is dropped.
        g_object_unref(drawn);
    }
    if (icon) {
        gtk_widget_show(icon);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(box), icon);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    // Yes is the default button and has the focus, so Enter answers Yes.
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_YES);
    if (GtkWidget* yes = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_YES))
        gtk_window_set_focus(GTK_WINDOW(box), yes);
    // Esc and the close box answer No.
    int response = gtk_dialog_run(GTK_DIALOG(box));
    // gtk_dialog_run returns on any response, close or destroy, and the box is destroyed here in
    // every case.
    gtk_widget_destroy(box);
    return response == GTK_RESPONSE_YES;
}

void CtavikDlg::OpenLink(const std::string& urlUtf8) { CHtmlCtrl::OpenInBrowser(urlUtf8); }

gboolean CtavikDlg::OnDeleteEvent(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer self) {
    // Closing the window acts as Exit; TRUE keeps GTK from destroying the window itself, which
    // DoModal does once the loop ends.
    static_cast<CtavikDlg*>(self)->OnCancel();
    return TRUE;
}

gboolean CtavikDlg::OnKeyPress(GtkWidget* /*widget*/, GdkEventKey* event, gpointer self) {
    if (event->keyval == GDK_KEY_Escape) {
        // Escape anywhere in the dialog acts as Exit; any other key goes on to the focused widget.
        static_cast<CtavikDlg*>(self)->OnCancel();
        return TRUE;
    }
    return FALSE;
}

void CtavikDlg::OnButtonClicked(GtkButton* button, gpointer self) {
    auto* dialog = static_cast<CtavikDlg*>(self);
    // A button whose stored id is neither IDOK nor IDCANCEL does nothing.
    int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "tavik-id"));
    if (id == IDOK)
        dialog->OnOK();
    else if (id == IDCANCEL)
        dialog->OnCancel();
}
