// The runner game on the headless back end: the course each difficulty
// builds, and scripted runs that die, jump, collect and end, watched frame by
// frame through the game's frame hook.
#include "audio/settings.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "frame/frame.h"
#include "game/runner.h"

#include "audio/sound_effects.h"
#include "frame_test_support.h"
#include "frame/pause_menu.h"
#include "game/game_assets.h"
#include "scores/codec.h"
#include "scores/name_entry.h"
#include "scores/score_file.h"
#include "shell/closing.h"
#include "shell/startup.h"
#include "shell/title.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace {

// What a test wants done after each game-loop frame; set per test.
std::function<void()> FrameCheck;
// Name entries seen, and whether the watch answers each with Return (a test
// that types its own name says no).
int NameEntries = 0;
bool AnswerNameEntry = true;
bool NameEntrySeen = false;
int WatchedFrame = 0;
// The picture of the last Flip while the game ran, when a test asks for it.
bool GrabShownPictures = false;
TPixmap LastPicture;

// At the end of every Flip. Once per game-loop frame (at the Flip of its
// EndFrame, or of its "Game Over"), the test's check; at the name entry's
// first frame, a count and the Return that ends it.
void WatchRun() {
    if (NameEntry.Open) {
        if (NameEntrySeen) return;
        NameEntrySeen = true;
        NameEntries += 1;
        if (AnswerNameEntry) {
            PostInput({0, INPUT_KEY_DOWN, KEY_RETURN, 0, 0, 0});
            PostInput({0, INPUT_KEY_UP, KEY_RETURN, 0, 0, 0});
        }
        return;
    }
    NameEntrySeen = false;
    if (Frame.GameState != GAME_STATE_PLAYING) return;
    if (GrabShownPictures) LastPicture = GrabPixmap(0, 0, 800, 600);
    if (Runner.FramesPlayed == WatchedFrame) return;
    WatchedFrame = Runner.FramesPlayed;
    if (FrameCheck) FrameCheck();
}

std::vector<int> CourseOf(int difficulty) {
    Title.Difficulty = difficulty;
    GenerateLevel();
    return std::vector<int>(Runner.LevelTiles.begin(), Runner.LevelTiles.begin() + RUNNER_LAST_TILE + 1);
}

bool IsHazard(int tile) { return tile == TILE_HAZARD_LEFT || tile == TILE_HAZARD_RIGHT; }

TEST(RunnerCourse, EachDifficultyAlwaysBuildsTheSameCourseAndTheyDiffer) {
    std::vector<int> easy = CourseOf(0);
    std::vector<int> medium = CourseOf(1);
    std::vector<int> hard = CourseOf(2);
    EXPECT_EQ(easy, CourseOf(0));
    EXPECT_EQ(medium, CourseOf(1));
    EXPECT_EQ(hard, CourseOf(2));
    EXPECT_NE(easy, medium);
    EXPECT_NE(medium, hard);
    EXPECT_NE(easy, hard);
}

TEST(RunnerCourse, FixedStretchesHoldOnEveryDifficulty) {
    for (int difficulty = 0; difficulty <= 2; difficulty++) {
        SCOPED_TRACE(difficulty);
        std::vector<int> course = CourseOf(difficulty);
        for (int n = 0; n <= 8; n++) EXPECT_EQ(course[n], TILE_EMPTY) << n;
        EXPECT_EQ(course[15], TILE_HAZARD_LEFT);
        EXPECT_EQ(course[16], TILE_HAZARD_RIGHT);
        for (int n = 0; n < 20; n++)
            if (n != 15 && n != 16) {
                EXPECT_FALSE(IsHazard(course[n])) << n;
            }
        for (int n = RUNNER_WALL_TILE; n <= RUNNER_LAST_TILE; n++) ASSERT_EQ(course[n], TILE_HAZARD_LEFT) << n;
        // Below the wall hazards always come as a left half followed by a right half.
        for (int n = 1; n < RUNNER_WALL_TILE - 1; n++) {
            if (course[n] == TILE_HAZARD_LEFT) {
                EXPECT_EQ(course[n + 1], TILE_HAZARD_RIGHT) << n;
            }
            if (course[n] == TILE_HAZARD_RIGHT) {
                EXPECT_EQ(course[n - 1], TILE_HAZARD_LEFT) << n;
            }
        }
        int bonuses = 0;
        int pillars = 0;
        for (int tile : course) {
            bonuses += tile == TILE_BONUS;
            pillars += tile >= TILE_PILLAR && tile != TILE_BONUS;
        }
        EXPECT_GT(bonuses, 0);
        EXPECT_GT(pillars, 0);
    }
}

// A game on an 800 x 600 window over the 1280 x 960 virtual area, with the
// default bindings, audible settings, and a name entry that only counts.
class RunnerGame : public FrameWorld {
protected:
    void SetUp() override {
        FrameWorld::SetUp();
        ResetProgramState();
        Display.DisplayWidth = 800;
        Display.DisplayHeight = 600;
        Frame.GameState = GAME_STATE_PLAYING;
        Runner = RunnerState{};
        SetHeadlessFlipWatch(WatchRun);
        SoundEffects = SoundEffectState{};
        GameAssets = GameAssetState{};
        ScoreFile = ScoreFileState{};
        BuildDefaultKey();
        FrameCheck = nullptr;
        NameEntries = 0;
        AnswerNameEntry = true;
        NameEntrySeen = false;
        WatchedFrame = 0;
        GrabShownPictures = false;
    }
    void TearDown() override {
        FrameCheck = nullptr;
        FrameWorld::TearDown();
    }

    // Key events arriving with the Flip that ends game-loop frame `frame`
    // (counted from 1), so they are seen from the next frame on.
    static TInputEvent AfterFrame(int frame, int kind, int key) { return {FlipCount() + frame, kind, key, 0, 0, 0}; }

    // Ends the game after `frames` frames if it is still running then.
    static void EndAfter(int frames) {
        FrameCheck = [frames] {
            if (Runner.FramesPlayed >= frames && Runner.Play.endReason == 0) Runner.Play.endReason = RUNNER_END_QUIT;
        };
    }

    // The Easy tiles a runner holding Right from frame 1 sees in the collision
    // window in `frame`: tile n is at x = 64n - 40 (frame - 1) there.
    static bool TileInWindow(int n, int frame) {
        int x = 64 * n - 40 * (frame - 1);
        return x > 54 && x < 138;
    }
};

TEST_F(RunnerGame, HoldingOnlyRightDiesAtTheFirstHazard) {
    Hold(KEY_RIGHT);
    RunGame();
    // Tile 15 enters the window in frame 22 at x = 120; the runner stands on
    // the ground, the world stops and tiles 0..13 lie left of x = 12.
    EXPECT_EQ(Runner.DeathFrame, 22);
    EXPECT_TRUE(TileInWindow(15, 22));
    EXPECT_FALSE(TileInWindow(15, 21));
    EXPECT_EQ(Runner.CurrentScore, 13);
    // The death takes 45 frames: deathPhase 5, 9, ... passes 180 in frame 66.
    EXPECT_EQ(Runner.FramesPlayed, 66);
    EXPECT_EQ(Runner.Play.endReason, RUNNER_END_DEATH);
    EXPECT_EQ(Frame.GameState, GAME_STATE_TITLE);
    EXPECT_EQ(NameEntries, 1);
    ASSERT_EQ(ScoreFile.LocalScores.size(), 1u);
    const Scores& record = ScoreFile.LocalScores.front();
    EXPECT_EQ(record.Score, 13);
    EXPECT_EQ(record.Name, "Player");
    EXPECT_EQ(record.GameMode, 0);
    EXPECT_EQ(record.Quit, 0);
    EXPECT_GT(record.Timestamp, 0);
    // The run is on disk at once, not only at closing.
    ScoreFile = ScoreFileState{};
    LoadScores();
    ASSERT_EQ(ScoreFile.LocalScores.size(), 1u);
    EXPECT_EQ(ScoreFile.LocalScores.front().Score, 13);
    EXPECT_EQ(ScoreFile.LocalScores.front().Name, "Player");
    EXPECT_EQ(TextsNamed("Score 00000013").size(), 45u);
    EXPECT_FALSE(TextsNamed("Game Over").empty());
}

TEST_F(RunnerGame, AJumpInTimeClearsTheFirstHazard) {
    // Tile 15 and 16 pass the window in frames 22 to 25, which test the height
    // drawn in frames 21 to 24. A jump pressed in frame 15 is drawn at phases
    // 12 .. 174 in frames 16 .. 43 and stays above 48 until phase 168.
    Hold(KEY_RIGHT);
    ScriptInput({AfterFrame(14, INPUT_KEY_DOWN, KEY_UP), AfterFrame(16, INPUT_KEY_UP, KEY_UP)});
    std::vector<int> heights;
    FrameCheck = [&heights] { heights.push_back(Display.VirtualHeight / 2 - 64 - Runner.Play.playerY); };
    RunGame();
    EXPECT_TRUE(Runner.DeathFrame == 0 || Runner.DeathFrame > 25) << Runner.DeathFrame;
    ASSERT_GE(heights.size(), 25u);
    for (int frame = 21; frame <= 24; frame++) EXPECT_GE(heights[frame - 1], 48) << frame;
    EXPECT_EQ(heights[15], 49);   // phase 12 in frame 16
    EXPECT_EQ(heights[28], 240);  // phase 90 at the peak in frame 29
    ASSERT_EQ(ScoreFile.LocalScores.size(), 1u);
    EXPECT_GT(ScoreFile.LocalScores.front().Score, 16);
}

TEST_F(RunnerGame, LettingGoOfRightKillsOnceTheScorePassesOne) {
    struct Case {
        int heldFrames;
        int deathFrame;  // 0: still alive when the test ends the game
    } cases[] = {
        {0, 0},  // never running is never fatal
        {2, 0},  // the score stays at 1: the runner may stand still
        {3, 5},  // the score reaches 2 in frame 4; the release kills in frame 5
        {4, 5},  // released with the score at 2: dead at once
        {6, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heldFrames);
        ResetFrameModules();
        SetUp();
        // Each case's run joins an empty history: a save brings in what the file holds.
        std::filesystem::remove(tree.Game() + SCORE_FILE_NAME);
        if (c.heldFrames > 0) {
            Hold(KEY_RIGHT);
            ScriptInput({AfterFrame(c.heldFrames, INPUT_KEY_UP, KEY_RIGHT)});
        }
        EndAfter(12);
        RunGame();
        EXPECT_EQ(Runner.DeathFrame, c.deathFrame);
        ASSERT_EQ(ScoreFile.LocalScores.size(), 1u);
    }
}

// Alt+F4 or the window's close button while "Enter Your Name" is shown: the
// closing screen stores the finished run before the program ends.
TEST_F(RunnerGame, ACloseDuringTheNameEntryStoresTheRunFirst) {
    struct Case {
        const char* what;
        std::vector<int> typed;  // characters, or Backspace presses
        std::vector<TInputEvent> close;
        std::string stored;
    };
    const std::vector<TInputEvent> closeButton = {{0, INPUT_CLOSE}};
    const std::vector<TInputEvent> altF4 = {{0, INPUT_KEY_DOWN, KEY_LALT}, {0, INPUT_KEY_DOWN, KEY_F4}};
    std::vector<int> clear(6, KEY_BACKSPACE);
    const std::vector<Case> cases = {
        {"the name as typed so far", {'Z', 'e', 'd'}, closeButton, "PlayerZed"},
        {"Alt+F4", {'!'}, altF4, "Player!"},
        {"the offered name when the field was cleared", clear, closeButton, "Player"},
        {"the offered name untouched", {}, altF4, "Player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetFrameModules();
        SetUp();
        std::filesystem::remove(tree.Game() + SCORE_FILE_NAME);
        AnswerNameEntry = false;
        // The run dies at the first hazard; the name entry starts after the
        // 1.5 s pause, and whatever is typed arrives a frame at a time.
        Hold(KEY_RIGHT);
        std::vector<TInputEvent> script = {AfterFrame(30, INPUT_KEY_UP, KEY_RIGHT)};
        const int entryFrame = 66 + 2 + 2;
        int frame = entryFrame;
        for (int code : c.typed) {
            if (code == KEY_BACKSPACE) {
                script.push_back(AfterFrame(frame, INPUT_KEY_DOWN, KEY_BACKSPACE));
                script.push_back(AfterFrame(frame, INPUT_KEY_UP, KEY_BACKSPACE));
            } else {
                script.push_back(AfterFrame(frame, INPUT_CHAR, code));
            }
            frame++;
        }
        for (TInputEvent e : c.close) script.push_back(AfterFrame(frame + 1, e.kind, e.code));
        ScriptInput(script);
        // Released and a key pressed long after, for the closing screen's waits.
        ScriptInputByClock({{static_cast<uint32_t>(Millis() + 60000), {0, INPUT_KEY_UP, KEY_F4}},
                            {static_cast<uint32_t>(Millis() + 60000), {0, INPUT_KEY_UP, KEY_LALT}},
                            {static_cast<uint32_t>(Millis() + 60000), {0, INPUT_KEY_DOWN, KEY_SPACE}}});
        int status = -1;
        try {
            RunGame();
        } catch (const THeadlessExit& exited) {
            status = exited.status;
        }
        EXPECT_EQ(status, 0) << "the program ended in the closing screen";
        EXPECT_EQ(Runner.DeathFrame, 22);
        EXPECT_FALSE(NameEntry.Open);
        EXPECT_FALSE(ScoreFile.PendingRun.has_value());
        ScoreFile = ScoreFileState{};
        LoadScores();
        ASSERT_EQ(ScoreFile.LocalScores.size(), 1u);
        EXPECT_EQ(ScoreFile.LocalScores[0].Name, c.stored);
        EXPECT_EQ(ScoreFile.LocalScores[0].Score, 13);
    }
}

TEST_F(RunnerGame, AHeldJumpDoesNotJumpAgain) {
    Hold(KEY_RIGHT);
    Hold(KEY_UP);
    ScriptInput({AfterFrame(36, INPUT_KEY_UP, KEY_UP), AfterFrame(37, INPUT_KEY_DOWN, KEY_UP)});
    std::vector<int> phases;
    FrameCheck = [&phases] {
        phases.push_back(Runner.Play.jumpPhase);
        if (Runner.FramesPlayed >= 40) Runner.Play.endReason = RUNNER_END_QUIT;
    };
    RunGame();
    ASSERT_EQ(phases.size(), 40u);
    EXPECT_EQ(phases[0], 12);   // the jump starts in frame 1
    EXPECT_EQ(phases[27], 174);
    for (int frame = 29; frame <= 37; frame++) EXPECT_EQ(phases[frame - 1], 0) << frame;
    EXPECT_EQ(phases[37], 12);  // pressed again in frame 38
    EXPECT_EQ(Runner.DeathFrame, 0);
}

TEST_F(RunnerGame, ABonusAddsTenAtOnceWithAYellowTenRising) {
    // The first bonus of the Easy course ahead of the first hazard.
    std::vector<int> course = CourseOf(0);
    int bonus = 0;
    for (int n = 9; n < 15 && bonus == 0; n++)
        if (course[n] == TILE_BONUS) bonus = n;
    ASSERT_NE(bonus, 0) << "the Easy course has no bonus before tile 15";
    // Jump so the runner is between 48 and 144 high in the frame before the
    // bonus enters the window: the height drawn j frames after the press is
    // trunc(sin(6 (j + 1) degrees) x 240).
    int firstWindow = 1;
    while (!TileInWindow(bonus, firstWindow)) firstWindow++;
    int press = 0;
    for (int candidate = 1; candidate < firstWindow && press == 0; candidate++) {
        int drawnFrame = firstWindow - 1;
        int h = Trunc(SinDeg(static_cast<float>(6 * (drawnFrame - candidate + 1))) * 240.0);
        if (drawnFrame > candidate && h > 48 && h < 144) press = candidate;
    }
    ASSERT_NE(press, 0);
    Hold(KEY_RIGHT);
    ScriptInput({AfterFrame(press - 1, INPUT_KEY_DOWN, KEY_UP), AfterFrame(press + 1, INPUT_KEY_UP, KEY_UP)});
    int collectedFrame = 0;
    int collectedY = 0;
    FrameCheck = [&] {
        if (collectedFrame == 0 && Runner.Play.bonusPoints == 10) {
            collectedFrame = Runner.FramesPlayed;
            collectedY = Runner.Play.playerY;
            EXPECT_EQ(Runner.CurrentScore, Runner.Play.leftTile + 10);
            EXPECT_EQ(Runner.LevelTiles[bonus], TILE_EMPTY);
        }
        if (Runner.FramesPlayed >= firstWindow + 6) Runner.Play.endReason = RUNNER_END_QUIT;
    };
    ClearHeadlessTexts();
    RunGame();
    ASSERT_NE(collectedFrame, 0);
    EXPECT_EQ(collectedFrame, firstWindow);
    std::vector<DrawnText> tens = TextsNamed("10");
    ASSERT_GE(tens.size(), 2u);
    EXPECT_EQ(tens[0].r, 255);
    EXPECT_EQ(tens[0].g, 255);
    EXPECT_EQ(tens[0].b, 0);
    // Centred on x = 132, starting 32 above the runner's top edge (positions are drawn corners).
    EXPECT_LT(tens[0].x, 132);
    EXPECT_GT(tens[0].x, 100);
    EXPECT_LT(tens[0].y, collectedY);
    EXPECT_LT(tens[1].y, tens[0].y + 1);
    EXPECT_LE(tens.back().y, tens[0].y);
    EXPECT_EQ(ScoreFile.LocalScores.front().Quit, 1);
}

TEST_F(RunnerGame, TheDeathSoundCutsInOnlyWhileTheTunePlays) {
    const std::string game = std::string(SHREW_DATA_DIR) + "/266/";
    struct Case {
        bool tuneLoaded;
        int musicVolume;
        bool deathSound;
    } cases[] = {
        {true, 50, true},
        {true, 0, false},   // music off: the tune never starts, the death is silent
        {false, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.musicVolume);
        ResetFrameModules();
        SetUp();
        Config.Settings[SETTING_MUSIC_VOLUME] = c.musicVolume;
        SoundEffects.SfxSounds[2] = LoadSoundFile(game + "002.wav");
        ASSERT_NE(SoundEffects.SfxSounds[2], 0);
        if (c.tuneLoaded) GameAssets.GameTune = LoadSoundFile(game + "mewzik.ogg");
        ClearAudioRecords();
        Hold(KEY_RIGHT);
        RunGame();
        ASSERT_EQ(Runner.DeathFrame, 22);
        int deathCues = 0;
        int tuneCues = 0;
        for (const TAudioRecord& record : AudioRecords()) {
            if (record.call != "Cue") continue;
            deathCues += record.sound == SoundEffects.SfxSounds[2];
            tuneCues += record.sound != 0 && record.sound == GameAssets.GameTune;
        }
        EXPECT_EQ(deathCues, c.deathSound ? 1 : 0);
        EXPECT_EQ(tuneCues, c.tuneLoaded && c.musicVolume > 0 ? 1 : 0);
        // No tune outlives the game; a channel that played nothing is kept as it is.
        EXPECT_FALSE(SoundEffects.TuneChannel != 0 && Playing(SoundEffects.TuneChannel));
        if (c.deathSound) {
            EXPECT_EQ(SoundEffects.TuneChannel, 0);
        }
    }
}

TEST_F(RunnerGame, ARunPlaysTheSameWithOrWithoutItsSpriteSheet) {
    const std::string sheet = std::string(SHREW_DATA_DIR) + "/266/gfx.png";
    // Sprites each tile kind draws besides its ground column.
    const int spritesOfKind[] = {0, 1, 1, 4, 1, 5, 5};
    for (bool present : {true, false}) {
        SCOPED_TRACE(present ? "sheet present" : "sheet missing");
        ResetFrameModules();
        SetUp();
        // The throw-away game folder has no gfx.png, so the load leaves an empty handle.
        GameAssets.GameSprites = LoadAnimImageFile(present ? sheet : "gfx.png", 64, 64, 0, 100, 3);
        ASSERT_EQ(GameAssets.GameSprites != 0, present);
        std::vector<int> course = CourseOf(0);
        int mainSprites = 0;
        int groundSprites = 0;
        FrameCheck = [&] {
            if (Runner.FramesPlayed != 1) return;
            mainSprites = Draw.SpritesDrawn[SPRITES_MAIN];
            groundSprites = Draw.SpritesDrawn[SPRITES_GLOW];
        };
        Hold(KEY_RIGHT);
        RunGame();
        // Frame 1 shows tiles 0..20 (x = 0 .. 1280): their sprites, the runner and its two streaks.
        int expectedMain = 3;
        for (int n = 0; n <= 20; n++) expectedMain += spritesOfKind[course[n]];
        EXPECT_EQ(mainSprites, expectedMain);
        EXPECT_EQ(groundSprites, 21 * 8);
        EXPECT_EQ(Runner.DeathFrame, 22);
        EXPECT_EQ(Runner.Play.endReason, RUNNER_END_DEATH);
        ASSERT_EQ(ScoreFile.LocalScores.size(), 1u);
        EXPECT_EQ(ScoreFile.LocalScores.front().Score, 13);
        EXPECT_FALSE(TextsNamed("Game Over").empty());
    }
}

TEST_F(RunnerGame, TheLastFrameShowsTheWorldUnderGameOverOnASlowSystemToo) {
    const std::string sheet = std::string(SHREW_DATA_DIR) + "/266/gfx.png";
    struct Case {
        const char* what;
        int slowSystem;
        int parity;  // of the first frame; the run's last frame lands on either
    };
    const Case cases[] = {{"every frame shown", 0, 0}, {"slow, even start", 1, 0}, {"slow, odd start", 1, 1}};
    TPixmap shown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetFrameModules();
        SetUp();
        Frame.OverlayShown = 0;
        Config.Settings[SETTING_SLOW_SYSTEM] = c.slowSystem;
        Frame.FrameParity = c.parity;
        GameAssets.GameSprites = LoadAnimImageFile(sheet, 64, 64, 0, 100, 3);
        ASSERT_NE(GameAssets.GameSprites, 0);
        // The picture left under "Game Over", as the name entry begins.
        GrabShownPictures = true;
        LastPicture = TPixmap{};
        Hold(KEY_RIGHT);
        RunGame();
        ASSERT_EQ(LastPicture.width, 800);
        // A slow system plays the same frames, so the last picture is the same.
        if (c.slowSystem == 0) shown = LastPicture;
        else EXPECT_TRUE(LastPicture.pixels == shown.pixels) << "the world is missing under the banner";
    }
}

TEST_F(RunnerGame, TheScoreLineShowsTheLastEightDigits) {
    FrameCheck = [] {
        if (Runner.FramesPlayed == 1) Runner.Play.bonusPoints = 123456789;
        if (Runner.FramesPlayed == 2) Runner.Play.endReason = RUNNER_END_QUIT;
    };
    RunGame();
    EXPECT_EQ(TextsNamed("Score 00000000").size(), 1u);
    EXPECT_EQ(TextsNamed("Score 23456789").size(), 1u);
    EXPECT_EQ(ScoreFile.LocalScores.front().Score, 123456789);
}

TEST_F(RunnerGame, QuitFromThePauseMenuStillEndsWithGameOverAndAQuitRecord) {
    Pause = PauseState{};
    Hold(KEY_RIGHT);
    // Escape held after frame 5 opens the menu inside frame 6's EndFrame; the
    // menu's own frames then see Down (onto "Quit") and Escape confirming it.
    const int menuStart = FlipCount() + 6;
    ScriptInput({{menuStart + 3, INPUT_KEY_DOWN, KEY_DOWN, 0, 0, 0},
                 {menuStart + 5, INPUT_KEY_UP, KEY_DOWN, 0, 0, 0},
                 {menuStart + 8, INPUT_KEY_DOWN, KEY_ESCAPE, 0, 0, 0}});
    FrameCheck = [] {
        if (Runner.FramesPlayed != 5) return;
        Hold(KEY_ESCAPE);
        // The menu waits, running no frames, for Escape to be let go: the one
        // that opened it at once, the one that confirmed "Quit" a minute later.
        const uint32_t now = static_cast<uint32_t>(Millis());
        ScriptInputByClock({{now + 1, {0, INPUT_KEY_UP, KEY_ESCAPE, 0, 0, 0}},
                            {now + 60000, {0, INPUT_KEY_UP, KEY_ESCAPE, 0, 0, 0}}});
    };
    RunGame();
    EXPECT_GT(Pause.Frames, 0);
    EXPECT_EQ(Runner.FramesPlayed, 6);
    EXPECT_EQ(Runner.Play.endReason, RUNNER_END_QUIT);
    EXPECT_EQ(Runner.DeathFrame, 0);
    EXPECT_FALSE(TextsNamed("Game Over").empty());
    EXPECT_EQ(NameEntries, 1);
    EXPECT_EQ(Frame.GameState, GAME_STATE_TITLE);
    ASSERT_EQ(ScoreFile.LocalScores.size(), 1u);
    EXPECT_EQ(ScoreFile.LocalScores.front().Quit, 1);
}

}  // namespace
