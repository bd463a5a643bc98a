// Display-mode management on the headless back end: which modes are offered,
// how the requested size resolves, the virtual area by aspect, the renderer
// and the crash marker, full screen falling back to a window, a mode that
// cannot be opened, and reopening a display.
#include "audio/settings.h"
#include "display_test_support.h"
#include "frame/display_modes.h"
#include "program_records.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each test rebuilds the display modules on a quick machine with a small display, in a fresh
// DisplayTree. TearDown drops the tree before resetting the media layer.
class DisplayModesTest : public testing::Test {
protected:
    void SetUp() override {
        ResetDisplayModules();
        UseQuickMachine();
        // Small displays: every apply draws the engine test's frames, and the
        // cost of a frame grows with the display.
        UseSmallDisplay();
        tree = std::make_unique<DisplayTree>();
    }
    void TearDown() override {
        tree.reset();
        ResetMedia();
    }

    // The mode arrays are 1-based: entries 1..ModeCount are the listed modes, and slot 0 is never
    // part of the list. That is why SETTING_MODE_INDEX 0 below means "no listed mode".
    std::vector<std::pair<int, int>> ModeList() const {
        std::vector<std::pair<int, int>> list;
        for (int i = 1; i <= Display.ModeCount; ++i)
            list.emplace_back(Display.ModeWidths[static_cast<size_t>(i)],
                              Display.ModeHeights[static_cast<size_t>(i)]);
        return list;
    }

    std::unique_ptr<DisplayTree> tree;
};

struct ModeListCase {
    const char* what;
    std::vector<TGraphicsMode> modes;
    std::vector<std::pair<int, int>> listed;
};

TEST_F(DisplayModesTest, ModeListKeepsEachWantedShapeOnceInTheMediaLayersOrder) {
    // Only 4:3, 16:9 and 16:10 shapes survive, along with 1366x768. Each shape is listed once, at
    // its first appearance, whatever its depth or refresh rate.
    const ModeListCase cases[] = {
        {"depths and refresh rates collapse",
         {{1024, 768, 16, 60}, {1024, 768, 32, 60}, {1024, 768, 32, 75}},
         {{1024, 768}}},
        {"5:4 and 1360x768 are not wanted, 1366x768 is",
         {{1280, 1024, 32, 60}, {1360, 768, 32, 60}, {1366, 768, 32, 60}},
         {{1366, 768}}},
        {"4:3, 16:9 and 16:10 in the given order",
         {{1920, 1080, 32, 60}, {640, 480, 32, 60}, {1280, 800, 32, 60}, {640, 480, 16, 60}},
         {{1920, 1080}, {640, 480}, {1280, 800}}},
        {"modes without a size are no modes",
         {{0, 0, 32, 60}, {800, 0, 32, 60}, {-800, -600, 32, 60}, {800, 600, 32, 60}},
         {{800, 600}}},
        {"no modes at all", {}, {}},
    };
    for (const ModeListCase& c : cases) {
        // Each case replaces the headless modes and rebuilds the list from them, so no case sees
        // another's modes.
        SetHeadlessDisplayModes(c.modes);
        BuildModeList();
        EXPECT_EQ(ModeList(), c.listed) << c.what;
    }
}

TEST_F(DisplayModesTest, ModeListResolvesTheRequestedSize) {
    SetHeadlessDisplayModes({{640, 480, 32, 60}, {800, 600, 32, 60}, {1280, 720, 32, 60}});

    Config.Settings[SETTING_SCREEN_WIDTH] = 1280;
    Config.Settings[SETTING_SCREEN_HEIGHT] = 720;
    BuildModeList();
    // 1280x720 is the third listed mode, hence index 3 in the 1-based list.
    EXPECT_EQ(Config.Settings[SETTING_MODE_INDEX], 3);
    EXPECT_EQ(Display.DisplayWidth, 1280);
    EXPECT_EQ(Display.DisplayHeight, 720);

    // A size the list lacks: the size used before stays, and is written back.
    Config.Settings[SETTING_SCREEN_WIDTH] = 1024;
    Config.Settings[SETTING_SCREEN_HEIGHT] = 768;
    BuildModeList();
    EXPECT_EQ(Config.Settings[SETTING_MODE_INDEX], 3);
    EXPECT_EQ(Display.DisplayWidth, 1280);
    EXPECT_EQ(Config.Settings[SETTING_SCREEN_WIDTH], 1280);
    EXPECT_EQ(Config.Settings[SETTING_SCREEN_HEIGHT], 720);
}

// With program records cleared there is no earlier size to keep. The display falls back to 800x600
// even though that is not the requested size, and the mode index is left at 0.
TEST_F(DisplayModesTest, FirstStartWithAnUnlistedSizeKeepsTheDefaultSize) {
    ClearProgramRecords();
    SetHeadlessDisplayModes({{800, 600, 32, 60}, {1024, 768, 32, 60}});
    Config.Settings[SETTING_SCREEN_WIDTH] = 1000;
    Config.Settings[SETTING_SCREEN_HEIGHT] = 700;
    BuildModeList();
    EXPECT_EQ(Display.DisplayWidth, 800);
    EXPECT_EQ(Display.DisplayHeight, 600);
    EXPECT_EQ(Config.Settings[SETTING_SCREEN_WIDTH], 800);
    EXPECT_EQ(Config.Settings[SETTING_SCREEN_HEIGHT], 600);
    EXPECT_EQ(Config.Settings[SETTING_MODE_INDEX], 0);
}

struct AreaCase {
    // The size being tested and the virtual area and widescreen flag it should give. logLine is
    // the widescreen line expected in the log.
    int width, height;
    int virtualWidth, virtualHeight, widescreen;
    const char* logLine;  // nullptr: no widescreen line
};

TEST_F(DisplayModesTest, VirtualAreaFollowsTheAspectRatio) {
    // 4:3 and 5:4 give 1280x960, 16:9 (1366x768 included) gives 1600x900, and 16:10 gives
    // 1440x900.
    const AreaCase cases[] = {
        {800, 600, 1280, 960, 0, nullptr},
        {1280, 960, 1280, 960, 0, nullptr},
        {1280, 1024, 1280, 960, 0, nullptr},
        {1280, 720, 1600, 900, 1, "\tWidescreen mode!"},
        {1366, 768, 1600, 900, 1, "\tWidescreen mode!"},
        {1920, 1080, 1600, 900, 1, "\tWidescreen mode!"},
        {1280, 800, 1440, 900, 1, "\tWidescreen mode B (10:16)!"},
        {1680, 1050, 1440, 900, 1, "\tWidescreen mode B (10:16)!"},
    };
    for (const AreaCase& c : cases) {
        Display.DisplayWidth = c.width;
        Display.DisplayHeight = c.height;
        // The flag is primed with the opposite value (1 - 0 = 1, 1 - 1 = 0), so the check proves
        // ChooseVirtualArea wrote it.
        Config.Settings[SETTING_WIDESCREEN] = 1 - c.widescreen;
        // Only the lines this call appends are compared, so lines logged by earlier cases do not
        // count.
        size_t before = tree->LogLines().size();
        ChooseVirtualArea();
        std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(Display.VirtualWidth, c.virtualWidth) << what;
        EXPECT_EQ(Display.VirtualHeight, c.virtualHeight) << what;
        EXPECT_EQ(Config.Settings[SETTING_WIDESCREEN], c.widescreen) << what;
        std::vector<std::string> lines = tree->LogLines();
        // The lines appended by this call. A 4:3 or 5:4 size must add none.
        std::vector<std::string> added(lines.begin() + static_cast<long>(before), lines.end());
        std::vector<std::string> expected;
        if (c.logLine) expected.push_back(c.logLine);
        EXPECT_EQ(added, expected) << what;
    }
}

TEST_F(DisplayModesTest, OpenedDisplayDrawsInTheVirtualArea) {
    // 320x180 is 16:9, so the virtual area is 1600x900. A tolerance of 2 allows for rounding when
    // the 320-pixel window is scaled up.
    SetHeadlessDisplayModes({{320, 180, 32, 60}});
    Config.Settings[SETTING_SCREEN_WIDTH] = 320;
    Config.Settings[SETTING_SCREEN_HEIGHT] = 180;
    ApplyGraphicsSettings();
    ASSERT_TRUE(DisplayIsOpen());
    EXPECT_EQ(DisplayPixelWidth(), 320);
    // The pointer in the window's far corner is the virtual area's far corner.
    MoveVirtualPointer(1600, 900);
    EXPECT_NEAR(VirtualPointerX(), 1600, 2);
    EXPECT_NEAR(VirtualPointerY(), 900, 2);
}

// Whether the crash marker was there while the display's assets loaded.
int MarkerSeenDuringLoad = -1;
// Run at a flip by the headless back end. It records PathKind of the marker: -1 means the hook
// never ran, and the test expects 1 during the load and 0 afterwards.
void WatchMarker() { MarkerSeenDuringLoad = PathKind(DISPLAY_CRASH_MARKER); }

// The renderer setting, whether a crash marker exists before applying, the renderer expected
// after, and the log line and driver name it should give.
struct RendererCase {
    int renderer;
    bool markerBefore;
    int expectedRenderer;
    const char* logLine;
    std::string driver;
};

TEST_F(DisplayModesTest, CrashMarkerStepsOnlyOpenGLToDirectX9) {
    // Only OpenGL (0) with a marker present steps to DirectX 9 (1). Settings 1 and 2 stay as they
    // are, marker or not.
    const RendererCase cases[] = {
        {0, false, 0, "\tUsing OpenGL Driver", "TGLRenderDriver"},
        {0, true, 1, "\tUsing DirectX 9 Driver", "TD3D9RenderDriver"},
        {1, true, 1, "\tUsing DirectX 9 Driver", "TD3D9RenderDriver"},
        {2, false, 2, "\tUsing DirectX 7 Driver", "TD3D7RenderDriver"},
        {2, true, 2, "\tUsing DirectX 7 Driver", "TD3D7RenderDriver"},
    };
    SetHeadlessFlipWatch(WatchMarker);
    for (const RendererCase& c : cases) {
        std::string what = "renderer " + std::to_string(c.renderer) + (c.markerBefore ? " after a crash" : "");
        Config.Settings[SETTING_RENDERER] = c.renderer;
        // Writes an empty marker file into the game folder, as a crash during an earlier load
        // would have left it.
        if (c.markerBefore) TempTree::WriteBytes(tree->tree.Game() + DISPLAY_CRASH_MARKER, "");
        MarkerSeenDuringLoad = -1;
        size_t before = tree->LogLines().size();
        ApplyGraphicsSettings();
        EXPECT_EQ(Config.Settings[SETTING_RENDERER], c.expectedRenderer) << what;
        EXPECT_EQ(SelectedRenderer(), c.driver) << what;
        // The marker exists while the assets load and is deleted once the display is up.
        EXPECT_EQ(MarkerSeenDuringLoad, 1) << what;
        EXPECT_EQ(PathKind(DISPLAY_CRASH_MARKER), 0) << what;
        std::vector<std::string> lines = tree->LogLines();
        int logged = 0;
        // rfind with position 0 is a prefix test. Each apply must log exactly one "Using" line.
        for (size_t i = before; i < lines.size(); ++i) logged += lines[i].rfind("\tUsing ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(logged, 1) << what;
        EXPECT_TRUE(tree->LogHas(c.logLine)) << what;
    }
}

TEST_F(DisplayModesTest, UnknownRendererSelectsAndLogsNothing) {
    // 7 matches no renderer. The driver chosen before stays, no "Using" line is logged, and the
    // display still opens.
    Config.Settings[SETTING_RENDERER] = 7;
    std::string driverBefore = SelectedRenderer();
    ApplyGraphicsSettings();
    EXPECT_EQ(SelectedRenderer(), driverBefore);
    for (const std::string& line : tree->LogLines()) EXPECT_NE(line.rfind("\tUsing ", 0), 0u) << line;
    EXPECT_TRUE(DisplayIsOpen());
}

struct DepthCase {
    // The full-screen setting, the modes offered, and the resolution line and number of
    // notifications expected.
    const char* what;
    int fullscreen;
    std::vector<TGraphicsMode> modes;
    std::string resolutionLine;
    size_t notifications;
};

TEST_F(DisplayModesTest, FullScreenTakesTheDeepestDepthOrFallsBackToAWindow) {
    // Full screen picks 32, then 24, then 16 bits at the requested size. With only 8 bits there,
    // it opens a window (depth 0 in the log) and posts one notification, while the full-screen
    // setting keeps its value.
    const DepthCase cases[] = {
        {"window", 0, {{160, 120, 32, 60}}, "\tResolution : 160x120,0", 0},
        {"32 bits first", 1, {{160, 120, 16, 60}, {160, 120, 32, 60}, {160, 120, 24, 60}},
         "\tResolution : 160x120,32", 0},
        {"24 before 16", 1, {{160, 120, 16, 60}, {160, 120, 24, 60}}, "\tResolution : 160x120,24", 0},
        {"16 at last", 1, {{160, 120, 16, 60}}, "\tResolution : 160x120,16", 0},
        {"no usable depth", 1, {{160, 120, 8, 60}, {320, 240, 32, 60}}, "\tResolution : 160x120,0", 1},
    };
    for (const DepthCase& c : cases) {
        ResetDisplayModules();
        UseQuickMachine();
        UseSmallDisplay();
        // A tree local to the case gives each case a log of its own to search.
        DisplayTree local;
        SetHeadlessDisplayModes(c.modes);
        Config.Settings[SETTING_FULLSCREEN] = c.fullscreen;
        ApplyGraphicsSettings();
        EXPECT_TRUE(local.LogHas(c.resolutionLine)) << c.what;
        EXPECT_EQ(Config.Settings[SETTING_FULLSCREEN], c.fullscreen) << c.what;
        EXPECT_TRUE(DisplayIsOpen()) << c.what;
        ASSERT_EQ(Notices.Notifications.size(), c.notifications) << c.what;
        if (c.notifications) {
            EXPECT_EQ(Notices.Notifications.front().txt, "Can't set to fullscreen in this resolution.");
        }
    }
}

TEST_F(DisplayModesTest, ModeThatCannotBeOpenedFallsBackToTheDefaultWindow) {
    // Listed by the display but beyond what any renderer opens.
    SetHeadlessDisplayModes({{20000, 15000, 32, 60}, {800, 600, 32, 60}});
    Config.Settings[SETTING_FULLSCREEN] = 1;
    Config.Settings[SETTING_SCREEN_WIDTH] = 20000;
    Config.Settings[SETTING_SCREEN_HEIGHT] = 15000;
    ApplyGraphicsSettings();

    ASSERT_TRUE(DisplayIsOpen());
    EXPECT_EQ(DisplayPixelWidth(), 800);
    EXPECT_EQ(Display.DisplayWidth, 800);
    EXPECT_EQ(Display.DisplayHeight, 600);
    EXPECT_EQ(Config.Settings[SETTING_SCREEN_WIDTH], 800);
    EXPECT_EQ(Config.Settings[SETTING_SCREEN_HEIGHT], 600);
    EXPECT_EQ(Display.VirtualWidth, 1280);
    EXPECT_EQ(Display.VirtualHeight, 960);
    EXPECT_EQ(Notices.Notifications.size(), 1u);
    EXPECT_TRUE(tree->LogHas("\tCould not open 20000x15000,32"));
    EXPECT_TRUE(tree->LogHas("\tOpened 800x600,0"));
    // The crash marker is removed even though the first open failed.
    EXPECT_EQ(PathKind(DISPLAY_CRASH_MARKER), 0);

    // The program runs on in the window it got.
    for (int i = 0; i < 3; ++i) {
        BeginFrame(1);
        DrawBackground();
        EndFrame(1);
    }
}

TEST_F(DisplayModesTest, ReopeningClosesTheOldDisplayAndReloadsOnce) {
    SetHeadlessDisplayModes({{160, 120, 32, 60}, {320, 200, 32, 60}});
    ApplyGraphicsSettings();
    // The first apply opens the display once and does not log the in-game change line.
    EXPECT_EQ(Display.DisplayOpened, 1);
    EXPECT_FALSE(tree->LogHas("\tChanged Graphics Mode ingame."));
    int flipsAfterFirst = FlipCount();

    Config.Settings[SETTING_SCREEN_WIDTH] = 320;
    Config.Settings[SETTING_SCREEN_HEIGHT] = 200;
    size_t before = tree->LogLines().size();
    // The second apply is an in-game change to 320x200, a 16:10 size, so the virtual area becomes
    // 1440 wide and the mode index becomes 2.
    ApplyGraphicsSettings();

    EXPECT_EQ(DisplayPixelWidth(), 320);
    EXPECT_EQ(Display.VirtualWidth, 1440);
    EXPECT_EQ(Config.Settings[SETTING_MODE_INDEX], 2);
    std::vector<std::string> lines = tree->LogLines();
    // The first eight lines this apply logged: a blank line, the rule, the heading, then the
    // change, driver, resolution and widescreen lines, and a blank line.
    std::vector<std::string> head(lines.begin() + static_cast<long>(before),
                                  lines.begin() + static_cast<long>(before) + 8);
    const std::vector<std::string> expected = {
        "",
        "-=-=-=-=-=-=-=-=-=-=-=-=-=-",
        "Applying Graphical Settings",
        "\tChanged Graphics Mode ingame.",
        "\tUsing OpenGL Driver",
        "\tResolution : 320x200,0",
        "\tWidescreen mode B (10:16)!",
        "",
    };
    EXPECT_EQ(head, expected);
    EXPECT_EQ(lines.back(), "-=-=-=-=-=-=-=-=-=-=-=-=-=-");
    // No second splash: the only flips are the engine test's frames.
    int engineFrames = ENGINE_TEST_SLIDE_FRAMES + SUPPORT_QUICK_LEVELS * ENGINE_TEST_FRAMES_PER_LEVEL;
    EXPECT_EQ(FlipCount() - flipsAfterFirst, engineFrames);
}

}  // namespace
