// The five simple panels, each built from its INI description in the main package: the main
// menu, the in-game menu, the text dialog of the info and help pages, the save and load slots,
// and the tutorial pages. The game object owns them and maps the button indices their loaders
// fix to actions.
#pragma once

#include <string>
#include <vector>

#include "Panel.h"

// mainmenu.ini: buttons 0 new game, 1 load, 2 credits, 3 exit, at screen positions.
class CMainMenuPanel : public CPanel {
public:
    ~CMainMenuPanel() override;
    bool LoadIni(const char* iniName, const char* packageName);
};

// menu.ini: buttons 0 back to play, 1 save, 2 load, 3 help, 4 main menu.
class CMenuPanel : public CPanel {
public:
    ~CMenuPanel() override;
    bool LoadIni(const char* iniName, const char* packageName);
};

// dlg.ini: buttons 0 close, 1 up, 2 down; label 0 the centred title, label 1 the text.
class CDlgPanel : public CPanel {
public:
    ~CDlgPanel() override;
    bool LoadIni(const char* iniName, const char* packageName);
    // The button under the cursor (-1 for none), after scrolling the text for up and down.
    int OnClick();
    // Shows a page: the title line and the text lines from their first line.
    void SetText(std::string title, std::vector<std::string> lines);
};

// savepanel.ini: button 0 back, buttons 1 to 6 the text buttons of slots 1 to 6; label 0 the
// centred title.
class CSavePanel : public CPanel {
public:
    ~CSavePanel() override;
    bool LoadIni(const char* iniName, const char* packageName);
    // captions: six 50-byte captions one after another, each cut at its field; each slot's
    // button takes its caption, centred in the panel width by its extent.
    void SetSlotTexts(const char* captions, const char* title);
    void SetSlotTexts(const char (&captions)[6][50], const char* title) { SetSlotTexts(captions[0], title); }

    int m_nWidth = 0;
    int m_nHeight = 0;
};

// tutorialpanel.ini: page pictures and buttons 0 previous, 1 next, 2 close, in a panel
// rectangle of its own.
class CTutorialPanel : public CPanel {
public:
    ~CTutorialPanel() override;
    bool LoadIni(const char* iniName, const char* packageName);
    bool IsMouseOver();
    // Hover states change only while the cursor is in the panel rectangle.
    bool UpdateHover();
    // -2 outside the panel rectangle; else pages and returns the last button hit, -1 for none.
    int OnClick();

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nPage = 0;
    std::vector<std::string> m_vecPages;

    // A description's page count is kept within 0..kMaxPages.
    static constexpr int kMaxPages = 100;
};
