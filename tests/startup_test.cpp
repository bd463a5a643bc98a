// Start-up on the headless back end with a throw-away data tree: the log's
// first lines line for line, the folders it moves through, the loading
// minimum across the clock's wrap, and a whole run from start to exit.
#include "audio/settings.h"
#include "controls/bindings.h"
#include "frame/game_info.h"
#include "shell/startup.h"
#include "shell/title.h"

#include "frame/assets.h"
#include "frame/debug_log.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "frame/engine_test.h"
#include "frame/frame.h"
#include "frame/settings_panel.h"
#include "media/media.h"
#include "shell/closing.h"
#include "scores/codec.h"
#include "scores/login.h"
#include "scores/score_file.h"
#include "shell/setup_file.h"
#include "temp_tree.h"
#include "program_records.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A fake machine for the engine test that gives up at its first measured
// level: start-up then does not depend on how fast the virtual clock makes
// frames look, and runs a few dozen frames instead of hundreds.
constexpr double OVERLOADED_QUAD_US = 1000;

// Splits the file at each newline and drops a trailing \r, since the log is written with CRLF
// endings. A last line with no newline is still kept.
std::vector<std::string> LogLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(TempTree::ReadBytes(path));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class StartupTest : public testing::Test {
protected:
    // Resets every global state that start-up touches, so each test starts from a fresh TempTree
    // data tree. GameInfo is not reset here, which is why the user-folder tests clear UserFolder
    // themselves.
    void SetUp() override {
        UseHeadlessMedia();
        ResetMedia();
        // 800×600 is the default request and 1024×768 the one the setup-file test asks for; both
        // must be among the modes offered.
        SetHeadlessDisplayModes({{640, 480, 32, 60}, {800, 600, 32, 60}, {1024, 768, 32, 60}, {1280, 720, 32, 60}});
        ClearProgramRecords();
        SetupFile = SetupFileState{};
        Startup = StartupState{};
        Closing = ClosingState{};
        Frame = FrameState{};
        Draw = DrawHelperState{};
        Panel = SettingsPanelState{};
        Assets = AssetState{};
        Display = DisplayModeState{};
        EngineTestData = EngineTestState{};
        SetHeadlessQuadCost(OVERLOADED_QUAD_US);
        // The paths below are built by appending file names directly, so Files() ends with a
        // separator.
        Startup.DataFolder = tree.Files();
    }
    void TearDown() override {
        CloseDebugLog();
        ResetMedia();
    }

    TempTree tree;
};

TEST_F(StartupTest, TheLogOfAStartWithoutASetupFileBeginsLineForLine) {
    StartProgram();
    const std::vector<std::string> log = LogLines(tree.Files() + "Debug.txt");
    const std::vector<std::string> head = {
        "Corvello's Weekcraft Engine",
        "----------------------------",
        "Week #266",
        "----------------------------",
        "#266 : Ultra Merry Nimble Shrew",
        "----------------------------",
        "",
        "Loading",
        "\tWriting into : " + tree.Files(),
        "Setting Audio Driver",
        "Set Audio Driver",
        "",
        "\tRequested Resolution : 800x600",
        "\tSetup Loaded",
        "",
        "Grabbing Previous Scores",
        "",
    };
    // One line beyond the header is required, so that the last line is separate from the compared
    // head.
    ASSERT_GE(log.size(), head.size() + 1);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(log.back(), "Finished Loading");
}

TEST_F(StartupTest, AStartWithoutASetupFileOpensTheDefaults) {
    StartProgram();
    // Asset loading after start-up depends on this folder change.
    EXPECT_EQ(CurrentDirectory(), tree.Game()) << "from here on the working folder is the game folder";
    EXPECT_EQ(GameInfo.WindowTitle, "#266 : Ultra Merry Nimble Shrew");
    EXPECT_TRUE(DisplayIsOpen());
    EXPECT_EQ(Display.DisplayWidth, 800);
    EXPECT_EQ(Display.DisplayHeight, 600);
    EXPECT_EQ(SelectedRenderer(), "TGLRenderDriver");
    EXPECT_EQ(Config.Settings[SETTING_MASTER_VOLUME], 50);
    EXPECT_EQ(Config.Settings[SETTING_SOUND_VOLUME], 50);
    EXPECT_EQ(Config.Settings[SETTING_MUSIC_VOLUME], 50);
    // The first 20 bindings of player 1, compared as raw codes.
    const std::vector<int> player1 = {38, 0, 0, 37, 0, 39, 0, 0, 40, 0, 90, 88, 67, 86, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<int>(Controls.ControlBindings.begin(), Controls.ControlBindings.begin() + 20), player1);
    // Index 0 is unused, so the 28 entries hold 27 lines.
    EXPECT_EQ(Title.CreditsLines.size(), 28u) << "27 credit lines from index 1";
    EXPECT_EQ(Title.CreditsLines[1], "A Game by Corvello");
    EXPECT_EQ(Title.CreditsLines[27], "Sound Effects by Corvello");
    EXPECT_EQ(Frame.GameState, GAME_STATE_TITLE);
    EXPECT_EQ(Panel.ControlPlayers, 4);
    // A clean start leaves no crash.dat.
    EXPECT_FALSE(TempTree::Exists(tree.Game() + "crash.dat"));
}

TEST_F(StartupTest, TheSetupFileIsReadBeforeTheDisplayOpens) {
    // Setting ESS=1 adds "Reading Setup File" and the slow-system line. This moves "Requested
    // Resolution" from index 12 in the default head to index 14.
    TempTree::WriteBytes(tree.Files() + "Setup.ini", "[Graphics]\r\nWidth=1024\r\nHeight=768\r\nESS=1\r\n");
    StartProgram();
    const std::vector<std::string> log = LogLines(tree.Files() + "Debug.txt");
    ASSERT_GE(log.size(), 14u);
    EXPECT_EQ(log[9], "\tReading Setup File");
    EXPECT_EQ(log[10], "\tAssuming Emergency Slow System values.");
    EXPECT_EQ(log[14], "\tRequested Resolution : 1024x768");
    EXPECT_EQ(Display.DisplayWidth, 1024);
    EXPECT_EQ(Display.DisplayHeight, 768);
}

TEST_F(StartupTest, WithAUserFolderEveryFileTheProgramWritesGoesThere) {
    TempTree user("");
    const std::string folder = user.Root();
    GameInfo.UserFolder = folder;
    // The user's settings are the ones read; the tree's own file is left alone.
    TempTree::WriteBytes(tree.Files() + "Setup.ini", "Width=1024\r\nHeight=768\r\n");
    TempTree::WriteBytes(folder + "Setup.ini", "Width=640\r\nHeight=480\r\n");
    // 640×480 must be among the offered modes, or the user's request could not be met.
    SetHeadlessDisplayModes({{640, 480, 32, 60}, {800, 600, 32, 60}, {1024, 768, 32, 60}});
    StartProgram();
    EXPECT_EQ(Display.DisplayWidth, 640);
    EXPECT_EQ(CurrentDirectory(), tree.Game()) << "assets are still read from the data tree";
    // Both writes after start-up must go to the user folder, not the data tree.
    EXPECT_TRUE(WriteSetupFile());
    EXPECT_TRUE(SaveScores());
    // The log is closed before being read, so its contents are final.
    CloseDebugLog();
    const std::vector<std::string> log = LogLines(folder + "Debug.txt");
    ASSERT_GE(log.size(), 9u);
    // This is the same "Writing into" line as index 8 of the default head, now naming the user
    // folder.
    EXPECT_EQ(log[8], "\tWriting into : " + folder);
    EXPECT_NE(TempTree::ReadBytes(folder + "Setup.ini").find("Width=640\r\n"), std::string::npos);
    EXPECT_TRUE(TempTree::Exists(folder + "nuscores.dat"));
    // Nothing of the program's own files lands in the data tree.
    EXPECT_FALSE(TempTree::Exists(tree.Files() + "Debug.txt"));
    EXPECT_EQ(TempTree::ReadBytes(tree.Files() + "Setup.ini"), "Width=1024\r\nHeight=768\r\n");
    EXPECT_FALSE(TempTree::Exists(tree.Game() + "nuscores.dat"));
    EXPECT_FALSE(TempTree::Exists(tree.Game() + "crash.dat"));
    // GameInfo survives into the next test, so UserFolder is cleared by hand.
    GameInfo.UserFolder.clear();
}

// A read-only tree's copy writes into the user's folder: the first time, the
// folder takes the tree's settings, runs and login; a folder the game has
// written before is left as it is.
TEST_F(StartupTest, TheUsersFolderIsSeededOnceFromTheDataTree) {
    // BuildDefaultKey sets Login.CredentialKey, which scrambles the tree's login line. The score
    // line is scrambled separately and the two are joined with CRLF.
    BuildDefaultKey();
    Scores run;
    run.Score = 4321;
    run.Name = "Treetop";
    run.Timestamp = 777;
    const std::string treeScores = Scramble("Shrew|burrow", Login.CredentialKey) + "\r\n" +
                                   Scramble(ScoreLine(run), "") + "\r\n";
    struct Case {
        const char* what;
        const char* userScores;  // nullptr: the user's folder holds no score file
        bool seeded;
    };
    // A user folder with no score file counts as new and is seeded. An empty score file there
    // marks it as written before, so it is left alone.
    const Case cases[] = {{"a new user folder", nullptr, true}, {"a folder written before", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree user("");
        GameInfo.UserFolder = user.Root();
        TempTree::WriteBytes(tree.Files() + "Setup.ini", "Width=1024\r\nHeight=768\r\n");
        TempTree::WriteBytes(tree.Game() + "nuscores.dat", treeScores);
        if (c.userScores) TempTree::WriteBytes(user.Root() + "nuscores.dat", c.userScores);
        // ScoreFile is reset so scores from the previous case do not carry over.
        ScoreFile = ScoreFileState{};
        StartProgram();
        CloseDebugLog();
        const std::string log = TempTree::ReadBytes(user.Root() + "Debug.txt");
        if (c.seeded) {
            EXPECT_EQ(Display.DisplayWidth, 1024);
            ASSERT_EQ(ScoreFile.LocalScores.size(), 1u);
            EXPECT_EQ(ScoreFile.LocalScores[0].Name, "Treetop");
            EXPECT_EQ(Login.UserName, "Shrew");
            EXPECT_EQ(TempTree::ReadBytes(user.Root() + "nuscores.dat"), treeScores);
            EXPECT_NE(log.find("\tCopied from the data tree : Setup.ini, nuscores.dat\r\n"), std::string::npos) << log;
        } else {
            // The tree's 1024-wide setup was not copied, so it must not be in effect.
            EXPECT_NE(Display.DisplayWidth, 1024);
            EXPECT_TRUE(ScoreFile.LocalScores.empty());
            EXPECT_FALSE(TempTree::Exists(user.Root() + "Setup.ini"));
            EXPECT_EQ(log.find("Copied"), std::string::npos);
        }
        // The tree itself is only read.
        EXPECT_EQ(TempTree::ReadBytes(tree.Game() + "nuscores.dat"), treeScores);
    }
    GameInfo.UserFolder.clear();
}

TEST_F(StartupTest, LoadingLastsAtLeastTheMinimumFromJustBeforeTheDisplayOpened) {
    StartProgram();
    // The difference is taken in unsigned 32-bit arithmetic, so it stays right even if the clock
    // wraps.
    EXPECT_GE(static_cast<uint32_t>(Millis() - Startup.LoadStart), static_cast<uint32_t>(STARTUP_MINIMUM_MS));
}

TEST_F(StartupTest, TheLoadingWaitCountsAcrossTheClocksWrap) {
    struct WaitCase {
        const char* name;
        uint32_t clock;  // the reading when the wait begins
        int loadStart;
        uint32_t clockAfter;
    };
    // Each case expects the wait to end at loadStart + 2500, or at once when the clock is already
    // past that. Elapsed time is counted modulo 2^32, so 0xFFFFFF00 + 2500 wraps to 2244. A
    // reading of 100 after the wrap has counted only 356 ms. A clock behind the start does not
    // wait at all.
    const WaitCase cases[] = {
        {"fresh start", 1000, 1000, 3500},
        {"loading took a while", 2000, 1000, 3500},
        {"loading took longer than the minimum", 9000, 1000, 9000},
        {"the count wraps during the wait", 0xFFFFFF00u, static_cast<int>(0xFFFFFF00u), 0xFFFFFF00u + 2500u},
        {"the count wrapped during loading", 100, static_cast<int>(0xFFFFFF00u), 0xFFFFFF00u + 2500u},
        {"a clock that went backwards does not stall", 500, 600, 500},
    };
    for (const WaitCase& c : cases) {
        // This sets the headless clock reading, and the wait moves it on.
        SetHeadlessClock(c.clock);
        WaitLoadingMinimum(c.loadStart);
        EXPECT_EQ(static_cast<uint32_t>(Millis()), c.clockAfter) << c.name;
    }
}

TEST_F(StartupTest, WeekNumberNamesTheFolderAndTheTitle) {
    // Names use the last three digits, zero-padded, so 7 gives "007/" and 1234 gives "234/".
    const std::pair<int, const char*> cases[] = {{266, "266/"}, {7, "007/"}, {42, "042/"}, {1234, "234/"}};
    for (const auto& [week, folder] : cases) {
        GameInfo.WeekNumber = week;
        EXPECT_EQ(GameFolderName(), folder) << week;
    }
    // The title uses the number without padding.
    GameInfo.WeekNumber = 7;
    BuildWindowTitle();
    EXPECT_EQ(GameInfo.WindowTitle, "#7 : Ultra Merry Nimble Shrew");
}

TEST_F(StartupTest, AMissingDataTreeStillStartsWithoutALog) {
    TempTree bare("");
    // Removing the files folder leaves the data folder named in Startup missing.
    std::filesystem::remove_all(bare.Files());
    Startup.DataFolder = bare.Files();
    ChangeDirectory(bare.Root());
    StartProgram();
    // With no data tree to move into, no log is opened, yet the display still opens.
    EXPECT_EQ(CurrentDirectory(), bare.Root()) << "failed folder changes leave the folder as it was";
    EXPECT_EQ(Logging.DebugLog, 0);
    EXPECT_TRUE(DisplayIsOpen());
    EXPECT_FALSE(TempTree::Exists(bare.Root() + "Debug.txt")) << "nothing is written beside the program";
}

TEST_F(StartupTest, ALogThatCannotBeCreatedLeavesTheRunGoingWithoutOne) {
    // A folder named Debug.txt stops the log file from being created.
    std::filesystem::create_directory(tree.Files() + "Debug.txt");
    StartProgram();
    EXPECT_EQ(Logging.DebugLog, 0);
    EXPECT_EQ(CurrentDirectory(), tree.Game());
    EXPECT_TRUE(DisplayIsOpen());
}

TEST_F(StartupTest, AWholeRunEndsThroughTheClosingScreenWithStatusZero) {
    // Escape goes down with the first presented frame and stays down: the
    // title loop leaves at once, the closing screen waits out the held key.
    ScriptInput({{0, INPUT_KEY_DOWN, KEY_ESCAPE}});
    int status = -1;
    // The headless back end ends the run by throwing THeadlessExit with the exit status. If
    // RunProgram returned without it, status would stay −1.
    try {
        RunProgram();
    } catch (const THeadlessExit& exited) {
        status = exited.status;
    }
    EXPECT_EQ(status, 0);
    const std::vector<std::string> log = LogLines(tree.Files() + "Debug.txt");
    ASSERT_GE(log.size(), 5u);
    // These are the last five lines the closing screen writes to the log.
    EXPECT_EQ(std::vector<std::string>(log.end() - 5, log.end()),
              (std::vector<std::string>{"Closing Up", "", "Bye!", "", "Play again, soon!!"}));
    // Setup.ini is written on the way out, and the display is closed.
    EXPECT_TRUE(TempTree::Exists(tree.Files() + "Setup.ini"));
    EXPECT_FALSE(DisplayIsOpen());
}

}  // namespace
