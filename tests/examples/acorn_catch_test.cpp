// The example game Acorn Catch on the headless back end: its rules frame by
// frame, and a whole visit played with scripted input through the
// framework's screens: start-up from its own data tree, the title, a game,
// the name entry, and the run in the hiscore table and the score file.
#include "acorn_catch.h"

#include "controls/bindings.h"
#include "frame/debug_log.h"
#include "frame/display_modes.h"
#include "frame/game_info.h"
#include "media/media.h"
#include "scores/hiscores.h"
#include "scores/name_entry.h"
#include "scores/score_file.h"
#include "shell/startup.h"
#include "shell/title.h"

#include "../temp_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

TInputEvent At(int frame, int kind, int code) { return {frame, kind, code, 0, 0, 0}; }

// A fresh program on the headless back end with the game table filled.
class AcornCatch : public testing::Test {
protected:
    void SetUp() override {
        UseHeadlessMedia();
        ResetMedia();
        SetHeadlessDisplayModes({{800, 600, 32, 60}, {1024, 768, 32, 60}});
        GameInfo = GameInfoState{};
        DescribeAcornCatch();
        Orchard = OrchardState{};
        Title = TitleState{};
        ScoreFile = ScoreFileState{};
        Hiscores = HiscoreState{};
        Startup = StartupState{};
    }
    void TearDown() override {
        CloseDebugLog();
        ResetMedia();
    }
};

// A game's first frames, played without drawing: the squirrel under the tree
// with the controls held as each case says.
TEST_F(AcornCatch, TheFirstAcornFallsIntoStillPawsAndIsLostByAWalkAway) {
    struct Case {
        const char* what;
        int heldKey;  // 0 for none
        int score;
        int lives;
    };
    const Case cases[] = {
        {"paws held still catch it", 0, ORCHARD_ACORN_POINTS, ORCHARD_LIVES},
        {"walking left misses it", KEY_LEFT, 0, ORCHARD_LIVES - 1},
        {"walking right misses it", KEY_RIGHT, 0, ORCHARD_LIVES - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetMedia();
        Orchard = OrchardState{};
        Orchard.SquirrelX = Display.VirtualWidth / 2 - ORCHARD_SQUIRREL_SIZE / 2;
        DefaultBindings();
        if (c.heldKey != 0) PostInput(At(0, INPUT_KEY_DOWN, c.heldKey));
        PumpEvents();
        for (int frame = 0; frame < ORCHARD_FIRST_DROP; frame++) OrchardStep();
        ASSERT_EQ(Orchard.Falling.size(), 1u);
        // Nothing more drops until the first acorn is caught or lost.
        Orchard.NextDrop = 1 << 20;
        for (int frame = 0; frame < Display.VirtualHeight && !Orchard.Falling.empty(); frame++) OrchardStep();
        EXPECT_TRUE(Orchard.Falling.empty());
        EXPECT_EQ(Orchard.Score, c.score);
        EXPECT_EQ(Orchard.Lives, c.lives);
    }
}

// What the whole visit saw of the game.
struct Visit {
    int games = 0;
    int score = -1;
    int lives = -1;
};
Visit Seen;

// The game table's PlayGame with the player's hands on the keys: nothing is
// held during the game (so the first acorn is caught and the game ends when
// three acorns are lost), "Nutkin" is typed over the offered name, and
// Escape leaves the title once it is back.
void PlayAndName() {
    Seen.games += 1;
    PlayOrchard();
    Seen.score = Orchard.Score;
    Seen.lives = Orchard.Lives;

    std::vector<TInputEvent> script;
    int frame = FlipCount() + 2;
    for (size_t i = 0; i < std::string("Player").size(); i++, frame++) {
        script.push_back(At(frame, INPUT_KEY_DOWN, KEY_BACKSPACE));
        script.push_back(At(frame, INPUT_KEY_UP, KEY_BACKSPACE));
    }
    for (char c : std::string("Nutkin")) script.push_back(At(frame++, INPUT_CHAR, c));
    script.push_back(At(frame, INPUT_KEY_DOWN, KEY_RETURN));
    script.push_back(At(frame, INPUT_KEY_UP, KEY_RETURN));
    ScriptInput(script);
    FinishOrchardRun();
    ScriptInput({At(FlipCount() + 60, INPUT_KEY_DOWN, KEY_ESCAPE), At(FlipCount() + 62, INPUT_KEY_UP, KEY_ESCAPE)});
}

TEST_F(AcornCatch, AGameFromTheTitleEndsInTheHiscoreTableUnderTheNameTyped) {
    // The game's own data tree, as its build makes it, in a folder of the test's own.
    TempTree tree("301");
    std::filesystem::copy(ACORN_CATCH_DATA, tree.Files(), std::filesystem::copy_options::recursive |
                                                              std::filesystem::copy_options::overwrite_existing);
    Startup.DataFolder = tree.Files();
    Seen = Visit{};

    StartProgram();
    ASSERT_EQ(CurrentDirectory(), tree.Game("301"));
    EXPECT_EQ(GameInfo.WindowTitle, "#301 : Acorn Catch");
    EXPECT_NE(Orchard.Sprites, 0) << "the game's pictures load from its own folder";
    EXPECT_NE(Orchard.Logo, 0);

    GameInfo.PlayGame = PlayAndName;
    // On the title, Down picks Hard (the game's third entry), then Z starts a game.
    const int title = FlipCount();
    ScriptInput({At(title + 30, INPUT_KEY_DOWN, KEY_DOWN), At(title + 32, INPUT_KEY_UP, KEY_DOWN),
                 At(title + 33, INPUT_KEY_DOWN, KEY_DOWN), At(title + 35, INPUT_KEY_UP, KEY_DOWN),
                 At(title + 45, INPUT_KEY_DOWN, 'Z'), At(title + 47, INPUT_KEY_UP, 'Z')});
    TitleScreen();

    ASSERT_EQ(Seen.games, 1);
    EXPECT_EQ(Seen.lives, 0) << "the game ends when the last life goes";
    EXPECT_GE(Seen.score, ORCHARD_ACORN_POINTS) << "the first acorn falls into the paws";
    EXPECT_EQ(NameEntry.PlayerName, "Nutkin");

    // The title's hiscore table shows the run in its first row...
    ASSERT_EQ(ScoreFile.LocalScores.size(), 1u);
    EXPECT_EQ(ScoreFile.LocalScores[0].Name, "Nutkin");
    EXPECT_EQ(ScoreFile.LocalScores[0].Score, Seen.score);
    EXPECT_EQ(ScoreFile.LocalScores[0].GameMode, 2);
    EXPECT_EQ(Title.Difficulty, 2);
    EXPECT_EQ(Hiscores.TopTable[1], 0);
    // ...and the game folder's score file gives it back.
    ScoreFile = ScoreFileState{};
    LoadScores();
    ASSERT_EQ(ScoreFile.LocalScores.size(), 1u);
    EXPECT_EQ(ScoreFile.LocalScores[0].Name, "Nutkin");
    EXPECT_EQ(ScoreFile.LocalScores[0].Score, Seen.score);
    EXPECT_EQ(ScoreFile.LocalScores[0].GameMode, 2);
}

}  // namespace
