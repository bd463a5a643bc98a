// Common assets and the debug log on the headless back end: font files and
// sizes by display width, which sound effects load, missing assets giving
// empty handles while screens still run, the splash and jingle once per run,
// and a log that is on disk line by line or absent without harm.
#include "audio/settings.h"
#include "audio/sound_effects.h"
#include "display_test_support.h"
#include "frame/display_modes.h"
#include "frame/frame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Each test starts from reset display modules and a quick machine, with a fresh DisplayTree whose
// files root holds an empty Common folder. Tests that need Common to be missing remove it
// themselves. TearDown destroys the tree first and then resets the media layer.
class AssetsLogTest : public testing::Test {
protected:
    void SetUp() override {
        ResetDisplayModules();
        UseQuickMachine();
        tree = std::make_unique<DisplayTree>();
        std::filesystem::create_directories(tree->tree.Files() + "Common");
    }
    void TearDown() override {
        tree.reset();
        ResetMedia();
    }

    // The trailing slash lets callers append a bare file name, as in Common() + "icons.png".
    std::string Common() const { return tree->tree.Files() + "Common/"; }

    // Every font file name, all backed by one real TrueType file.
    void InstallFonts() const {
        // std::filesystem::copy_file with default options fails when the target already exists, so
        // InstallFonts can run only once per fresh tree.
        for (const char* name : {ASSETS_FONT_A_SMALL, ASSETS_FONT_A_LARGE, ASSETS_FONT_B, ASSETS_FONT_C})
            std::filesystem::copy_file(SUPPORT_TEST_FONT, Common() + name);
    }

    // The media layer must be showing a display for images and fonts to load.
    // The program believes in a display of width x height; the real one is
    // small unless asked for, which keeps drawn frames quick.
    void OpenTestDisplay(int width, int height, bool realSize = false) {
        Display.DisplayWidth = width;
        Display.DisplayHeight = height;
        ASSERT_TRUE(realSize ? OpenDisplay(width, height, 0, 60) : OpenDisplay(160, 120, 0, 60));
    }

    std::unique_ptr<DisplayTree> tree;
};

// The table is indexed by slot number, so entry 0 is only a placeholder and the checks start at
// slot 1.
struct FontRow {
    int width;
    std::string familyA;
    int sizes[14];  // Fonts[1..13]
};

TEST(AssetsFontTable, FontsFollowTheDisplayWidth) {
    // The rows sit on both sides of each threshold. Sizes change between 900 and 899 and again
    // between 600 and 599. Family A's file changes between 801 and 800. Slots 10-13 keep 112, 96,
    // 32 and 20 at every width.
    const FontRow rows[] = {
        {1024, "November.ttf", {0, 24, 16, 16, 20, 96, 72, 32, 32, 14, 112, 96, 32, 20}},
        {900, "November.ttf", {0, 24, 16, 16, 20, 96, 72, 32, 32, 14, 112, 96, 32, 20}},
        {899, "November.ttf", {0, 28, 22, 22, 24, 115, 86, 38, 38, 16, 112, 96, 32, 20}},
        {801, "November.ttf", {0, 28, 22, 22, 24, 115, 86, 38, 38, 16, 112, 96, 32, 20}},
        {800, "SVBasicManual.ttf", {0, 28, 22, 22, 24, 115, 86, 38, 38, 16, 112, 96, 32, 20}},
        {640, "SVBasicManual.ttf", {0, 28, 22, 22, 24, 115, 86, 38, 38, 16, 112, 96, 32, 20}},
        {600, "SVBasicManual.ttf", {0, 28, 22, 22, 24, 115, 86, 38, 38, 16, 112, 96, 32, 20}},
        {599, "SVBasicManual.ttf", {0, 36, 32, 32, 30, 144, 108, 48, 48, 21, 112, 96, 32, 20}},
        {512, "SVBasicManual.ttf", {0, 36, 32, 32, 30, 144, 108, 48, 48, 21, 112, 96, 32, 20}},
    };
    // Family by slot: A for slots 1-4, 8 and 9; B for slots 5-7; C for slots 10-13.
    const char* const families[14] = {"", "A", "A", "A", "A", "B", "B", "B", "A", "A", "C", "C", "C", "C"};
    for (const FontRow& row : rows) {
        for (int slot = 1; slot <= 13; ++slot) {
            FontSpec choice = FontSlotSpec(slot, row.width);
            std::string family = families[slot];
            // Only family A's file depends on the width; B and C always use the same file.
            std::string file = family == "A" ? row.familyA : family == "B" ? "Blue Highway.ttf" : "Acknowledge TT BRK.ttf";
            EXPECT_EQ(choice.file, file) << "width " << row.width << " slot " << slot;
            EXPECT_EQ(choice.size, row.sizes[slot]) << "width " << row.width << " slot " << slot;
        }
    }
    // Slots outside 1..13, on either side, give an empty file name.
    EXPECT_EQ(FontSlotSpec(0, 800).file, "");
    EXPECT_EQ(FontSlotSpec(14, 800).file, "");
}

TEST(AssetsFontTable, SizedFontsUseFactorAForAllFamilies) {
    // One size ladder per width, and the same ladder for every family. For example, the 320 row is
    // the 1280 row times 1.5: 24 becomes 36 and 96 becomes 144.
    const std::pair<int, std::vector<int>> rows[] = {
        {1280, {8, 12, 18, 24, 32, 40, 52, 64, 96}},
        {800, {9, 14, 21, 28, 38, 48, 62, 76, 115}},
        {320, {12, 18, 27, 36, 48, 60, 78, 96, 144}},
    };
    for (const auto& [width, sizes] : rows) {
        for (int family = 1; family <= 3; ++family) {
            for (int size = 0; size <= 8; ++size) {
                FontSpec choice = SizedFontSpec(family, size, width);
                EXPECT_EQ(choice.size, sizes[static_cast<size_t>(size)]) << width << " " << family << " " << size;
                // A sized font of family 1 shares slot 1's file, family 2 shares slot 5's, and
                // family 3 shares slot 10's.
                EXPECT_EQ(choice.file, FontSlotSpec(family == 1 ? 1 : family == 2 ? 5 : 10, width).file);
            }
        }
    }
    // Family 0 and size index 9 are both out of range and give no file.
    EXPECT_EQ(SizedFontSpec(0, 0, 800).file, "");
    EXPECT_EQ(SizedFontSpec(1, 9, 800).file, "");
}

TEST_F(AssetsLogTest, FontsAreLoadedAtTheirSizes) {
    InstallFonts();
    OpenTestDisplay(640, 480);
    LoadCommonAssets();
    for (int slot = 1; slot <= 13; ++slot) ASSERT_NE(Assets.Fonts[static_cast<size_t>(slot)], 0) << slot;
    // SizedFonts is laid out in blocks of ten, starting at 0, 10 and 20, one per family. The
    // loaded entries run to 8, 18 and 28, and the tenth entry of each block stays empty.
    for (int index : {0, 8, 10, 18, 20, 28}) ASSERT_NE(Assets.SizedFonts[static_cast<size_t>(index)], 0) << index;
    for (int index : {9, 19, 29}) EXPECT_EQ(Assets.SizedFonts[static_cast<size_t>(index)], 0) << index;

    // The line height tells the size each slot was loaded at.
    auto heightAt = [](int size) {
        // A fresh load of the same file at a known size gives the reference line height that each
        // slot is compared with.
        int font = LoadFont(SUPPORT_TEST_FONT, size, 4);
        SetDrawFont(font);
        return TextHeightOf();
    };
    auto heightOf = [](int font) {
        SetDrawFont(font);
        return TextHeightOf();
    };
    // At 640 wide, the table gives slot 1 size 28 and slot 3 size 22. Slot 10 is 112 at every
    // width. Index 25 is the sixth size of the third block, which is 48 here.
    EXPECT_EQ(heightOf(Assets.Fonts[1]), heightAt(28));
    EXPECT_EQ(heightOf(Assets.Fonts[3]), heightAt(22));
    EXPECT_EQ(heightOf(Assets.Fonts[10]), heightAt(112));
    EXPECT_EQ(heightOf(Assets.SizedFonts[25]), heightAt(48));
}

TEST_F(AssetsLogTest, OnlyTheSoundEffectsPresentAreLoaded) {
    // Effects are read from the game folder by three-digit file name; 005.wav fills slot 5.
    for (const char* name : {"001.wav", "002.wav", "005.wav", "200.wav"}) WriteTestWav(tree->tree.Game() + name);
    // Not a sound at all: the slot is tried and stays empty.
    TempTree::WriteBytes(tree->tree.Game() + "007.wav", "nonsense");
    OpenTestDisplay(800, 600);
    LoadCommonAssets();

    for (int slot : {1, 2, 5, 200}) EXPECT_NE(SoundEffects.SfxSounds[static_cast<size_t>(slot)], 0) << slot;
    // Slots 3, 4, 6 and 199 have no file. Slot 7 has a file that does not decode, so it also stays
    // 0.
    for (int slot : {0, 3, 4, 6, 7, 199}) EXPECT_EQ(SoundEffects.SfxSounds[static_cast<size_t>(slot)], 0) << slot;

    std::vector<std::string> sfxLines;
    // A "\tSFX(n)" line is logged for every file tried, the undecodable 007 included, in ascending
    // slot order.
    for (const std::string& line : tree->LogLines())
        if (line.rfind("\tSFX(", 0) == 0) sfxLines.push_back(line);
    const std::vector<std::string> expected = {"\tSFX(1)", "\tSFX(2)", "\tSFX(5)", "\tSFX(7)", "\tSFX(200)"};
    EXPECT_EQ(sfxLines, expected);
}

TEST_F(AssetsLogTest, LogLinesOfTheFirstLoadInOrder) {
    WriteTestWav(tree->tree.Game() + "003.wav");
    OpenTestDisplay(800, 600);
    LoadCommonAssets();
    // The full log of a first load: common objects from the default folder, then sounds from the
    // game folder, with blank separator lines exactly as listed.
    const std::vector<std::string> expected = {
        "", "Loading : Common Objects", "", "Switching to Default Folder", "",
        "\tDefault Fonts", "\tDefault Icons", "\tLogos", "\tBadgeGet",
        "", "Switching to Game Folder", "", "Loading Sound effects", "\tSFX(3)", "Sounds loaded", "",
    };
    EXPECT_EQ(tree->LogLines(), expected);
}

TEST_F(AssetsLogTest, MissingAssetsGiveEmptyHandlesAndScreensStillRun) {
    std::filesystem::remove_all(Common());
    OpenTestDisplay(800, 600);
    LoadCommonAssets();

    // Even with Common missing, loading ends in the game folder.
    EXPECT_EQ(CurrentDirectory(), tree->tree.Game());
    for (int font : Assets.Fonts) EXPECT_EQ(font, 0);
    for (int font : Assets.SizedFonts) EXPECT_EQ(font, 0);
    for (int sound : SoundEffects.SfxSounds) EXPECT_EQ(sound, 0);
    EXPECT_EQ(Assets.IconsSmooth, 0);
    EXPECT_EQ(Assets.IconsCrisp, 0);
    EXPECT_EQ(Assets.FrameworkLogo, 0);
    EXPECT_EQ(Assets.SiteLogo, 0);
    EXPECT_EQ(Assets.BadgeSound, 0);
    EXPECT_EQ(Assets.BadgesImage, 0);
    // The jingle channel stays 0 because there is no open.ogg to play.
    EXPECT_EQ(SoundEffects.SfxChannels[SFX_JINGLE_CHANNEL], 0);

    // Game assets and the engine test on top of nothing.
    LoadGameAssets();
    EXPECT_EQ(GameAssets.GameLogo, 0);
    EXPECT_EQ(GameAssets.GameSprites, 0);
    EXPECT_EQ(GameAssets.GameTune, 0);
    EXPECT_EQ(CurrentDirectory(), tree->tree.Game());

    // A screen's frames with every asset missing: text, sprites, the overlay
    // and a notification all go through empty handles.
    Frame.OverlayShown = 1;
    Notify("nothing loaded", 1);
    for (int i = 0; i < 5; ++i) {
        BeginFrame(1);
        DrawBackground();
        SelectFont(2, 4);
        PrintText(640, 480, "Ultra Merry", 1, 1);
        DrawSprite(GameAssets.GameSprites, 10, 10, 3, SPRITES_MAIN);
        DrawGlowSprite(Assets.IconsCrisp, 20, 20, 7, Assets.IconsSmooth, 1.1f, 0.8f);
        EndFrame(1);
    }
    EXPECT_TRUE(DisplayIsOpen());
}

TEST_F(AssetsLogTest, GameFolderIsFoundAgainWhenCommonIsMissing) {
    std::filesystem::remove_all(Common());
    OpenTestDisplay(800, 600);
    LoadCommonAssets();
    EXPECT_EQ(CurrentDirectory(), tree->tree.Game());
    // Files the game folder holds are still the ones loaded.
    WriteTestWav(tree->tree.Game() + "004.wav");
    LoadCommonAssets();
    EXPECT_NE(SoundEffects.SfxSounds[4], 0);
}

TEST_F(AssetsLogTest, SplashAndJingleOnlyOnTheFirstDisplay) {
    // The decoder goes by content, so a WAV stands in for the jingle.
    WriteTestWav(Common() + "open.ogg");
    // The jingle volume is the sound volume times the master volume: 40% x 50% gives the 0.2
    // checked below.
    Config.Settings[SETTING_SOUND_VOLUME] = 40;
    Config.Settings[SETTING_MASTER_VOLUME] = 50;
    OpenTestDisplay(800, 600);
    ClearAudioRecords();
    int flips = FlipCount();
    LoadCommonAssets();

    ASSERT_NE(Assets.BadgeSound, 0);
    // Exactly one flip during the load: the splash frame.
    EXPECT_EQ(FlipCount(), flips + 1);
    EXPECT_EQ(Display.DisplayOpened, 1);
    int channel = SoundEffects.SfxChannels[SFX_JINGLE_CHANNEL];
    ASSERT_NE(channel, 0);
    bool cued = false, started = false;
    float volume = -1;
    // On the jingle's channel, the cue must carry BadgeSound (the open.ogg just loaded), and the
    // unpause must come after that cue. The last SetVolume recorded is the one checked.
    for (const TAudioRecord& record : AudioRecords()) {
        if (record.channel != channel) continue;
        if (record.call == "Cue") cued = record.sound == Assets.BadgeSound;
        if (record.call == "SetVolume") volume = record.value;
        if (record.call == "SetPaused" && record.value == 0) started = cued;
    }
    EXPECT_TRUE(cued);
    EXPECT_TRUE(started);
    EXPECT_FLOAT_EQ(volume, 0.2f);

    // The display reopened: everything loads again, but no splash and no jingle.
    ClearAudioRecords();
    flips = FlipCount();
    // A second OpenDisplay raises DisplayOpened past 1. Loading then repeats everything except the
    // splash flip and the jingle cue, and does not log the in-game mode change line.
    ASSERT_TRUE(OpenDisplay(160, 120, 0, 60));
    LoadCommonAssets();
    EXPECT_EQ(FlipCount(), flips);
    EXPECT_NE(Assets.BadgeSound, 0);
    for (const TAudioRecord& record : AudioRecords()) EXPECT_NE(record.call, "Cue");
    EXPECT_FALSE(tree->LogHas("\tChanged Graphics Mode ingame."));
}

TEST_F(AssetsLogTest, JingleIsSilentWithoutItsSound) {
    OpenTestDisplay(800, 600);
    int flips = FlipCount();
    LoadCommonAssets();
    // The splash still shows and the run counts as started.
    EXPECT_EQ(FlipCount(), flips + 1);
    EXPECT_EQ(Display.DisplayOpened, 1);
    EXPECT_EQ(SoundEffects.SfxChannels[SFX_JINGLE_CHANNEL], 0);
}

// RGBA pixels, four bytes each. Every colour byte is grey and every alpha byte is 255. The sizes
// are multiplied as size_t.
TPixmap SolidPixmap(int width, int height, uint8_t grey) {
    TPixmap pixmap;
    pixmap.width = width;
    pixmap.height = height;
    pixmap.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, grey);
    for (size_t i = 3; i < pixmap.pixels.size(); i += 4) pixmap.pixels[i] = 255;
    return pixmap;
}

TEST_F(AssetsLogTest, ImagesLoadAsCentreHandledCells) {
    // Cells follow the image size: 128 x 128 icons in 16 x 16 cells give 8 x 8 = 64 frames, and
    // 256 x 256 badges in 64 x 64 cells give 16. No site logo file is written, so SiteLogo stays
    // 0.
    ASSERT_TRUE(SavePng(SolidPixmap(128, 128, 200), Common() + "icons.png", 6));
    ASSERT_TRUE(SavePng(SolidPixmap(128, 64, 200), Common() + "logo.png", 6));
    ASSERT_TRUE(SavePng(SolidPixmap(256, 256, 200), tree->tree.Game() + "badges.png", 6));
    // The real size is needed here because pixels are grabbed back from the 800 x 600 surface.
    OpenTestDisplay(800, 600, true);
    LoadCommonAssets();
    ASSERT_NE(Assets.IconsSmooth, 0);
    ASSERT_NE(Assets.IconsCrisp, 0);
    EXPECT_NE(Assets.IconsSmooth, Assets.IconsCrisp);
    EXPECT_EQ(ImageWidth(Assets.IconsCrisp), 16);
    EXPECT_EQ(ImageFrames(Assets.IconsCrisp), 64);
    EXPECT_EQ(ImageFrames(Assets.IconsSmooth), 64);
    EXPECT_EQ(ImageWidth(Assets.BadgesImage), 64);
    EXPECT_EQ(ImageFrames(Assets.BadgesImage), 16);
    EXPECT_EQ(Assets.SiteLogo, 0);

    // Drawn at (400, 300), the 128 x 64 logo covers 336-463 by 268-331.
    SetVirtualArea(800, 600);
    SetClsColor(0, 0, 0);
    Cls();
    ResetDrawState();
    DrawImageAt(Assets.FrameworkLogo, 400, 300, 0);
    // Reads the red byte of one grabbed pixel, or -1 when the grab returns no pixel.
    auto grey = [](int x, int y) {
        TPixmap p = GrabPixmap(x, y, 1, 1);
        return p.width == 1 ? static_cast<int>(p.pixels[0]) : -1;
    };
    // A centre handle puts the corners at 400 - 64 = 336 and 300 - 32 = 268. So (340, 272) and
    // (460, 328) lie just inside the logo, while x 470 and y 340 lie just past its edges.
    EXPECT_EQ(grey(340, 272), 200);
    EXPECT_EQ(grey(460, 328), 200);
    EXPECT_EQ(grey(470, 300), 0);
    EXPECT_EQ(grey(400, 340), 0);
}

TEST(DebugLogTest, EveryLineIsOnDiskAsSoonAsItIsLogged) {
    UseHeadlessMedia();
    ResetMedia();
    Logging = DebugLogState{};
    TempTree tree("");
    ChangeDirectory(tree.Files());
    // The earlier run's text must be gone after OpenDisplay, so opening truncates the file.
    TempTree::WriteBytes(tree.Files() + "Debug.txt", "an earlier run\r\n");
    OpenDebugLog();
    LogLine("Corvello's Weekcraft Engine");
    // Each LogLine reaches the file at once and ends with CR LF. An empty line becomes a bare CR
    // LF.
    EXPECT_EQ(TempTree::ReadBytes(tree.Files() + "Debug.txt"), "Corvello's Weekcraft Engine\r\n");
    LogLine("");
    LogLine("\tDefault Fonts");
    EXPECT_EQ(TempTree::ReadBytes(tree.Files() + "Debug.txt"), "Corvello's Weekcraft Engine\r\n\r\n\tDefault Fonts\r\n");
    CloseDebugLog();
    // Once the log is closed, further lines are dropped rather than appended.
    LogLine("after closing");
    EXPECT_EQ(TempTree::ReadBytes(tree.Files() + "Debug.txt"), "Corvello's Weekcraft Engine\r\n\r\n\tDefault Fonts\r\n");
    ResetMedia();
}

TEST(DebugLogTest, ProgramRunsOnWithoutALog) {
    UseHeadlessMedia();
    ResetMedia();
    Logging = DebugLogState{};
    TempTree tree("");
    ChangeDirectory(tree.Files());
    // A folder where the file should be: no user rights can make that writable.
    std::filesystem::create_directory(tree.Files() + "Debug.txt");
    OpenDebugLog();
    // When the file cannot be opened, the handle stays 0. LogLine and CloseDebugLog must then run
    // without effect.
    EXPECT_EQ(Logging.DebugLog, 0);
    LogLine("Loading");
    CloseDebugLog();
    // Kind 2 means the folder is still in place; nothing replaced it with a file.
    EXPECT_EQ(PathKind("Debug.txt"), 2);
    ResetMedia();
}

}  // namespace
