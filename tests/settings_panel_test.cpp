// The settings panel on the headless back end: the slide frame by frame, the
// Resolution row's stepping and wrap, the option rows, the volume sliders'
// snapping, capturing and unbinding controls, the joystick switches, the
// clicks read while hidden, and Apply opening the display the panel chose.
#include "frame/settings_panel.h"

#include "display_test_support.h"
#include "frame_test_support.h"

#include "audio/sound_effects.h"
#include "controls/bindings.h"
#include "frame/display_modes.h"
#include "shell/setup_file.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

TInputEvent MouseDown(int button) { return {0, INPUT_MOUSE_DOWN, button, 0, 0, 0}; }
TInputEvent MouseUp(int button) { return {0, INPUT_MOUSE_UP, button, 0, 0, 0}; }

class SettingsPanelWorld : public FrameWorld {
protected:
    void SetUp() override {
        FrameWorld::SetUp();
        ResetProgramState();
        Panel = SettingsPanelState{};
    }
    void TearDown() override {
        Panel = SettingsPanelState{};
        FrameWorld::TearDown();
    }

    // The panel fully out, with the pointer at (x, y) as the last frame sampled it.
    static void OpenAt(int x, int y) {
        Panel.SettingsOpen = 1;
        Panel.SettingsPanelY = PANEL_SHOWN_Y;
        Frame.PointerX = x;
        Frame.PointerY = y;
    }
    static void Click(int button = 1) {
        PostInput(MouseDown(button));
        PostInput(MouseUp(button));
    }
    // The texts of this update that start with `start`.
    static std::vector<std::string> TextsStarting(const std::string& start) {
        std::vector<std::string> found;
        for (const DrawnText& t : FrameTestTexts())
            if (t.text.rfind(start, 0) == 0) found.push_back(t.text);
        return found;
    }
};

TEST_F(SettingsPanelWorld, SlidesTenFramesEachWayAndTabTurnsItInMidSlide) {
    std::vector<int> seen;
    Tap(KEY_TAB);
    for (int frame = 0; frame < 11; frame++) {
        EndFrame(0);
        seen.push_back(Panel.SettingsPanelY);
    }
    EXPECT_EQ(seen, (std::vector<int>{-268, -236, -204, -172, -140, -108, -76, -44, -12, 20, 20}));

    seen.clear();
    Tap(KEY_TAB);
    for (int frame = 0; frame < 3; frame++) {
        EndFrame(0);
        seen.push_back(Panel.SettingsPanelY);
    }
    // Tab again in mid-slide: it opens from where it is.
    Tap(KEY_TAB);
    for (int frame = 0; frame < 4; frame++) {
        EndFrame(0);
        seen.push_back(Panel.SettingsPanelY);
    }
    EXPECT_EQ(seen, (std::vector<int>{-12, -44, -76, -44, -12, 20, 20}));

    Tap(KEY_TAB);
    for (int frame = 0; frame < 12; frame++) EndFrame(0);
    EXPECT_EQ(Panel.SettingsPanelY, PANEL_HIDDEN_Y);
    EXPECT_EQ(Panel.SettingsOpen, 0);
    // Every Tab wrote the setup file.
    EXPECT_TRUE(TempTree::Exists(tree.Files() + "Setup.ini"));
}

TEST_F(SettingsPanelWorld, ASetupFileThatCannotBeWrittenStaysWholeAndIsLogged) {
    TempTree::WriteBytes(tree.Files() + "Setup.ini", "[Graphics]\r\nWidth=1024\r\n");
    // The new file cannot be created.
    SetHeadlessFileFaults({}, {"Setup.ini"});
    Tap(KEY_TAB);
    EndFrame(0);
    SetHeadlessFileFaults({}, {});
    EXPECT_EQ(Panel.SettingsOpen, 1) << "the panel opens all the same";
    EXPECT_EQ(TempTree::ReadBytes(tree.Files() + "Setup.ini"), "[Graphics]\r\nWidth=1024\r\n");
    const std::vector<std::string> log = LogLines();
    EXPECT_NE(std::find(log.begin(), log.end(), "\tSettings not saved : Setup.ini could not be written"), log.end());
}

TEST_F(SettingsPanelWorld, NothingIsDrawnWhileHiddenYetClicksAreReadEveryFrame) {
    Click(1);
    Click(2);
    UpdateSettingsPanel();
    EXPECT_TRUE(FrameTestTexts().empty());
    EXPECT_EQ(Panel.LeftClicks, 1);
    EXPECT_EQ(Panel.RightClicks, 1);
    EXPECT_EQ(MouseHitCount(1), 0) << "the presses do not pile up for a later screen";
    UpdateSettingsPanel();
    EXPECT_EQ(Panel.LeftClicks, 0);
}

TEST_F(SettingsPanelWorld, TheResolutionRowStepsThroughTheModesAndWrapsBothWays) {
    Display.ModeCount = 3;
    const int widths[] = {0, 640, 1280, 1920};
    const int heights[] = {0, 480, 720, 1200};
    for (int i = 1; i <= 3; i++) {
        Display.ModeWidths[static_cast<size_t>(i)] = widths[i];
        Display.ModeHeights[static_cast<size_t>(i)] = heights[i];
    }
    struct Case {
        const char* what;
        int from;
        int key;     // a key tapped, or 0
        int button;  // a mouse button clicked, or 0
        int to;
    };
    const Case cases[] = {
        {"Right", 1, KEY_RIGHT, 0, 2},
        {"Up", 2, KEY_UP, 0, 3},
        {"Right past the end", 3, KEY_RIGHT, 0, 1},
        {"a left click past the end", 3, 0, 1, 1},
        {"Left", 3, KEY_LEFT, 0, 2},
        {"Down before the start", 1, KEY_DOWN, 0, 3},
        {"a right click before the start", 1, 0, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pointer on the row's icon.
        OpenAt(60, 20 + 80);
        Config.Settings[SETTING_MODE_INDEX] = c.from;
        Config.Settings[SETTING_WIDESCREEN] = 1;
        if (c.key != 0) Tap(c.key);
        if (c.button != 0) Click(c.button);
        ClearHeadlessTexts();
        UpdateSettingsPanel();
        EXPECT_EQ(Config.Settings[SETTING_MODE_INDEX], c.to);
        EXPECT_EQ(Config.Settings[SETTING_SCREEN_WIDTH], widths[c.to]);
        EXPECT_EQ(Config.Settings[SETTING_SCREEN_HEIGHT], heights[c.to]);
        EXPECT_EQ(TextsStarting(std::to_string(widths[c.to]) + "x").size(), 1u);
        // A left click also steps the row's one-label toggle, which leaves only "not wide".
        EXPECT_EQ(Config.Settings[SETTING_WIDESCREEN], c.button == 1 ? 0 : 1);
    }

    // Away from the row the keys are left for the screen below.
    OpenAt(600, 600);
    Config.Settings[SETTING_MODE_INDEX] = 2;
    Tap(KEY_RIGHT);
    UpdateSettingsPanel();
    EXPECT_EQ(Config.Settings[SETTING_MODE_INDEX], 2);
    EXPECT_EQ(KeyHitCount(KEY_RIGHT), 1);

    // A display that offers no modes leaves the size alone.
    Display.ModeCount = 0;
    OpenAt(150, 120);
    Tap(KEY_RIGHT);
    UpdateSettingsPanel();
    EXPECT_EQ(Config.Settings[SETTING_MODE_INDEX], 2);
    EXPECT_EQ(Config.Settings[SETTING_SCREEN_WIDTH], 1920);
}

TEST_F(SettingsPanelWorld, TheQualityRemarkFollowsTheHeight) {
    const std::pair<int, const char*> cases[] = {
        {600, "Small (Bit blurry)"},   {899, "Small (Bit blurry)"},        {900, "Native (Crisp, Clear)"},
        {960, "Native (Crisp, Clear)"}, {961, "Bigger! (High-Definition!)"}, {1200, "Bigger! (High-Definition!)"},
    };
    for (const auto& [height, remark] : cases) {
        OpenAt(0, 0);
        Config.Settings[SETTING_SCREEN_HEIGHT] = height;
        ClearHeadlessTexts();
        UpdateSettingsPanel();
        EXPECT_EQ(TextsNamed(remark).size(), 1u) << height;
    }
}

TEST_F(SettingsPanelWorld, OptionRowsStepOnALeftClickAndWrap) {
    struct Case {
        const char* what;
        int slot;
        int y;  // the row's panel y
        int from;
        int to;
        const char* label;  // the first line shown before the click
    };
    const Case cases[] = {
        {"window to full screen", SETTING_FULLSCREEN, 30, 0, 1, "Windowed"},
        {"full screen to window", SETTING_FULLSCREEN, 30, 1, 0, "Fullscreen"},
        {"frame skipping on", SETTING_SLOW_SYSTEM, 146, 0, 1, "Draw all Frames"},
        {"OpenGL to DirectX 9", SETTING_RENDERER, 184, 0, 1, "OpenGL"},
        {"DirectX 7 back to OpenGL", SETTING_RENDERER, 184, 2, 0, "DirectX 7"},
        {"a renderer the row does not offer", SETTING_RENDERER, 184, -5, 0, "OpenGL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenAt(30, c.y + 20 + 10);
        Config.Settings[static_cast<size_t>(c.slot)] = c.from;
        Click();
        ClearHeadlessTexts();
        UpdateSettingsPanel();
        EXPECT_EQ(Config.Settings[static_cast<size_t>(c.slot)], c.to);
        EXPECT_EQ(TextsNamed(c.label).size(), 1u);
    }
    // The renderer's second line names its role.
    OpenAt(0, 0);
    Config.Settings[SETTING_RENDERER] = 1;
    ClearHeadlessTexts();
    UpdateSettingsPanel();
    EXPECT_EQ(TextsNamed("DirectX 9").size(), 1u);
    EXPECT_EQ(TextsNamed("Alternative").size(), 1u);
}

TEST_F(SettingsPanelWorld, TheAudioRowNamesTheDriversAndStepsThroughThem) {
    Config.AudioDriverList = {"FreeMixer", "FreeMixer ALSA", "Null"};
    Config.Settings[SETTING_AUDIO_DRIVER_INDEX] = 2;
    OpenAt(1000 + 10, 20 + 20 + 10);
    ClearHeadlessTexts();
    Click();
    UpdateSettingsPanel();
    EXPECT_EQ(TextsNamed("Null").size(), 1u);
    EXPECT_EQ(Config.Settings[SETTING_AUDIO_DRIVER_INDEX], 0);
    EXPECT_EQ(TextsNamed("Changes require a Restart").size(), 1u);
}

TEST_F(SettingsPanelWorld, SlidersSnapAtTheEndsAndShowTheValueBeforeSnapping) {
    // Master Volume's box starts at x 998 on the 1280-wide area, 20 + 70 - 4 down.
    struct Case {
        int pointerX;
        int shown;
        int stored;
    };
    const Case cases[] = {
        {1001, 3, 0}, {1003, 5, 0}, {1004, 6, 6}, {1048, 50, 50}, {1092, 94, 94}, {1093, 95, 100}, {1097, 99, 100},
    };
    PostInput(MouseDown(1));
    for (const Case& c : cases) {
        OpenAt(c.pointerX, 95);
        ClearHeadlessTexts();
        UpdateSettingsPanel();
        EXPECT_EQ(Config.Settings[SETTING_MASTER_VOLUME], c.stored) << c.pointerX;
        EXPECT_EQ(TextsStarting("Master Volume : "),
                  std::vector<std::string>{"Master Volume : " + std::to_string(c.shown)})
            << c.pointerX;
    }
    // Without the button held the slider stays where it is.
    PostInput(MouseUp(1));
    OpenAt(1020, 95);
    UpdateSettingsPanel();
    EXPECT_EQ(Config.Settings[SETTING_MASTER_VOLUME], 100);
    // The other two sliders sit 50 and 100 lower.
    PostInput(MouseDown(1));
    OpenAt(1030, 95 + 50);
    UpdateSettingsPanel();
    EXPECT_EQ(Config.Settings[SETTING_SOUND_VOLUME], 32);
    OpenAt(1030, 95 + 100);
    UpdateSettingsPanel();
    EXPECT_EQ(Config.Settings[SETTING_MUSIC_VOLUME], 32);
}

TEST_F(SettingsPanelWorld, AMovedSliderReachesTheTunePlaying) {
    WriteTestWav(tree.Game() + "tune.wav");
    const int sound = LoadSoundFile(tree.Game() + "tune.wav", SOUNDFLAG_LOOP);
    ASSERT_NE(sound, 0);
    PlayTune(sound);
    ASSERT_NE(SoundEffects.TuneChannel, 0);
    ClearAudioRecords();
    PostInput(MouseDown(1));
    OpenAt(1001, 95);
    UpdateSettingsPanel();
    float volume = -1;
    for (const TAudioRecord& r : AudioRecords())
        if (r.call == "SetVolume" && r.channel == SoundEffects.TuneChannel) volume = r.value;
    EXPECT_FLOAT_EQ(volume, 0.0f) << "master volume 0 silences the tune at once";
}

TEST_F(SettingsPanelWorld, APointerOnAControlAndAKeyRebindsItAndBackspaceUnbindsIt) {
    // Player 1's Up button: (300, 10) on the panel; Left (250, 60).
    OpenAt(300 + 10, 10 + 20 + 10);
    Hold('Q');
    ClearHeadlessTexts();
    UpdateSettingsPanel();
    EXPECT_EQ(Controls.ControlBindings[CONTROL_UP], 'Q');
    EXPECT_EQ(TextsNamed("Up").size(), 1u) << "the button shows the binding it had as the frame began";
    ClearHeadlessTexts();
    UpdateSettingsPanel();
    EXPECT_EQ(TextsNamed("Q").size(), 1u);
    PostInput({0, INPUT_KEY_UP, 'Q', 0, 0, 0});

    OpenAt(250 + 10, 60 + 20 + 10);
    Hold(KEY_BACKSPACE);
    UpdateSettingsPanel();
    PostInput({0, INPUT_KEY_UP, KEY_BACKSPACE, 0, 0, 0});
    EXPECT_EQ(Controls.ControlBindings[CONTROL_LEFT], 0);
    ClearHeadlessTexts();
    UpdateSettingsPanel();
    // Player 1's Left and the seven unbound controls of players 2 to 4 (24 in all).
    EXPECT_EQ(TextsNamed("?!").size(), 25u);

    // A panel not fully out takes no key: this one slides in to -12 as it updates.
    Panel.SettingsOpen = 0;
    Panel.SettingsPanelY = PANEL_SHOWN_Y;
    Frame.PointerX = 300 + 10;
    Frame.PointerY = 10 - 12 + 10;
    Hold('W');
    UpdateSettingsPanel();
    EXPECT_EQ(Controls.ControlBindings[CONTROL_UP], 'Q');
}

TEST_F(SettingsPanelWorld, JoystickInputsBindAndAJoystickNameSwitchesItOffAndOn) {
    SetHeadlessJoysticks({{"Pad One", 4, 2}, {"Pad Two", 4, 2}});
    ScanJoysticks();
    // Player 2's Button 1 at (440, 220) on the panel.
    OpenAt(440 + 10, 220 + 20 + 10);
    PostInput({0, INPUT_JOY_BUTTON_DOWN, 2, 0, 0, 1});
    UpdateSettingsPanel();
    EXPECT_EQ(Controls.ControlBindings[static_cast<size_t>(ControlSlot(CONTROL_BUTTON1, 2))], 250 + 50 * 2 + 30 + 2);
    PostInput({0, INPUT_JOY_BUTTON_UP, 2, 0, 0, 1});

    // The names stand at x 1000, from panel y 230, 15 apart.
    OpenAt(1000 + 5, 245 + 20 + 5);
    Click();
    UpdateSettingsPanel();
    EXPECT_EQ(Controls.JoystickEnabled[1], 1);
    EXPECT_EQ(Controls.JoystickEnabled[2], 0);
    ClearHeadlessTexts();
    UpdateSettingsPanel();
    const std::vector<DrawnText> off = TextsNamed("Pad Two");
    ASSERT_EQ(off.size(), 1u);
    EXPECT_FLOAT_EQ(off[0].alpha, 0.2f);
    EXPECT_FLOAT_EQ(TextsNamed("Pad One")[0].alpha, 1.0f);
    // A switched-off pad's inputs count for nothing.
    PostInput({0, INPUT_JOY_BUTTON_DOWN, 2, 0, 0, 1});
    EXPECT_FALSE(ControlDown(CONTROL_BUTTON1, 2));
    PostInput({0, INPUT_JOY_BUTTON_UP, 2, 0, 0, 1});

    // Yellow while the pad's first button is held; a second click switches it on again.
    PostInput({0, INPUT_JOY_BUTTON_DOWN, 0, 0, 0, 0});
    Click();
    ClearHeadlessTexts();
    UpdateSettingsPanel();
    EXPECT_EQ(Controls.JoystickEnabled[2], 1);
    EXPECT_EQ(TextsNamed("Pad One")[0].b, 80);
    EXPECT_EQ(TextsNamed("Pad One")[0].g, 255);
    EXPECT_EQ(TextsNamed("Pad One")[0].r, 255);

    // A pad unplugged in mid-capture gives nothing to bind, and nothing breaks.
    SetHeadlessJoysticks({});
    OpenAt(440 + 10, 220 + 20 + 10);
    UpdateSettingsPanel();
    EXPECT_EQ(Controls.ControlBindings[static_cast<size_t>(ControlSlot(CONTROL_BUTTON1, 2))], 250 + 50 * 2 + 30 + 2);
}

// Apply: the setup file first, then the display the panel chose, with its
// assets and the engine test, while the panel slides away.
class SettingsPanelApply : public testing::Test {
protected:
    void SetUp() override {
        ResetDisplayModules();
        Panel = SettingsPanelState{};
        UseQuickMachine();
        SetHeadlessDisplayModes({{160, 120, 32, 60}, {320, 180, 32, 60}});
        Config.Settings[SETTING_SCREEN_WIDTH] = 160;
        Config.Settings[SETTING_SCREEN_HEIGHT] = 120;
        data = std::make_unique<DisplayTree>();
        ApplyGraphicsSettings();
    }
    void TearDown() override {
        data.reset();
        Panel = SettingsPanelState{};
        ResetMedia();
    }
    std::unique_ptr<DisplayTree> data;
};

TEST_F(SettingsPanelApply, ApplyWritesTheSetupFileAndOpensTheChosenDisplay) {
    ASSERT_EQ(Display.DisplayWidth, 160);
    ASSERT_EQ(SelectedRenderer(), "TGLRenderDriver");
    // The player picked the wide mode and the second renderer, then clicks Apply.
    Config.Settings[SETTING_MODE_INDEX] = 2;
    Config.Settings[SETTING_SCREEN_WIDTH] = 320;
    Config.Settings[SETTING_SCREEN_HEIGHT] = 180;
    Config.Settings[SETTING_RENDERER] = 1;
    Panel.SettingsOpen = 1;
    Panel.SettingsPanelY = PANEL_SHOWN_Y;
    Frame.PointerX = 25;
    Frame.PointerY = 258 + 20 + 4;
    PostInput(MouseDown(1));
    PostInput(MouseUp(1));
    UpdateSettingsPanel();

    EXPECT_EQ(Panel.SettingsOpen, 0);
    EXPECT_EQ(SelectedRenderer(), "TD3D9RenderDriver");
    EXPECT_EQ(Display.DisplayWidth, 320);
    EXPECT_EQ(Display.DisplayHeight, 180);
    EXPECT_EQ(Display.VirtualWidth, 1600) << "the new mode is 16:9";
    EXPECT_EQ(Config.Settings[SETTING_WIDESCREEN], 1);
    EXPECT_TRUE(data->LogHas("\tChanged Graphics Mode ingame."));
    EXPECT_TRUE(data->LogHas("\tUsing DirectX 9 Driver"));
    const std::string setup = TempTree::ReadBytes(data->tree.Files() + "Setup.ini");
    EXPECT_NE(setup.find("GFX Engine = DX9\r\nWidth=320\r\nHeight=180\r\n"), std::string::npos);
    int engineTests = 0;
    for (const std::string& line : data->LogLines()) engineTests += line == "Starting Engine Test" ? 1 : 0;
    EXPECT_EQ(engineTests, 2) << "the engine test ran again for the new display";
    // The panel slid away during the engine test's frames.
    EXPECT_EQ(Panel.SettingsPanelY, PANEL_HIDDEN_Y);
}

}  // namespace
