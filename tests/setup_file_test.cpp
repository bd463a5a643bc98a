// The setup file: what each kind of line does to the settings and bindings,
// bad input (junk, NUL bytes, huge lines and numbers, no line end), the audio
// driver choice, the exact written layout, the round trip, and a write that
// fails leaving the old file whole.
#include "audio/settings.h"
#include "controls/bindings.h"
#include "frame/game_info.h"
#include "shell/setup_file.h"

#include "frame/debug_log.h"
#include "media/media.h"
#include "shell/startup.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// Fixture for the setup-file tests: each test starts on the headless media back end with program
// state at its defaults, a fresh SetupFileState, and the working folder at the temporary tree's
// "Files/".
class SetupFileTest : public testing::Test {
protected:
    void SetUp() override {
        UseHeadlessMedia();
        ResetMedia();
        ResetProgramState();
        // ReadSetupFile leaves its findings here (FileUnreadable, DriverChosen), and later writes
        // and driver choices read them, so each test starts from an empty state.
        SetupFile = SetupFileState{};
        // The reader opens "Setup.ini" by name in the working folder, so every test begins in
        // "Files/"; ASSERT ends the test at once if that folder cannot be entered.
        ASSERT_TRUE(ChangeDirectory(tree.Files()));
    }
    // Closes any debug log a test opened and resets the media layer, so neither carries into the
    // next test.
    void TearDown() override {
        CloseDebugLog();
        ResetMedia();
    }

    // Reads the bytes as "Setup.ini" from "Files/", as start-up does.
    void ReadText(const std::string& bytes) {
        // The bytes go to "Files/Setup.ini" by full path; ReadSetupFile then finds them only
        // because the working folder is "Files/".
        TempTree::WriteBytes(tree.Files() + "Setup.ini", bytes);
        ReadSetupFile();
    }

    // Writes from the game folder, as every caller after start-up does.
    bool WriteFromGameFolder() {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void and this helper returns the write's result.
        EXPECT_TRUE(ChangeDirectory(tree.Game()));
        const bool written = WriteSetupFile();
        EXPECT_EQ(CurrentDirectory(), tree.Game()) << "the writer must leave the working folder as it was";
        // Going back to "Files/" lets later ReadSetupFile calls find the file that was just
        // written there.
        EXPECT_TRUE(ChangeDirectory(tree.Files()));
        return written;
    }

    // The names in "Files/": what a write left behind.
    std::vector<std::string> FilesEntries() const { return TempTree::Entries(tree.Files()); }

    // Owns the temporary folders; Root(), Files() and Game() give their paths.
    TempTree tree;
};

// One setup-file text with the few slots it should change; each case's expected arrays are the
// defaults with these pairs laid over them.
struct ReadCase {
    const char* name;
    std::string text;
    std::vector<std::pair<int, int>> settings;  // slot, value expected; every other slot keeps its default
    std::vector<std::pair<int, int>> bindings;  // index, code expected; every other slot keeps its default
};

TEST_F(SetupFileTest, EachLineChangesOnlyWhatItNames) {
    // Ten MiB of 'x' follow "Width=1024" on the same line. The number stops at the first 'x', so
    // the width is 1024, and the reader must still reach the "Height=700" line after it.
    const std::string hugeLine = "Width=1024" + std::string(10 * 1024 * 1024, 'x') + "\r\nHeight=700\r\n";
    const std::vector<ReadCase> cases = {
        {"empty file", "", {}, {}},
        {"dx7 in lower case", "gfxengine = dx7", {{SETTING_RENDERER, 2}}, {}},
        {"dx9 with the blank", "GFX Engine = DX9\r\n", {{SETTING_RENDERER, 1}}, {}},
        {"OpenGL is the default anyway", "GFX Engine = OpenGL\r\n", {}, {}},
        {"a later renderer line cannot go back to OpenGL", "GFX Engine = DX9\nGFX Engine = OpenGL\n",
         {{SETTING_RENDERER, 1}}, {}},
        {"yes is not a way to say full screen", "Fullscreen = yes\r\n", {}, {}},
        {"on with a leading space", " fullscreen=on\n", {{SETTING_FULLSCREEN, 1}}, {}},
        {"false cannot undo true", "Fullscreen = True\r\nFullscreen = False\r\n", {{SETTING_FULLSCREEN, 1}}, {}},
        {"the later width counts", "Width=1024\r\nWidth=640\r\n", {{SETTING_SCREEN_WIDTH, 640}}, {}},
        {"absolute value", "Width=-1024\nHeight=-768", {{SETTING_SCREEN_WIDTH, 1024}, {SETTING_SCREEN_HEIGHT, 768}}, {}},
        {"hexadecimal and binary", "Width=$400\nHeight=%1100\nMaster=$ff",
         {{SETTING_SCREEN_WIDTH, 1024}, {SETTING_SCREEN_HEIGHT, 12}, {SETTING_MASTER_VOLUME, 255}}, {}},
        {"reading stops at the first other character", "Width=12abc\nHeight=+77px\nSound=7.9",
         {{SETTING_SCREEN_WIDTH, 12}, {SETTING_SCREEN_HEIGHT, 77}, {SETTING_SOUND_VOLUME, 7}}, {}},
        {"no digits read as 0", "Width=abc\nHeight=\nMusic=-", {{SETTING_SCREEN_WIDTH, 0}, {SETTING_SCREEN_HEIGHT, 0},
         {SETTING_MUSIC_VOLUME, 0}}, {}},
        {"a key without = reads the end marker as 0", "WIDTH\n", {{SETTING_SCREEN_WIDTH, 0}}, {}},
        {"the value ends at the next =", "Width=800=600\n", {{SETTING_SCREEN_WIDTH, 800}}, {}},
        {"volumes are not range-checked", "Master = 400\nSound = 0\nMusic = 99",
         {{SETTING_MASTER_VOLUME, 400}, {SETTING_SOUND_VOLUME, 0}, {SETTING_MUSIC_VOLUME, 99}}, {}},
        {"huge numbers stop at the largest int", "Width=99999999999999999999999\nHeight=-99999999999\nMaster=$FFFFFFFFFF",
         {{SETTING_SCREEN_WIDTH, INT_MAX}, {SETTING_SCREEN_HEIGHT, INT_MAX}, {SETTING_MASTER_VOLUME, INT_MAX}}, {}},
        {"any ESS line means a slow system", "ESS=0\n", {{SETTING_SLOW_SYSTEM, 1}}, {}},
        {"a rebound key", "Key=0,87\r\n", {}, {{0, 87}}},
        {"index 100 is not a binding", "Key=100,87\r\n", {}, {}},
        {"a negative index is its absolute value", "Key=-5,87\r\n", {}, {{5, 87}}},
        {"no code unbinds", "Key=3\n", {}, {{3, 0}}},
        {"blanks around the fields", "  key =  10 , 32  \n", {}, {{10, 32}}},
        {"every blank and control character trimmed", "\t\x01WIDTH\x1f=\t640\x7f\r\n", {{SETTING_SCREEN_WIDTH, 640}}, {}},
        {"sections and comments do nothing", "[Graphics]\n; Width=1\n;Fullscreen = True\n[Controls]\n", {}, {}},
        {"unknown keys do nothing", "Depth=32\nKeys=1,2\nWIDTHS=5\n=800\n", {}, {}},
        {"LF and CR LF read alike, CR anywhere dropped", "Wid\rth=1280\nHeight=720\r\r\n",
         {{SETTING_SCREEN_WIDTH, 1280}, {SETTING_SCREEN_HEIGHT, 720}}, {}},
        {"no line end on the last line", "Height=700\nMaster=70", {{SETTING_SCREEN_HEIGHT, 700},
         {SETTING_MASTER_VOLUME, 70}}, {}},
        {"a NUL byte ends a line", std::string("Width=1024\0Height=700\n", 22),
         {{SETTING_SCREEN_WIDTH, 1024}, {SETTING_SCREEN_HEIGHT, 700}}, {}},
        {"a 10 MB line", hugeLine, {{SETTING_SCREEN_WIDTH, 1024}, {SETTING_SCREEN_HEIGHT, 700}}, {}},
        {"binary junk", std::string("\xff\xfe\x00\x01=\x80\x90\n==\n,,,\n\x1b[2J\n", 20), {}, {}},
    };
    // Whole arrays are compared, so a line that touches any slot besides the ones listed fails its
    // case.
    for (const ReadCase& c : cases) {
        // Defaults come back before each case, so no case's lines carry over into the next one's
        // expectations.
        ResetProgramState();
        ASSERT_TRUE(ChangeDirectory(tree.Files()));
        // Copies of the defaults as the base of the expected arrays. Their sizes, 100 and 101,
        // must match Config.Settings and ControlBindings for EXPECT_EQ to compile. Slot 100
        // exists, yet "Key=100,87" must leave it alone.
        std::array<int, 100> settings = Config.Settings;
        std::array<int, 101> bindings = Controls.ControlBindings;
        // Pairs hold ints, so each index is cast before it is used to index the std::array.
        for (const auto& [slot, value] : c.settings) settings[static_cast<size_t>(slot)] = value;
        for (const auto& [index, code] : c.bindings) bindings[static_cast<size_t>(index)] = code;

        // The text is written to "Files/Setup.ini" and read back, as start-up does.
        ReadText(c.text);
        // Streaming the case name into the message shows which of the many cases failed.
        EXPECT_EQ(Config.Settings, settings) << c.name;
        EXPECT_EQ(Controls.ControlBindings, bindings) << c.name;
        // The reader must leave the working folder where it found it.
        EXPECT_EQ(CurrentDirectory(), tree.Files()) << c.name;
    }
}

// In the first read no Setup.ini exists yet. In the second a folder has that name. Both must leave
// every setting at its default. Only the settings are checked here; the write guard for a folder
// in the file's place is tested further down.
TEST_F(SetupFileTest, AMissingFileOrAFolderInItsPlaceKeepsTheDefaults) {
    const std::array<int, 100> settings = Config.Settings;
    ReadSetupFile();
    EXPECT_EQ(Config.Settings, settings);
    // A folder named like the file cannot be read as text.
    std::filesystem::create_directory(tree.Files() + "Setup.ini");
    ReadSetupFile();
    EXPECT_EQ(Config.Settings, settings);
}

// One log line per switching line, in the order of the file: the second GFX Engine line logs
// again, and ESS=1 logs the slow-system line. Each message starts with a tab and ends in CR LF.
TEST_F(SetupFileTest, ReadingLogsWhatItSwitchesOn) {
    OpenDebugLog();
    ReadText("Fullscreen = True\nGFX Engine = DX7\nESS=1\nGFX Engine = DX9\n");
    // The log is closed before its bytes are compared. It lands in "Files/" because that is the
    // working folder.
    CloseDebugLog();
    EXPECT_EQ(TempTree::ReadBytes(tree.Files() + "Debug.txt"),
              "\tReading Setup File\r\n\tSetting to Fullscreen\r\n\tDirectX 7 Mode\r\n"
              "\tAssuming Emergency Slow System values.\r\n\tDirectX 9 Mode\r\n");
}

// One driver-choice case: the names the media layer lists, the setup text, the index expected in
// SETTING_AUDIO_DRIVER_INDEX, and DriverChosen afterwards.
struct DriverCase {
    const char* name;
    std::vector<std::string> drivers;
    std::string text;
    int expected;
    int chosen;  // DriverChosen afterwards
};

TEST_F(SetupFileTest, TheAudioDriverIsTheFilesChoiceOrTheDefaultRule) {
    // With no file choice, a case-insensitive name prefix decides. An entry starting with Direct
    // wins over an earlier OpenAL; between Free and OpenAL the earlier one wins. DriverChosen ends
    // at 1 whenever the file has an AudioDriver line, even one naming no listed driver. Otherwise
    // it is 1 only when some prefix matched. Among duplicate names the file's choice takes the
    // last match: "Twin" gives index 2.
    const std::vector<DriverCase> cases = {
        {"last Direct wins", {"FreeMixer", "FreeMixer DirectSound", "DirectSound"}, "", 2, 1},
        {"Free before a later OpenAL", {"FreeMixer", "OpenAL"}, "", 0, 1},
        {"OpenAL before a later Free", {"Null", "OpenAL Soft", "FreeMixer"}, "", 1, 1},
        {"Direct beats an earlier OpenAL", {"OpenAL", "DirectSound", "Null"}, "", 1, 1},
        {"prefixes in any case", {"Null", "freemixer"}, "", 1, 1},
        {"nothing known keeps index 0", {"Null", "Pulse"}, "", 0, 0},
        {"no drivers at all", {}, "", 0, 0},
        {"the file's choice", {"FreeMixer", "DirectSound"}, "AudioDriver = FreeMixer\n", 0, 1},
        {"the last matching entry", {"Null", "Twin", "Twin"}, "AudioDriver=Twin\n", 2, 1},
        {"an unknown name keeps 0 and skips the rule", {"FreeMixer", "DirectSound"}, "AudioDriver = Gone\n", 0, 1},
        {"names compare case-sensitively", {"FreeMixer", "DirectSound"}, "AudioDriver = directsound\n", 0, 1},
    };
    for (const DriverCase& c : cases) {
        ResetProgramState();
        // ResetProgramState is paired with a fresh SetupFileState, so DriverChosen from the
        // previous case cannot carry over.
        SetupFile = SetupFileState{};
        ASSERT_TRUE(ChangeDirectory(tree.Files()));
        // The list is set before both the read and the choice, because the file's AudioDriver name
        // is matched against these entries.
        Config.AudioDriverList = c.drivers;
        ReadText(c.text);
        ChooseAudioDriver();
        EXPECT_EQ(Config.Settings[SETTING_AUDIO_DRIVER_INDEX], c.expected) << c.name;
        EXPECT_EQ(SetupFile.DriverChosen, c.chosen) << c.name;
    }
}

TEST_F(SetupFileTest, ChoosingSelectsAnExistingDriverAndLogsEitherWay) {
    // These are the back end's real driver names, so this first call opens one and logs only the
    // two plain lines.
    Config.AudioDriverList = AudioDriverNames();
    ASSERT_FALSE(Config.AudioDriverList.empty()) << "the media layer lists at least one driver";
    OpenDebugLog();
    ChooseAudioDriver();
    // No back end has this name. Index 0 points at it, so opening it fails and the driver chosen
    // above must stay in use.
    Config.AudioDriverList = {"No Such Driver"};
    Config.Settings[SETTING_AUDIO_DRIVER_INDEX] = 0;
    const std::string before = SelectedAudioDriver();
    ChooseAudioDriver();
    EXPECT_EQ(SelectedAudioDriver(), before) << "an absent driver leaves the one in use";
    // An index the list does not reach selects nothing.
    Config.Settings[SETTING_AUDIO_DRIVER_INDEX] = 57;
    ChooseAudioDriver();
    CloseDebugLog();
    // The log says which driver was asked for and which one plays instead.
    EXPECT_EQ(TempTree::ReadBytes(tree.Files() + "Debug.txt"),
              "Setting Audio Driver\r\nSet Audio Driver\r\n"
              "Setting Audio Driver\r\n\tAudio driver No Such Driver could not be opened : using " + before +
                  "\r\nSet Audio Driver\r\n"
              "Setting Audio Driver\r\n\tAudio driver (none) could not be opened : using " + before +
                  "\r\nSet Audio Driver\r\n");
}

// Lines end in CR LF, and a blank line closes each section. The AudioDriver line names the driver
// at index 1. Below it, every listed driver follows as a ';' line, in list order.
TEST_F(SetupFileTest, TheDefaultsAreWrittenInTheFixedLayout) {
    Config.AudioDriverList = {"FreeMixer", "DirectSound"};
    Config.Settings[SETTING_AUDIO_DRIVER_INDEX] = 1;
    ASSERT_TRUE(WriteFromGameFolder());
    EXPECT_EQ(TempTree::ReadBytes(tree.Files() + "Setup.ini"),
              "[Graphics]\r\nFullscreen = False\r\nGFX Engine = OpenGL\r\nWidth=800\r\nHeight=600\r\n\r\n"
              "[Audio]\r\nMaster = 50\r\nSound = 50\r\nMusic = 50\r\nAudioDriver = DirectSound\r\n"
              "; AudioDriver = FreeMixer\r\n; AudioDriver = DirectSound\r\n\r\n"
              "[Controls]\r\nKey=0,38\r\nKey=3,37\r\nKey=5,39\r\nKey=8,40\r\nKey=10,90\r\nKey=11,88\r\n"
              "Key=12,67\r\nKey=13,86\r\n");
    // Only the two names present before the write remain, so no temporary file is left in
    // "Files/".
    EXPECT_EQ(FilesEntries(), (std::vector<std::string>{"266", "Setup.ini"})) << "no new file is left behind";
}

// A fullscreen value of 2 and a renderer of 7 have no written form, so their lines are left out.
// ESS=1 carries its trailing comment. Index 3 is past the one-entry list, so the AudioDriver line
// has an empty name.
TEST_F(SetupFileTest, UnknownValuesLeaveTheirLinesOut) {
    Config.AudioDriverList = {"Null"};
    Config.Settings[SETTING_FULLSCREEN] = 2;
    Config.Settings[SETTING_RENDERER] = 7;
    Config.Settings[SETTING_SLOW_SYSTEM] = 1;
    Config.Settings[SETTING_AUDIO_DRIVER_INDEX] = 3;
    // With every binding zeroed, only the nonzero ones are written. Binding 99 appears with code
    // 300. Binding 100 is nonzero yet gets no Key line, so written keys stop at index 99.
    Controls.ControlBindings.fill(0);
    Controls.ControlBindings[99] = 300;
    Controls.ControlBindings[100] = 5;
    // SetupFileLines gives the lines without their CR LF; each empty string is a section's closing
    // blank line.
    EXPECT_EQ(SetupFileLines(),
              (std::vector<std::string>{"[Graphics]", "Width=800", "Height=600",
                                        "ESS=1 ; This is a slow system, and things must run a wee bit slower for "
                                        "it.  Awww..",
                                        "", "[Audio]", "Master = 50", "Sound = 50", "Music = 50", "AudioDriver = ",
                                        "; AudioDriver = Null", "", "[Controls]", "Key=99,300"}));
}

// Every setting here differs from its default. Renderer 2 is the value "dx7" reads as, and index 1
// is OpenAL.
TEST_F(SetupFileTest, EverySettingAndBindingSurvivesARoundTrip) {
    Config.AudioDriverList = {"FreeMixer", "OpenAL", "DirectSound"};
    Config.Settings[SETTING_FULLSCREEN] = 1;
    Config.Settings[SETTING_RENDERER] = 2;
    Config.Settings[SETTING_SCREEN_WIDTH] = 1366;
    Config.Settings[SETTING_SCREEN_HEIGHT] = 768;
    Config.Settings[SETTING_SLOW_SYSTEM] = 1;
    Config.Settings[SETTING_MASTER_VOLUME] = 7;
    Config.Settings[SETTING_SOUND_VOLUME] = 0;
    Config.Settings[SETTING_MUSIC_VOLUME] = 100;
    Config.Settings[SETTING_AUDIO_DRIVER_INDEX] = 1;
    // Codes 300 + 3k, e.g. k = 99 gives 597, are all nonzero and distinct, so each of the 100
    // bindings needs its own Key line to come back.
    for (size_t k = 0; k < 100; k++) Controls.ControlBindings[k] = static_cast<int>(300 + 3 * k);
    const std::array<int, 100> settings = Config.Settings;
    const std::array<int, 101> bindings = Controls.ControlBindings;
    // The file is written from the game folder, and the read below finds it in "Files/", where the
    // helper returns.
    ASSERT_TRUE(WriteFromGameFolder());

    ResetProgramState();
    SetupFile = SetupFileState{};
    Config.AudioDriverList = {"FreeMixer", "OpenAL", "DirectSound"};
    ReadSetupFile();
    // The choice runs too, and its result must keep index 1 rather than apply the default prefix
    // rule.
    ChooseAudioDriver();
    EXPECT_EQ(Config.Settings, settings);
    EXPECT_EQ(Controls.ControlBindings, bindings);

    // The renderer OpenGL and a window survive as well.
    Config.Settings[SETTING_RENDERER] = 0;
    Config.Settings[SETTING_FULLSCREEN] = 0;
    const std::array<int, 100> windowed = Config.Settings;
    ASSERT_TRUE(WriteFromGameFolder());
    ResetProgramState();
    Config.AudioDriverList = {"FreeMixer", "OpenAL", "DirectSound"};
    ReadSetupFile();
    EXPECT_EQ(Config.Settings, windowed);
}

TEST_F(SetupFileTest, AFailedWriteLeavesTheOldFileWholeAndTheFolderAsItWas) {
    const std::string old = "Width=1024\r\nHeight=768\r\n";
    TempTree::WriteBytes(tree.Files() + "Setup.ini", old);
    Config.AudioDriverList = {"Null"};

    // The new file cannot be created.
    SetHeadlessFileFaults({}, {"Setup.ini"});
    EXPECT_FALSE(WriteFromGameFolder());
    EXPECT_EQ(TempTree::ReadBytes(tree.Files() + "Setup.ini"), old);
    // Clearing the faults lets the next write reach the rename step.
    SetHeadlessFileFaults({}, {});

    // The new file cannot replace the old name: the half-way file goes again.
    std::filesystem::remove(tree.Files() + "Setup.ini");
    // A non-empty folder at the final name makes the replace fail after the new file was written.
    // The half-way file must be removed, and the folder and its contents must stay.
    std::filesystem::create_directories(tree.Files() + "Setup.ini/inside");
    EXPECT_FALSE(WriteFromGameFolder());
    EXPECT_EQ(FilesEntries(), (std::vector<std::string>{"266", "Setup.ini"}));
    EXPECT_TRUE(TempTree::Exists(tree.Files() + "Setup.ini/inside"));
}

TEST_F(SetupFileTest, NothingPlantedBesideTheFileRedirectsTheWrite) {
    // Links and folders at the names a fixed-name writer would use.
    const std::string victim = tree.Root() + "victim.txt";
    TempTree::WriteBytes(victim, "precious");
    TempTree::WriteBytes(tree.Files() + "Setup.ini", "Width=1024\r\n");
    // The link sits at "Setup.ini.new" and a folder at "Setup.ini.tmp". The write must still
    // succeed, leave the linked file unchanged, and leave both names as they were.
    std::filesystem::create_symlink(victim, tree.Files() + "Setup.ini.new");
    std::filesystem::create_directory(tree.Files() + "Setup.ini.tmp");
    Config.AudioDriverList = {"Null"};
    ASSERT_TRUE(WriteFromGameFolder());
    EXPECT_EQ(TempTree::ReadBytes(victim), "precious");
    // Width=800 is the reset default, which shows the new contents took Setup.ini's place.
    EXPECT_NE(TempTree::ReadBytes(tree.Files() + "Setup.ini").find("Width=800\r\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_symlink(tree.Files() + "Setup.ini.new"));
    EXPECT_EQ(FilesEntries(), (std::vector<std::string>{"266", "Setup.ini", "Setup.ini.new", "Setup.ini.tmp"}));
}

TEST_F(SetupFileTest, AFileThatCouldNotBeReadIsNeverWrittenOver) {
    const std::string old = "[Graphics]\r\nWidth=1024\r\nKey=0,87\r\n";
    struct Case {
        const char* what;
        // Captureless lambdas convert to this plain function pointer. Each one makes the freshly
        // written file unreadable in its own way.
        void (*makeUnreadable)(const std::string& path);
    };
    const Case cases[] = {
        // The super-user reads any file, so the permission is the headless back end's.
        {"no read permission", [](const std::string&) { SetHeadlessFileFaults({"Setup.ini"}, {}); }},
        {"a folder in its place",
         [](const std::string& path) {
             std::filesystem::remove(path);
             std::filesystem::create_directories(path + "/inside");
         }},
    };
    for (const Case& c : cases) {
        ResetMedia();
        ResetProgramState();
        SetupFile = SetupFileState{};
        // remove_all, because the previous case may have left a folder at this name.
        std::filesystem::remove_all(tree.Files() + "Setup.ini");
        // The old log is removed so the comparison below sees only this case's lines.
        std::filesystem::remove(tree.Files() + "Debug.txt");
        TempTree::WriteBytes(tree.Files() + "Setup.ini", old);
        c.makeUnreadable(tree.Files() + "Setup.ini");
        OpenDebugLog();
        ReadSetupFile();
        // 800 is the default, not the 1024 in the old file, so nothing was read.
        EXPECT_EQ(Config.Settings[SETTING_SCREEN_WIDTH], 800) << c.what;

        // Tab, the settings menu and the closing screen all write; none may.
        Config.AudioDriverList = {"Null"};
        EXPECT_FALSE(WriteFromGameFolder()) << c.what;
        // Both writes are refused, yet the expected log holds the message once, so a refused write
        // does not log it again.
        EXPECT_FALSE(WriteFromGameFolder()) << c.what;
        CloseDebugLog();
        EXPECT_EQ(TempTree::ReadBytes(tree.Files() + "Debug.txt"),
                  "\tCould not read Setup.ini : it is kept and settings are not saved\r\n")
            << c.what;
        // Faults are cleared so the old file can be read back. Only the permission case still has
        // a regular file to compare; the other has a folder there.
        SetHeadlessFileFaults({}, {});
        if (std::filesystem::is_regular_file(tree.Files() + "Setup.ini")) {
            EXPECT_EQ(TempTree::ReadBytes(tree.Files() + "Setup.ini"), old) << c.what;
        }
        EXPECT_EQ(FilesEntries(), (std::vector<std::string>{"266", "Debug.txt", "Setup.ini"})) << c.what;

        // Once the file is gone there is nothing left to lose.
        std::filesystem::remove_all(tree.Files() + "Setup.ini");
        // With the unreadable file gone, the same state is allowed to write.
        EXPECT_TRUE(WriteFromGameFolder()) << c.what;
    }

    // A later start that reads the file lifts the guard.
    TempTree::WriteBytes(tree.Files() + "Setup.ini", old);
    // A successful read clears FileUnreadable, and writing is allowed again.
    ReadSetupFile();
    EXPECT_FALSE(SetupFile.FileUnreadable);
    EXPECT_TRUE(WriteFromGameFolder());
}

TEST_F(SetupFileTest, OutsideTheGameFolderNothingIsWrittenAnywhere) {
    // The data tree lacks its game folder: start-up stays in "Files/", and
    // going up from there would write beside the program.
    Config.AudioDriverList = {"Null"};
    // Called from "Files/", the working folder SetUp left, not from a game folder. The writer
    // refuses, stays where it is, and creates Setup.ini neither in "Files/" nor in Root.
    EXPECT_FALSE(WriteSetupFile());
    EXPECT_EQ(CurrentDirectory(), tree.Files());
    EXPECT_FALSE(TempTree::Exists(tree.Root() + "Setup.ini"));
    EXPECT_FALSE(TempTree::Exists(tree.Files() + "Setup.ini"));
}

TEST_F(SetupFileTest, AnotherWeekWritesFromItsOwnFolder) {
    // WeekNumber 7 goes with the "007" folder made below. From there the write succeeds, and
    // Setup.ini appears in "Files/", the folder above it.
    GameInfo.WeekNumber = 7;
    std::filesystem::create_directory(tree.Files() + "007");
    Config.AudioDriverList = {"Null"};
    ASSERT_TRUE(ChangeDirectory(tree.Files() + "007/"));
    EXPECT_TRUE(WriteSetupFile());
    EXPECT_EQ(CurrentDirectory(), tree.Files() + "007/");
    EXPECT_TRUE(TempTree::Exists(tree.Files() + "Setup.ini"));
}

}  // namespace
