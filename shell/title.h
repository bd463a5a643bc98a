// The title screen: the program's home loop. Each pass draws the tinted
// background, the score / About panel with its tabs, the corner hints, the
// logo, the start prompt and the difficulty menu, slides them in after every
// (re-)entry, starts games with the start controls and leaves on Escape.
#pragma once

#include <string>
#include <vector>

struct TitleState {
    // The About tab's text, first line at index 1; filled at start-up from
    // the game table and kept across entries of the screen.
    std::vector<std::string> CreditsLines;
    // Slide-in counter 0-32; the slide offset is 800 - 25 x SlideStep.
    int SlideStep = 0;
    // Shown tab: 0 Hiscores, 1 Online, 2 About.
    int Tab = 0;
    // Set when a tab or difficulty entry was chosen; no further choice until
    // mouse button 1 and the tab keys are all released.
    bool ClickLatch = false;
    // Any start control was held in the previous pass.
    bool StartHeld = false;
    // Set after a game and after a difficulty change; cleared once no start
    // control is held.
    bool StartBlock = false;
    // Set after every game; cleared once Escape is not held.
    bool EscapeBlock = false;
    // Per pass: 335 on displays at least 900 wide, else 415.
    int PanelWidth = 335;
    int PanelX = 0;
    // The title entry picked (the difficulty, 0 first): the next run's
    // GameMode and the table shown. Kept across entries of the screen.
    int Difficulty = 0;
    // The level and game flags of the table shown.
    int CurrentLevel = 0;
    int CurrentGameFlags = 0;
    // Passes run since TitleScreen was entered.
    int Passes = 0;
};

extern TitleState Title;

// Tab numbers.
constexpr int TITLE_TAB_HISCORES = 0;
constexpr int TITLE_TAB_ONLINE = 1;
constexpr int TITLE_TAB_ABOUT = 2;
// Slide steps until everything rests in place.
constexpr int TITLE_SLIDE_STEPS = 32;
// Slide offset on step 0 and its fall per step.
constexpr int TITLE_SLIDE_START = 800;
constexpr int TITLE_SLIDE_SPEED = 25;
// Displays at least this wide get the narrow panel and the smaller hint fonts.
constexpr int TITLE_WIDE_DISPLAY = 900;
constexpr int TITLE_PANEL_ON_WIDE_DISPLAY = 335;
constexpr int TITLE_PANEL_ON_NARROW_DISPLAY = 415;
// The settings panel counts as closed above this height.
constexpr int TITLE_SETTINGS_CLOSED_Y = -250;
// The menu click sound's effect slot.
constexpr int TITLE_CLICK_SOUND = 98;

// Runs the title loop until the player leaves with Escape.
void TitleScreen();

// The panel's width for a display width.
int TitlePanelWidth(int displayWidth);
// Units the sliding parts are still away from rest at a slide step.
int TitleSlideOffset(int slideStep);
// Fills CreditsLines with the game table's About lines and the fonts' credits.
void FillCredits();
