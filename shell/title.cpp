// The title screen. Every pass draws one frame in a fixed order: background,
// panel and tabs, the score table (ranked on every pass, shown only on its
// tab), the tab's heading and content, the corner hints, the start prompt,
// the game start, the difficulty menu and the logo. Panel, logo, prompt and
// menu slide in after every (re-)entry. Latches keep one press from doing two
// things: a held start control does not start the next game, a held Up or
// Down changes the difficulty once, and the Escape that ended a game does not
// also leave the screen.
#include "shell/title.h"

#include "audio/settings.h"
#include "audio/sound_effects.h"
#include "controls/bindings.h"
#include "controls/key_names.h"
#include "frame/assets.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "frame/frame.h"
#include "frame/game_info.h"
#include "frame/settings_panel.h"
#include "media/media.h"
#include "online/online_scores.h"
#include "scores/hiscores.h"
#include "scores/login.h"
#include "scores/score_file.h"
#include "shell/font_credits.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

TitleState Title;

namespace {

constexpr int TITLE_PLAYERS = 4;

// One tab: its caption, keys, caption position and click area (fractions of the panel width).
struct TitleTab {
    const char* caption;
    int key;
    int functionKey;
    float captionAt;
    float areaAt;
};

constexpr std::array<TitleTab, 3> TITLE_TABS = {{
    {"1.Hiscore", KEY_1, KEY_F1, 0.2f, 0.0f},
    {"2.Online", KEY_2, KEY_F2, 0.5f, 0.33f},
    {"3.About", KEY_3, KEY_F3, 0.8f, 0.66f},
}};

// A fraction of a width, cut toward zero.
int FractionOf(int width, float fraction) { return static_cast<int>(static_cast<float>(width) * fraction); }

// The game table's entries; a table without any still has one to start.
int EntryCount() { return std::max(1, static_cast<int>(GameInfo.EntryNames.size())); }

bool TabShown(int tab) { return tab != TITLE_TAB_ONLINE || Login.OnlineEnabled == 1; }

bool AnyTabKeyHeld() {
    for (const TitleTab& tab : TITLE_TABS)
        if (KeyIsDown(tab.key) || KeyIsDown(tab.functionKey)) return true;
    return false;
}

bool StartControlHeld() {
    constexpr std::array<int, 6> START_CONTROLS = {CONTROL_BUTTON1, CONTROL_BUTTON2, CONTROL_BUTTON3,
                                                   CONTROL_BUTTON4, CONTROL_UP,      CONTROL_DOWN};
    for (int player = 1; player <= TITLE_PLAYERS; player++)
        for (int control : START_CONTROLS)
            if (ControlDown(control, player)) return true;
    return false;
}

void DrawPanel() {
    SetColourAlpha(0, 0, 0, 0.5f);
    DrawRect(static_cast<float>(Title.PanelX), 5, static_cast<float>(Title.PanelWidth),
             static_cast<float>(Display.VirtualHeight - 10));
    SetColourAlpha(255, 255, 255, 0.3f);
    DrawRect(static_cast<float>(Title.PanelX), 5, static_cast<float>(Title.PanelWidth), 35);

    SelectFont(1, 2);
    for (int tab = 0; tab < static_cast<int>(TITLE_TABS.size()); tab++) {
        if (!TabShown(tab)) continue;
        if (tab == Title.Tab) SetColourAlpha(255, 255, 255, 1);
        else SetColourAlpha(0, 0, 0, 1);
        PrintText(Title.PanelX + FractionOf(Title.PanelWidth, TITLE_TABS[static_cast<size_t>(tab)].captionAt), 23,
                  TITLE_TABS[static_cast<size_t>(tab)].caption, 1, 1);
    }
}

// The first tab held in this pass wins, since the choice sets the latch.
void ChooseTab() {
    if (Login.ActiveField != 0) return;
    for (int tab = 0; tab < static_cast<int>(TITLE_TABS.size()); tab++) {
        if (!TabShown(tab)) continue;
        const TitleTab& t = TITLE_TABS[static_cast<size_t>(tab)];
        const bool clicked = MouseOver(Title.PanelX + FractionOf(Title.PanelWidth, t.areaAt), 5,
                                       FractionOf(Title.PanelWidth, 0.3f), 50) &&
                             MouseIsDown(1);
        if ((KeyIsDown(t.key) || KeyIsDown(t.functionKey) || clicked) && !Title.ClickLatch) {
            Title.Tab = tab;
            PlaySound(TITLE_CLICK_SOUND, 2, 1, 0);
            Title.ClickLatch = true;
        }
    }
}

OnlineFilter ShownFilter() { return {Title.Difficulty, Title.CurrentLevel, Title.CurrentGameFlags}; }

void DrawTabContent() {
    const int centreX = Title.PanelX + Title.PanelWidth / 2;
    SelectFont(1, 7);
    SetColourAlpha(255, 255, 255);
    if (Title.Tab == TITLE_TAB_HISCORES) {
        Draw.BackgroundTarget = {1.0f, 0.0f, 0.2f};
        PrintText(centreX, 50, "Hiscores", 1, 0);
    } else if (Title.Tab == TITLE_TAB_ONLINE) {
        Draw.BackgroundTarget = {0.0f, 1.0f, 0.2f};
        PrintText(centreX, 50, "Online", 1, 0);
        OnlineTabContent(Title.PanelX, Title.PanelWidth, ShownFilter());
    } else if (Title.Tab == TITLE_TAB_ABOUT) {
        SetColourAlpha(255, 255, 255);
        SelectFont(1, 7);
        PrintText(centreX, 50, "About", 1, 0);
        SelectFont(1, 2);
        Draw.BackgroundTarget = {0.0f, 0.2f, 1.0f};
        for (size_t i = 1; i < Title.CreditsLines.size(); i++)
            PrintText(centreX, 95 + 20 * static_cast<int>(i), Title.CreditsLines[i], 1, 0);
    }
}

void DrawCornerHints() {
    const bool smallDisplay = Display.DisplayWidth < TITLE_WIDE_DISPLAY;
    ResetDrawState();
    SetColourAlpha(255, 255, 255);
    SelectFont(2, smallDisplay ? 4 : 3);
    // The settings hint blinks until the player has chosen a screen size of their own.
    if (Config.Settings[SETTING_SCREEN_WIDTH] == 800 && static_cast<uint32_t>(Millis()) % 800 < 400)
        SetColourAlpha(255, 255, 0);
    PrintText(4, 4, "Hit [Tab] for settings", 0, 0);
    SetColourAlpha(180, 255, 180);
    SelectFont(2, smallDisplay ? 3 : 2);
    PrintText(4, 35, "Redefine Controls", 0, 0);
    PrintText(4, 55, "Audio Options", 0, 0);
    PrintText(4, 75, "and Hi-Def gaming!", 0, 0);
}

void DrawStartPrompt(int offset) {
    SetColourAlpha(255, 255, 255);
    SetDrawFont(Assets.Fonts[FONT_MENU]);
    const std::string startKey = KeyName(Controls.ControlBindings[static_cast<size_t>(CONTROL_BUTTON1)]);
    PrintText((Display.VirtualWidth - Title.PanelWidth) / 2, Display.VirtualHeight / 2 + offset,
              "Press Start (" + startKey + ") To Begin", 1, 1);
}

void PlayOneGame() {
    PlaySound(TITLE_CLICK_SOUND, 1.5f, 1, 0);
    Frame.GameState = GAME_STATE_PLAYING;
    MoveVirtualPointer(static_cast<float>(Display.VirtualWidth), static_cast<float>(Display.VirtualHeight));
    Frame.GameStartTime = Millis();
    GameInfo.PlayGame();
    Frame.GameState = GAME_STATE_TITLE;
    Title.EscapeBlock = true;
    Title.StartBlock = true;
    Title.SlideStep = 0;
    Hiscores.GraphScroll = 0;
    Hiscores.SelectionIndex = 0;
}

void DrawDifficultyMenu(int offset) {
    SelectFont(2, 6);
    const int x = (Display.VirtualWidth - Title.PanelWidth) / 2 - 100;
    for (int entry = 0; entry < static_cast<int>(GameInfo.EntryNames.size()); entry++) {
        const int y = Display.VirtualHeight / 2 + 200 + 50 * entry - offset;
        SetColourAlpha(255, 255, 255, entry == Title.Difficulty ? 1.0f : 0.5f);
        PrintText(x, y, GameInfo.EntryNames[static_cast<size_t>(entry)], 0, 0);
        if (MouseOver(x, y, 200, 40) && MouseIsDown(1) && !Title.ClickLatch) {
            Title.Difficulty = entry;
            PlaySound(TITLE_CLICK_SOUND, 1, 1, 0);
            Title.ClickLatch = true;
        }
    }
}

// Up and Down of players 1 and 2 step through the difficulties, once per press.
void StepDifficulty() {
    if (Title.StartBlock || Login.ActiveField != 0) return;
    if (ControlDown(CONTROL_UP, 1) || ControlDown(CONTROL_UP, 2)) {
        Title.StartBlock = true;
        Title.Difficulty -= 1;
        if (Title.Difficulty < 0) Title.Difficulty = EntryCount() - 1;
        PlaySound(TITLE_CLICK_SOUND, 0.95f, 1, 0);
    }
    if (!Title.StartBlock && (ControlDown(CONTROL_DOWN, 1) || ControlDown(CONTROL_DOWN, 2))) {
        Title.StartBlock = true;
        Title.Difficulty += 1;
        if (Title.Difficulty > EntryCount() - 1) Title.Difficulty = 0;
        PlaySound(TITLE_CLICK_SOUND, 1.05f, 1, 0);
    }
}

// At rest the logo's lower edge lies on the middle line the prompt is centred
// on. Its handle is its centre, as for every game image.
void DrawLogo(int offset) {
    const int logo = GameInfo.TitleLogo();
    SetColourAlpha(255, 255, 255, 1);
    DrawImageAt(logo, static_cast<float>((Display.VirtualWidth - Title.PanelWidth) / 2),
                static_cast<float>(Display.VirtualHeight / 2 - ImageHeight(logo) / 2 + offset), 0);
}

}  // namespace

int TitlePanelWidth(int displayWidth) {
    return displayWidth >= TITLE_WIDE_DISPLAY ? TITLE_PANEL_ON_WIDE_DISPLAY : TITLE_PANEL_ON_NARROW_DISPLAY;
}

int TitleSlideOffset(int slideStep) { return TITLE_SLIDE_START - TITLE_SLIDE_SPEED * slideStep; }

void FillCredits() {
    Title.CreditsLines.assign(1, "");
    size_t fontLine = 0;
    for (const char* line : GameInfo.CreditsText) {
        if (line != nullptr) Title.CreditsLines.emplace_back(line);
        else if (fontLine < FONT_CREDIT_LINES.size()) Title.CreditsLines.emplace_back(FONT_CREDIT_LINES[fontLine++]);
    }
}

void TitleScreen() {
    // The screen's own state starts afresh on every entry; the credits and the hooks stay.
    TitleState fresh;
    fresh.CreditsLines = std::move(Title.CreditsLines);
    fresh.Difficulty = Title.Difficulty;
    fresh.CurrentLevel = Title.CurrentLevel;
    fresh.CurrentGameFlags = Title.CurrentGameFlags;
    Title = std::move(fresh);

    while (true) {
        Title.Passes++;
        BeginFrame(1);
        ResetDrawState();
        DrawBackground();

        SanitiseCredentials();

        if (Title.SlideStep < TITLE_SLIDE_STEPS) Title.SlideStep++;
        const int offset = TitleSlideOffset(Title.SlideStep);
        Title.PanelWidth = TitlePanelWidth(Display.DisplayWidth);
        Title.PanelX = Display.VirtualWidth - (Title.PanelWidth + 5) + offset;

        DrawPanel();
        ChooseTab();

        // Ranked on every pass, whichever tab is shown: the ranking keeps the
        // best record current for the online submission.
        SetColourAlpha(255, 255, 255);
        RankScores(ScoreFile.LocalScores, Title.Difficulty, Title.CurrentLevel, Title.CurrentGameFlags);
        if (Title.Tab == TITLE_TAB_HISCORES) {
            DrawScoreTable(ScoreFile.LocalScores, Title.PanelX, Title.PanelWidth, Title.Difficulty, Title.CurrentLevel,
                           Title.CurrentGameFlags);
            PruneShownScores(ScoreFile.LocalScores, Title.Difficulty, Title.CurrentLevel, Title.CurrentGameFlags);
        }

        DrawTabContent();
        OnlineAfterTabs(Title.PanelX, Title.PanelWidth, ShownFilter(), Title.Tab == TITLE_TAB_ONLINE);
        DrawCornerHints();
        DrawStartPrompt(offset);

        if (Title.StartHeld && !Title.StartBlock && Panel.SettingsPanelY < TITLE_SETTINGS_CLOSED_Y &&
            Login.ActiveField == 0)
            PlayOneGame();

        Title.StartHeld = StartControlHeld();
        if (!Title.StartHeld) Title.StartBlock = false;

        DrawDifficultyMenu(offset);
        StepDifficulty();

        if (!MouseIsDown(1) && !AnyTabKeyHeld()) Title.ClickLatch = false;

        DrawLogo(offset);
        EndFrame(1);

        if (!KeyIsDown(KEY_ESCAPE)) Title.EscapeBlock = false;
        if (!Title.EscapeBlock && KeyIsDown(KEY_ESCAPE)) return;
    }
}
