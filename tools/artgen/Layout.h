// Where the first screens put their parts. The pictures are painted for these places and the
// panel descriptions in content/main/ hold the same numbers; the art test compares the two.
// Positions marked "panel" are relative to the panel's top-left corner, the others are screen
// positions of the 640x480 view.
#pragma once

namespace tools::layout {

struct Box {
    int x, y, w, h;
};

// Start-up pictures (drawn centred by the game).
inline constexpr int kStudioW = 480, kStudioH = 270;
inline constexpr int kTitleW = 640, kTitleH = 480;

// Main menu: a full-screen background and four picture buttons with hover pictures, at screen
// positions. The game puts the cursor at (320, 195) when the menu first shows.
inline constexpr int kMainButtonW = 200, kMainButtonH = 42;
inline constexpr Box kMainButtons[4] = {
    {220, 178, kMainButtonW, kMainButtonH},  // new game
    {220, 230, kMainButtonW, kMainButtonH},  // load
    {220, 282, kMainButtonW, kMainButtonH},  // credits
    {220, 334, kMainButtonW, kMainButtonH},  // exit
};
inline constexpr Box kMainPlaque = {194, 160, 252, 236};

// In-game menu: background and five picture buttons (panel positions).
inline constexpr Box kMenuPanel = {200, 80, 240, 320};
inline constexpr int kMenuButtonW = 180, kMenuButtonH = 36;
inline constexpr Box kMenuButtons[5] = {
    {30, 64, kMenuButtonW, kMenuButtonH},   // back to play
    {30, 110, kMenuButtonW, kMenuButtonH},  // save
    {30, 156, kMenuButtonW, kMenuButtonH},  // load
    {30, 202, kMenuButtonW, kMenuButtonH},  // help
    {30, 248, kMenuButtonW, kMenuButtonH},  // back to the main menu
};

// Text dialog (panel positions): a title band, a text window with a scroll column, and a close
// button below. Labels: x is the centre for the centred title, the left edge for the text.
inline constexpr Box kDlgPanel = {110, 16, 420, 330};
inline constexpr Box kDlgTitleBand = {22, 16, 376, 34};
inline constexpr int kDlgTitleX = 210, kDlgTitleY = 22, kDlgTitleChars = 30;
inline constexpr Box kDlgTextWindow = {22, 60, 336, 220};
inline constexpr int kDlgTextX = 34, kDlgTextY = 68, kDlgTextLines = 9, kDlgTextChars = 32;
inline constexpr Box kDlgScrollColumn = {362, 60, 36, 220};
inline constexpr Box kDlgUp = {366, 66, 28, 28};
inline constexpr Box kDlgDown = {366, 246, 28, 28};
inline constexpr Box kDlgClose = {160, 288, 100, 30};

// Save and load panel (panel positions): a title, six slot rows whose captions the game centres
// in the panel width, and a back button.
inline constexpr Box kSavePanel = {90, 50, 460, 380};
inline constexpr int kSaveTitleX = 230, kSaveTitleY = 22, kSaveTitleChars = 30;
inline constexpr int kSaveRowX = 26, kSaveRowW = 408, kSaveRowH = 34;
inline constexpr int kSaveRowTop[6] = {64, 108, 152, 196, 240, 284};
// The caption of a row is drawn this far below the row's top.
inline constexpr int kSaveCaptionDy = 7;
inline constexpr Box kSaveBack = {180, 334, 100, 30};

// Tutorial: three page pictures with previous, next and close buttons (panel positions).
inline constexpr Box kTutorialPanel = {300, 24, 320, 240};
inline constexpr Box kTutorialPrev = {12, 206, 72, 26};
inline constexpr Box kTutorialNext = {236, 206, 72, 26};
inline constexpr Box kTutorialClose = {288, 8, 24, 24};

inline constexpr int kBossKeyW = 640, kBossKeyH = 480;

// Pack panels: three grid pictures of one width (the 3x3 and 4x4 bags and the 5x5 grid of the
// shop and the biggest bag), each with a socket painted under every 32x32 cell, and the title
// band and the close button at the same panel positions, so that one [exitButton] and one
// [titleLabel] fit them all. The first panel (bags) stands on the right, the second (the shop,
// or a second bag) on the left; both end above the player panel's strip.
inline constexpr int kPackPanelW = 216;
inline constexpr int kPackPanel1X = 404, kPackPanel1Y = 56;
inline constexpr int kPackPanel2X = 20, kPackPanel2Y = 56;
struct PackGrid {
    int side;            // cells across and down
    int firstX, firstY;  // the first cell's corner (panel position)
    int dis;             // gap between cells across and down
    int h;               // picture height
};
inline constexpr PackGrid kPackGrids[3] = {
    {3, 52, 50, 8, 182},
    {4, 35, 50, 6, 216},
    {5, 20, 50, 4, 246},
};
inline constexpr int kPackCell = 32;
inline constexpr Box kPackTitleBand = {14, 10, 188, 30};
inline constexpr int kPackTitleX = 108, kPackTitleY = 13, kPackTitleChars = 20;
inline constexpr Box kPackClose = {184, 13, 24, 24};
// The player panel's strip lies at the foot of the screen from this y down.
inline constexpr int kStripTop = 400;

// Player panel: a carved strip of the screen's width at its foot (its parts at panel
// positions). Its body runs from kStripBodyTop down; above it rise a shoulder on the left (the
// skill socket, the level, the bars and the money), a tab in the middle (the five page
// buttons) and a shoulder on the right (the four equipment sockets). The gaps between them are
// transparent: clicks there reach the map. The quick slots are one row of nine sockets along
// the body, numbered 1 to 9 below for their keys; the skill page's icons stand in a row above
// the strip from the skill socket's x, each further row higher.
inline constexpr Box kStrip = {0, kStripTop, 640, 80};
inline constexpr int kStripBodyTop = 20;
inline constexpr Box kStripLeftShoulder = {0, 0, 186, 80};
inline constexpr Box kStripTab = {228, 0, 244, 24};
inline constexpr Box kStripRightShoulder = {550, 0, 90, 80};
inline constexpr Box kStripSkill = {16, 12, 32, 32};
inline constexpr Box kStripLevelPlate = {10, 50, 44, 24};
inline constexpr int kStripLevelX = 32, kStripLevelY = 52, kStripLevelChars = 4;
inline constexpr Box kStripBars[3] = {
    {62, 12, 112, 10},  // HP
    {62, 28, 112, 10},  // MP
    {62, 44, 112, 6},   // experience
};
inline constexpr Box kStripMoneyPlate = {60, 54, 116, 22};
inline constexpr int kStripMoneyX = 128, kStripMoneyY = 55, kStripMoneyChars = 10;
inline constexpr int kStripPageW = 40, kStripPageH = 20;
inline constexpr Box kStripPages[5] = {
    {236, 2, kStripPageW, kStripPageH},  // attributes
    {282, 2, kStripPageW, kStripPageH},  // notes
    {328, 2, kStripPageW, kStripPageH},  // honour
    {374, 2, kStripPageW, kStripPageH},  // missions
    {420, 2, kStripPageW, kStripPageH},  // game menu
};
inline constexpr int kStripQuickX = 196, kStripQuickY = 30, kStripQuickDis = 3;
inline constexpr Box kStripEquipment[4] = {
    {564, 6, 32, 32},   // weapon
    {600, 6, 32, 32},   // armour
    {564, 42, 32, 32},  // first ornament
    {600, 42, 32, 32},  // second ornament
};
inline constexpr int kStripSkillPageX = 16, kStripSkillPageY = -40;
inline constexpr int kStripSkillIcon = 32;

// Portraits of the face package, drawn by the talk box at (20, 175): they end above the name
// at y 260 and left of the speech at x 105.
inline constexpr int kPortraitW = 80, kPortraitH = 80;

}  // namespace tools::layout
