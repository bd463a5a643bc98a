// The settings panel. Every frame it reads the mouse clicks (so presses never
// pile up while it is hidden), slides 32 units toward open or closed, and
// while any of it is on screen draws and handles its three parts in a fixed
// order: graphics with Apply, the controls of up to four players, and the
// audio column. It edits the settings and bindings in place; volumes,
// bindings, joystick switches and frame skipping count at once, window or
// full screen, size and renderer on Apply, the audio driver at the next start.
#include "frame/settings_panel.h"

#include "audio/settings.h"
#include "audio/sound_effects.h"
#include "controls/bindings.h"
#include "controls/key_names.h"
#include "frame/assets.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "frame/frame_state.h"
#include "media/media.h"

#include <array>
#include <string>
#include <vector>

SettingsPanelState Panel;

namespace {

// Icon cells of the crisp sheet.
constexpr int CELL_KEY = 3;
constexpr int CELL_HAT = 8;
constexpr int CELL_AXIS = 9;
constexpr int CELL_BUTTON = 10;
constexpr int CELL_SHAPE = 11;      // 11 a 4:3 mode, 12 a wide one
constexpr int CELL_WINDOW = 13;     // 13 window, 14 full screen
constexpr int CELL_CHOICE = 18;     // 18, 19, 20: first, second, third choice
constexpr int CELL_TRACK = 21;      // 21 and 22, the two halves of a slider track
constexpr int CELL_KNOB = 23;
constexpr int CELL_DRIVER = 24;     // 24 onward, one per audio driver

constexpr int COLUMN_FROM_RIGHT = 280;
constexpr int PLAYER_BLOCK_HEIGHT = 150;
constexpr int PLAYER_PAIR_WIDTH = 400;
constexpr int JOYSTICK_ROW = 15;

// The panel's y of a panel-relative position.
int PanelY(int y) { return y + Panel.SettingsPanelY; }

float F(int value) { return static_cast<float>(value); }

void SetColour(int r, int g, int b, float alpha = KEEP_ALPHA) { SetColourAlpha(F(r), F(g), F(b), alpha); }

// One control of the player block: where it sits and its colour.
struct ControlPlace {
    int control;
    int dx;
    int dy;
    int r, g, b;
};

// The four directions form a cross on the left of the block, the four
// buttons a diamond on the right.
constexpr std::array<ControlPlace, 8> CONTROL_PLACES = {{
    {CONTROL_UP, 50, 0, 80, 255, 80},
    {CONTROL_LEFT, 0, 50, 80, 255, 80},
    {CONTROL_RIGHT, 100, 50, 80, 255, 80},
    {CONTROL_DOWN, 50, 50, 80, 255, 80},
    {CONTROL_BUTTON4, 190, 0, 255, 255, 80},
    {CONTROL_BUTTON3, 155, 30, 80, 80, 255},
    {CONTROL_BUTTON2, 225, 30, 255, 80, 80},
    {CONTROL_BUTTON1, 190, 60, 80, 255, 80},
}};

void DrawShade() {
    const int width = Display.VirtualWidth;
    SetDrawFont(Assets.Fonts[FONT_PANEL]);
    ResetDrawState();
    SetBlendKind(BLEND_KIND_SHADE);
    SetColourAlpha(40, 40, 40, 0.8f);
    DrawRect(0, 0, F(width), F(Panel.SettingsPanelY + PANEL_DEPTH));
    SetBlendKind(BLEND_KIND_ALPHA);
    SetColourAlpha(80, 80, 80, 0.4f);
    DrawRect(0, 0, F(width), F(Panel.SettingsPanelY + PANEL_DEPTH - 2));
    // A light green edge line along the bottom.
    SetColourAlpha(180, 255, 180, 1);
    DrawRect(0, F(Panel.SettingsPanelY + PANEL_DEPTH - 2), F(width), 2);
}

// Steps ModeIndex through the mode list, wrapping at both ends, and takes
// the size it lands on. A list without modes has nothing to step to.
void StepMode(int step) {
    const int count = Display.ModeCount;
    if (count <= 0) return;
    int& index = Config.Settings[SETTING_MODE_INDEX];
    index += step;
    if (index > count) index = 1;
    if (index < 1) index = count;
    Config.Settings[SETTING_SCREEN_WIDTH] = Display.ModeWidths[static_cast<size_t>(index)];
    Config.Settings[SETTING_SCREEN_HEIGHT] = Display.ModeHeights[static_cast<size_t>(index)];
}

void ResolutionRow() {
    bool hovered = OptionToggle(SETTING_WIDESCREEN, 20, 70, CELL_SHAPE, "Resolution") != 0;
    if (!hovered) hovered = MouseOver(20, PanelY(70), 200, 70);
    if (hovered) {
        // Tested in this order; the first that is not 0 steps, and is the only one read.
        if (KeyHitCount(KEY_RIGHT) != 0 || KeyHitCount(KEY_UP) != 0 || Panel.LeftClicks != 0) StepMode(1);
        if (KeyHitCount(KEY_LEFT) != 0 || KeyHitCount(KEY_DOWN) != 0 || Panel.RightClicks != 0) StepMode(-1);
    }

    const auto& settings = Config.Settings;
    SetZoom(1);
    PrintText(20, PanelY(108), Str(settings[SETTING_SCREEN_WIDTH]) + "x" + Str(settings[SETTING_SCREEN_HEIGHT]), 0,
              0);
    // 900 and 960 are the heights of the virtual areas: a display that tall shows them pixel for pixel.
    const int height = settings[SETTING_SCREEN_HEIGHT];
    if (height < 900) {
        SetColour(255, 180, 80);
        PrintText(80, PanelY(128), "Small (Bit blurry)", 0, 0);
    } else if (height <= 960) {
        SetColour(255, 255, 80);
        PrintText(80, PanelY(128), "Native (Crisp, Clear)", 0, 0);
    } else {
        SetColour(180, 255, 80);
        PrintText(80, PanelY(128), "Bigger! (High-Definition!)", 0, 0);
    }
}

// Apply writes the setup file and opens the display the settings now ask
// for, with every asset and the engine test, while the panel slides away.
void ApplyButton() {
    SetZoom(1);
    SetColourAlpha(0, 120, 0, 0.5f);
    const int w = TextWidthOf("Apply") + 4;
    const int h = TextHeightOf() + 4;
    if (MouseOver(18, PanelY(258), w, h)) {
        DrawRect(18, F(PanelY(258)), F(w), F(h));
        if (Panel.LeftClicks != 0) {
            Panel.LeftClicks = 0;
            Panel.SettingsOpen = 0;
            FrameHooks.SaveSettings();
            ApplyGraphicsSettings();
            // The display's fonts were loaded anew.
            SetDrawFont(Assets.Fonts[FONT_PANEL]);
        }
    }
    SetColourAlpha(80, 255, 80, 1);
    PrintText(20, PanelY(260), "Apply", 0, 0);
}

void ControlsSection() {
    int x = 250;
    int y = 10;
    for (int player = 1; player <= Panel.ControlPlayers; player++) {
        for (const ControlPlace& place : CONTROL_PLACES) {
            SetColour(place.r, place.g, place.b);
            const int slot = ControlSlot(place.control, player);
            if (slot >= 0) ControlButton(slot, x + place.dx, PanelY(y + place.dy));
        }
        y += PLAYER_BLOCK_HEIGHT;
        if (player == 2) {
            y = 10;
            x += PLAYER_PAIR_WIDTH;
        }
    }
}

// A volume after its slider: the ends snap shut and full.
int SnappedVolume(int value) {
    if (value < PANEL_VOLUME_OFF) return 0;
    if (value > PANEL_VOLUME_FULL) return 100;
    return value;
}

void AudioColumn() {
    const int x = Display.VirtualWidth - COLUMN_FROM_RIGHT;
    int y = 10;
    OptionToggle(SETTING_AUDIO_DRIVER_INDEX, x, 20, CELL_DRIVER, "AUDIO");
    SetZoom(1);
    SetColourAlpha(255, 180, 180, 1);
    PrintText(x, PanelY(y + 40), "Changes require a Restart", 0, 0);

    auto& settings = Config.Settings;
    const int before[3] = {settings[SETTING_MASTER_VOLUME], settings[SETTING_SOUND_VOLUME],
                           settings[SETTING_MUSIC_VOLUME]};
    y += 60;
    settings[SETTING_MASTER_VOLUME] =
        SnappedVolume(VolumeSlider(settings[SETTING_MASTER_VOLUME], x, PanelY(y), "Master Volume"));
    y += 50;
    settings[SETTING_SOUND_VOLUME] = SnappedVolume(VolumeSlider(settings[SETTING_SOUND_VOLUME], x, PanelY(y), "Sounds"));
    y += 50;
    settings[SETTING_MUSIC_VOLUME] = SnappedVolume(VolumeSlider(settings[SETTING_MUSIC_VOLUME], x, PanelY(y), "Music"));
    // Sounds and the tune already playing follow the new volumes at once.
    if (before[0] != settings[SETTING_MASTER_VOLUME] || before[1] != settings[SETTING_SOUND_VOLUME] ||
        before[2] != settings[SETTING_MUSIC_VOLUME])
        RefreshVolumes();

    y += 60;
    for (int j = 1; j <= Controls.JoystickCount && j <= CONTROL_JOYSTICK_MAX; j++) {
        const size_t slot = static_cast<size_t>(j);
        // Yellow while the pad's first button is held, so a player can tell which pad is which.
        if (JoyButtonDown(0, j - 1)) SetColourAlpha(255, 255, 80, 1);
        else SetColourAlpha(80, 255, 80, 1);
        if (Controls.JoystickEnabled[slot] == 0) SetAlpha(0.2f);
        const std::string& name = Controls.JoystickNames[slot];
        if (MouseOver(x, PanelY(y), TextWidthOf(name), 14) && Panel.LeftClicks != 0) {
            Panel.LeftClicks = 0;
            Controls.JoystickEnabled[slot] = 1 - Controls.JoystickEnabled[slot];
        }
        PrintText(x, PanelY(y), name, 0, 0);
        y += JOYSTICK_ROW;
    }
}

// The button's cell and where its text is centred, by the kind of input
// bound; false for a code that draws nothing.
bool ButtonLook(int code, int& cell, bool& centred) {
    centred = true;
    if (code == 0 || (code >= 9 && code <= 254)) {
        cell = CELL_KEY;
        return true;
    }
    if (code < 300) return false;
    const int input = code % 50;
    if (input < 12) {
        cell = CELL_AXIS;
        centred = false;
    } else if (input >= 20 && input <= 29) {
        cell = CELL_HAT;
        centred = false;
    } else if (input >= 30) {
        cell = CELL_BUTTON;
    } else {
        return false;
    }
    return true;
}

}  // namespace

int OptionToggle(int slot, int x, int y, int iconBase, const char* label0, const char* label1, const char* label2,
                 const char* label3, const char* label4, const char* label5) {
    std::array<std::string, PANEL_OPTION_LABELS> labels = {label0, label1, label2, label3, label4, label5};
    if (labels[0] == "AUDIO") {
        const std::vector<std::string>& drivers = Config.AudioDriverList;
        for (size_t k = 0; k < labels.size() && k < drivers.size(); k++) labels[k] = "Audio Driver|" + drivers[k];
    }
    if (slot < 0 || slot >= SETTING_SLOTS) return 0;
    int& setting = Config.Settings[static_cast<size_t>(slot)];
    const int value = setting;
    std::string shown = labels[0];
    int choices = 1;
    for (int k = 1; k < PANEL_OPTION_LABELS; k++) {
        if (labels[static_cast<size_t>(k)].empty()) continue;
        choices = k + 1;
        if (value == k) shown = labels[static_cast<size_t>(k)];
    }

    SetZoom(1);
    SetDrawFont(Assets.Fonts[FONT_PANEL]);
    std::string first = shown;
    if (shown.find('|') == std::string::npos) {
        PrintText(x + 38, PanelY(y + 16), shown, 0, 1);
    } else {
        first = GetField(shown, "|", 1);
        PrintText(x + 38, PanelY(y + 8), first, 0, 1);
        PrintText(x + 38, PanelY(y + 24), GetField(shown, "|", 2), 0, 1);
    }

    SetZoom(2);
    if (!MouseOver(x, PanelY(y), TextWidthOf(first) + 38, 32)) {
        DrawSprite(Assets.IconsCrisp, F(x), F(PanelY(y)), iconBase + value, SPRITES_MAIN);
        return 0;
    }
    DrawGlowSprite(Assets.IconsCrisp, F(x), F(PanelY(y)), iconBase + value, Assets.IconsSmooth, 1.1f, 0.8f);
    // A value the row does not offer (a hand-edited setup file) steps to the first choice.
    if (Panel.LeftClicks != 0) setting = value >= 0 && value < choices ? (value + 1) % choices : 0;
    return 1;
}

int VolumeSlider(int value, int x, int y, const char* label) {
    SetColour(80, 255, 80);
    SetZoom(3.1f, 1.5f);
    DrawSprite(Assets.IconsCrisp, F(x - 2), F(y), CELL_TRACK, SPRITES_MAIN);
    DrawSprite(Assets.IconsCrisp, F(x + 48), F(y), CELL_TRACK + 1, SPRITES_MAIN);
    SetColour(255, 80, 80);
    SetZoom(1, 1.5f);
    DrawSprite(Assets.IconsCrisp, F(x) + F(value) - 9, F(y), CELL_KNOB, SPRITES_MAIN);
    SetColour(80, 180, 255);
    if (MouseOver(x - 2, y - 4, 100, 24) && MouseIsDown(1)) value = Frame.PointerX - (x - 2);
    SetZoom(1, 1);
    PrintText(x, y + 20, std::string(label) + " : " + Str(value), 0, 0);
    return value;
}

void ControlButton(int slot, int x, int y) {
    if (slot < 0 || slot >= CONTROL_BINDING_SLOTS) return;
    int& binding = Controls.ControlBindings[static_cast<size_t>(slot)];
    const int code = binding;
    float active = 0;
    // Only a panel fully out listens: a button passing under the pointer as
    // the panel slides must not take the key that opened it.
    if (MouseOver(x, y, 48, 48) && Panel.SettingsPanelY >= 0) {
        active = 1;
        binding = RedefinedBinding(binding, AnyInputCode());
    }
    if (InputDown(binding)) active = 1;

    int cell = 0;
    bool centred = true;
    if (!ButtonLook(code, cell, centred)) return;
    SetZoom(3);
    DrawGlowSprite(Assets.IconsCrisp, F(x), F(y), cell, Assets.IconsSmooth, 1.1f, active);
    SetZoom(1);
    const std::string text = code == 0 ? "?!" : KeyName(code);
    if (centred) PrintText(x + 24, y + 24, text, 1, 1);
    else PrintText(x, y, text, 1, 1);
}

void UpdateSettingsPanel() {
    Panel.LeftClicks = MouseHitCount(1);
    Panel.RightClicks = MouseHitCount(2);

    if (Panel.SettingsOpen == 1 && Panel.SettingsPanelY < 0) Panel.SettingsPanelY += PANEL_SLIDE_STEP;
    if (Panel.SettingsOpen == 0 && Panel.SettingsPanelY > PANEL_HIDDEN_Y) Panel.SettingsPanelY -= PANEL_SLIDE_STEP;
    if (Panel.SettingsPanelY <= PANEL_HIDDEN_Y) return;

    DrawShade();
    // The panel's icons are counted from 0, whatever the screen below has drawn.
    Draw.SpritesDrawn[SPRITES_MAIN] = 0;
    Draw.SpritesDrawn[SPRITES_GLOW] = 0;

    SetColourAlpha(80, 255, 80, 1);
    PrintText(20, PanelY(4), "Graphics", 0, 0);
    OptionToggle(SETTING_FULLSCREEN, 20, 30, CELL_WINDOW, "Windowed", "Fullscreen");
    ResolutionRow();
    SetColourAlpha(80, 255, 80, 1);
    OptionToggle(SETTING_SLOW_SYSTEM, 20, 146, CELL_CHOICE, "Draw all Frames|Decent System", "Frameskip|Slow System");
    OptionToggle(SETTING_RENDERER, 20, 184, CELL_CHOICE, "OpenGL|Optimum", "DirectX 9|Alternative",
                 "DirectX 7|Backup");
    ApplyButton();
    ControlsSection();
    AudioColumn();
}
