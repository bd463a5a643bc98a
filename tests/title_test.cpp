// The title screen's rules, pass by pass: a held start control starts a game
// on the second pass and not again until it was let go; Up and Down change
// the difficulty once per press and never start a game; the Escape that ends
// a game does not leave the screen; the tabs latch; the panel, the fonts and
// the slide-in follow the display; at rest the logo stands on the middle line
// and the widest hiscores stay on screen at every display width; credentials
// lose the characters the score service cannot carry.
#include "title_world.h"

#include "online/online_scores.h"
#include "scores/login.h"

#include <gtest/gtest.h>

namespace {

TEST_F(TitleWorld, AHeldStartStartsOnTheSecondPassAndNotAgainUntilLetGo) {
    Hold(KEY_Z);
    // The game ends with Escape still held, as after a Quit from the pause menu.
    Log.atGame = {Press(KEY_ESCAPE)};
    Log.afterPass[6] = {Release(KEY_ESCAPE)};
    Log.afterPass[8] = {Release(KEY_Z)};
    Log.afterPass[9] = {Press(KEY_Z)};
    Log.afterPass[10] = {Release(KEY_Z)};
    Log.afterPass[12] = {Release(KEY_ESCAPE)};
    RunTitle(13);

    // The second game starts in the pass after Z was seen held again.
    EXPECT_EQ(Log.games, (std::vector<int>{2, 11}));
    EXPECT_EQ(Log.gameStates, (std::vector<int>{GAME_STATE_PLAYING, GAME_STATE_PLAYING}));
    // The held Escape was ignored; the one pressed after pass 13 left at once.
    EXPECT_EQ(Title.Passes, 13);
    EXPECT_EQ(Frame.GameState, GAME_STATE_TITLE);
    // After each game the screen slides in again.
    EXPECT_EQ(Title.SlideStep, 2);
    EXPECT_EQ(Title.Difficulty, 0);
}

TEST_F(TitleWorld, UpAndDownChangeTheDifficultyOncePerPress) {
    struct Case {
        const char* name;
        int start;
        std::map<int, std::vector<TInputEvent>> script;
        int difficulty;
        int games;
    };
    const std::vector<Case> cases = {
        {"Down held for many passes", 0, {{3, {Press(KEY_DOWN)}}, {12, {Release(KEY_DOWN)}}}, 1, 0},
        {"Up on Easy selects Hard", 0, {{3, {Press(KEY_UP)}}, {5, {Release(KEY_UP)}}}, 2, 0},
        {"Down on Hard selects Easy", 2, {{3, {Press(KEY_DOWN)}}, {5, {Release(KEY_DOWN)}}}, 0, 0},
        {"Two presses, two steps",
         0,
         {{3, {Press(KEY_DOWN)}}, {5, {Release(KEY_DOWN)}}, {7, {Press(KEY_DOWN)}}, {9, {Release(KEY_DOWN)}}},
         2,
         0},
        {"Up and Down together step up only", 1, {{3, {Press(KEY_UP), Press(KEY_DOWN)}}, {6, {Release(KEY_UP), Release(KEY_DOWN)}}}, 0, 0},
        {"Player 2's Down", 0, {{3, {Press(KEY_S)}}, {5, {Release(KEY_S)}}}, 1, 0},
        {"Player 3's Up starts a game instead", 0, {{3, {Press(KEY_W)}}, {5, {Release(KEY_W)}}}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log = TitleLog{};
        ClearHeadlessTexts();
        Log.afterPass = c.script;
        Title.Difficulty = c.start;
        Controls.ControlBindings[20 + 8] = KEY_S;  // player 2's Down
        Controls.ControlBindings[40 + 0] = KEY_W;  // player 3's Up
        RunTitle(14);
        EXPECT_EQ(Title.Difficulty, c.difficulty);
        EXPECT_EQ(static_cast<int>(Log.games.size()), c.games);
        PostInput(Release(KEY_ESCAPE));
    }
}

TEST_F(TitleWorld, ThePanelAndTheHintFontsFollowTheDisplayWidth) {
    const std::string fontFile = std::string(SHREW_DATA_DIR) + "/Common/November.ttf";
    for (int size = 0; size <= 8; size++) Assets.SizedFonts[static_cast<size_t>(10 + size)] = LoadFont(fontFile, 10 + size);
    ASSERT_NE(Assets.SizedFonts[12], 0);

    struct Case {
        int displayWidth;
        int panelWidth;
        int hintSize;
        int sideHintSize;
    };
    const std::vector<Case> cases = {{800, 415, 4, 3}, {899, 415, 4, 3}, {900, 335, 3, 2}, {1280, 335, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayWidth);
        Log = TitleLog{};
        ClearHeadlessTexts();
        Display.DisplayWidth = c.displayWidth;
        RunTitle(3);
        EXPECT_EQ(Title.PanelWidth, c.panelWidth);
        // Three passes in, the panel is still 725 units right of its rest place.
        EXPECT_EQ(Title.PanelX, Display.VirtualWidth - (c.panelWidth + 5) + 725);
        for (const TitleText& t : Texts("Hit [Tab] for settings"))
            EXPECT_EQ(t.font, Assets.SizedFonts[static_cast<size_t>(10 + c.hintSize)]);
        for (const char* hint : {"Redefine Controls", "Audio Options", "and Hi-Def gaming!"})
            for (const TitleText& t : Texts(hint)) EXPECT_EQ(t.font, Assets.SizedFonts[static_cast<size_t>(10 + c.sideHintSize)]);
        EXPECT_EQ(Texts("Redefine Controls").size(), 3u);
        PostInput(Release(KEY_ESCAPE));
    }
}

TEST_F(TitleWorld, PromptLogoSideAndMenuSlideIntoPlace) {
    Controls.ControlBindings[10] = KEY_RETURN;
    RunTitle(40);
    const std::vector<TitleText> prompts = Texts("Press Start (Return) To Begin");
    const std::vector<TitleText> easy = Texts("Easy");
    const std::vector<TitleText> captions = Texts("1.Hiscore");
    ASSERT_EQ(prompts.size(), 40u);
    ASSERT_EQ(easy.size(), 40u);
    ASSERT_EQ(captions.size(), 40u);
    for (size_t pass = 0; pass < 40; pass++) {
        SCOPED_TRACE(pass + 1);
        const int offset = pass + 1 < 32 ? 800 - 25 * static_cast<int>(pass + 1) : 0;
        EXPECT_EQ(prompts[pass].y - prompts.back().y, offset);
        EXPECT_EQ(easy[pass].y - easy.back().y, -offset);
        EXPECT_EQ(captions[pass].x - captions.back().x, offset);
    }
    // At rest the difficulty menu sits 200 below the middle line, Easy's left edge 100 left of the prompt's centre.
    EXPECT_EQ(easy.back().y, 960 / 2 + 200);
    EXPECT_EQ(easy.back().x, (1280 - 415) / 2 - 100);
    // Only the chosen difficulty is drawn at full alpha.
    EXPECT_FLOAT_EQ(easy.back().alpha, 1.0f);
    EXPECT_FLOAT_EQ(Texts("Hard").back().alpha, 0.5f);
    EXPECT_TRUE(Texts("2.Online").empty());
}

TEST_F(TitleWorld, AtRestTheLogoStandsOnTheMiddleLineAboveThePrompt) {
    TPixmap white;
    white.width = 400;
    white.height = 100;
    white.pixels.assign(400 * 100 * 4, 255);
    ASSERT_TRUE(SavePng(white, tree.Game() + "white_logo.png", 1));
    // Game images are loaded with their handle at their centre.
    SetAutoMidHandle(true);
    GameAssets.GameLogo = LoadImageFile(tree.Game() + "white_logo.png");
    SetAutoMidHandle(false);
    ASSERT_NE(GameAssets.GameLogo, 0);
    Log.grabPass = TITLE_SLIDE_STEPS;
    RunTitle(TITLE_SLIDE_STEPS);
    GameAssets.GameLogo = 0;
    ASSERT_EQ(Log.grabbed.width, 800);

    // The logo is centred on the prompt's x, (1280 - 415) / 2 = 432, with its
    // lower edge on y = 480; its left and right ends stay clear of the prompt.
    struct Probe {
        int x;
        int y;
        bool logo;
    };
    const Probe probes[] = {{432 - 190, 480 - 4, true},  {432 + 190, 480 - 4, true},  {432 - 190, 480 + 4, false},
                            {432 - 190, 380 + 4, true},  {432 - 190, 380 - 4, false}, {432 - 208, 430, false},
                            {432 + 208, 430, false}};
    for (const Probe& p : probes) {
        const size_t at = (static_cast<size_t>(p.y * 5 / 8) * 800 + static_cast<size_t>(p.x * 5 / 8)) * 4;
        const bool white = Log.grabbed.pixels[at] > 240 && Log.grabbed.pixels[at + 1] > 240 && Log.grabbed.pixels[at + 2] > 240;
        EXPECT_EQ(white, p.logo) << p.x << "," << p.y;
    }
}

TEST_F(TitleWorld, TheWidestScoresStayOnScreenAtEveryDisplayWidth) {
    struct Mode {
        int width;
        int height;
        int virtualWidth;
        int virtualHeight;
    };
    // The narrow panel with the large fonts, then the wide panel in each shape.
    const Mode modes[] = {{800, 600, 1280, 960}, {1024, 768, 1280, 960}, {1280, 720, 1600, 900}, {1920, 1200, 1440, 900}};
    const std::string common = std::string(SHREW_DATA_DIR) + "/Common/";
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.width);
        Log = TitleLog{};
        ClearHeadlessTexts();
        ASSERT_TRUE(OpenDisplay(m.width, m.height, 0, 0));
        SetVirtualArea(m.virtualWidth, m.virtualHeight);
        Display.DisplayWidth = m.width;
        Display.DisplayHeight = m.height;
        Display.VirtualWidth = m.virtualWidth;
        Display.VirtualHeight = m.virtualHeight;
        // The fonts this display width gets, from the built data tree.
        for (int slot = 1; slot < ASSETS_FONT_SLOTS; slot++) {
            const FontSpec font = FontSlotSpec(slot, m.width);
            Assets.Fonts[static_cast<size_t>(slot)] = LoadFont(common + font.file, font.size, 4);
        }
        for (int family = 1; family <= 3; family++)
            for (int size = 0; size <= 8; size++) {
                const FontSpec font = SizedFontSpec(family, size, m.width);
                Assets.SizedFonts[static_cast<size_t>((family - 1) * 10 + size)] = LoadFont(common + font.file, font.size, 4);
            }
        ASSERT_NE(Assets.Fonts[3], 0);
        // A full table of twelve-digit scores, every digit in every place.
        ScoreFile.LocalScores.clear();
        for (int i = 0; i < HISCORE_TABLE_ROWS; i++) {
            Scores run;
            run.Score = (i % 10) * 111111111111LL + (i >= 10 ? 100000000000LL - i : 0);
            run.Name = "Shrew";
            ScoreFile.LocalScores.push_back(run);
        }
        // Everything rests from the 32nd pass on.
        Log.grabPass = TITLE_SLIDE_STEPS;
        RunTitle(TITLE_SLIDE_STEPS);
        ASSERT_EQ(Log.grabbed.width, m.width);

        // The scores end where the rows are right-aligned, 4 units inside the
        // virtual area; no white ink of theirs lies beyond the next unit.
        const int firstColumn = ((m.virtualWidth - 3) * m.width + m.virtualWidth - 1) / m.virtualWidth;
        const int top = (m.virtualHeight - 589) * m.height / m.virtualHeight;
        const int bottom = (m.virtualHeight - 160) * m.height / m.virtualHeight;
        int inkBeyond = 0;
        int inkInRows = 0;
        for (int y = top; y < bottom; y++)
            for (int x = 0; x < m.width; x++) {
                const uint8_t* p = &Log.grabbed.pixels[(static_cast<size_t>(y) * static_cast<size_t>(m.width) + static_cast<size_t>(x)) * 4];
                if (std::min({p[0], p[1], p[2]}) <= 100) continue;
                if (x >= firstColumn) inkBeyond++;
                else if (x * m.virtualWidth / m.width > m.virtualWidth - 100) inkInRows++;
            }
        EXPECT_GT(inkInRows, 0) << "the scores were drawn";
        EXPECT_EQ(inkBeyond, 0);
        PostInput(Release(KEY_ESCAPE));
    }
}

TEST_F(TitleWorld, TabsAreChosenByKeyAndLatchedUntilEverythingIsLetGo) {
    // The online tab is switched off, yet the credentials are cleaned on every pass.
    Login.UserName = "shrew:run";
    Log.afterPass[2] = {Press(KEY_3)};
    Log.afterPass[4] = {Press(KEY_1)};  // 3 still held: the latch holds
    Log.afterPass[6] = {Release(KEY_3), Release(KEY_1)};
    Log.afterPass[8] = {Press(KEY_2)};  // the Online tab is switched off
    Log.afterPass[10] = {Release(KEY_2), Press(KEY_F1 + 2)};
    Log.afterPass[11] = {Release(KEY_F1 + 2)};
    Log.afterPass[12] = {Press(KEY_1)};
    RunTitle(14);
    const std::vector<int> expected = {0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0};
    EXPECT_EQ(Log.tabs, expected);
    ASSERT_FALSE(Texts("About").empty());
    EXPECT_EQ(Texts("About").front().pass, 3);
    // The credits fill the About tab, line i at 95 + 20 i.
    const std::vector<TitleText> first = Texts(Title.CreditsLines[1]);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front().y, 115);
    EXPECT_EQ(Draw.BackgroundTarget, (std::array<float, 3>{1.0f, 0.0f, 0.2f}));
    EXPECT_EQ(Login.UserName, "shrew_run");
}

TEST_F(TitleWorld, TheAboutTabTintsTheBackgroundBlue) {
    Log.afterPass[1] = {Press(KEY_3)};
    RunTitle(3);
    EXPECT_EQ(Title.Tab, TITLE_TAB_ABOUT);
    EXPECT_EQ(Draw.BackgroundTarget, (std::array<float, 3>{0.0f, 0.2f, 1.0f}));
    // The tint eases toward its target rather than jumping.
    EXPECT_NE(Draw.BackgroundColour, Draw.BackgroundTarget);
}

TEST_F(TitleWorld, TheSettingsHintBlinksOnlyAtTheDefaultScreenWidth) {
    struct Case {
        int screenWidth;
        bool blinks;
    };
    for (const Case& c : {Case{800, true}, Case{1024, false}}) {
        SCOPED_TRACE(c.screenWidth);
        Log = TitleLog{};
        ClearHeadlessTexts();
        Config.Settings[SETTING_SCREEN_WIDTH] = c.screenWidth;
        RunTitle(50);
        int yellow = 0;
        for (const TitleText& t : Texts("Hit [Tab] for settings")) {
            const bool lit = c.blinks && static_cast<uint32_t>(t.ms) % 800 < 400;
            EXPECT_EQ(t.b, lit ? 0 : 255);
            if (t.b == 0) yellow++;
        }
        if (c.blinks) {
            EXPECT_GT(yellow, 0);
            EXPECT_LT(yellow, 50);
        }
        PostInput(Release(KEY_ESCAPE));
    }
}

TEST(TitleCredentials, SanitisingReplacesEveryCharacterTheServiceCannotCarry) {
    const std::string bad = "*\"'-+&?{}[]~#\\/:;";
    ASSERT_EQ(bad.size(), 17u);
    Login.UserName = "ab" + bad + "cd";
    Login.UserPassword = "p@ss w0rd!_.,<>|%$";
    SanitiseCredentials();
    EXPECT_EQ(Login.UserName, "ab" + std::string(17, '_') + "cd");
    EXPECT_EQ(Login.UserPassword, "p@ss w0rd!_.,<>|%$");
    ClearProgramRecords();
}

}  // namespace
