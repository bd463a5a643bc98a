// The pause menu. The game's last picture is grabbed once and drawn turning
// and pulsing under a scatter of translucent window titles; the scatter is
// drawn from a fixed seed every frame so the copies keep their colours and
// places and only turn and zoom. Up and down move the highlight, a button,
// Space or Escape confirms it; every move or confirmation needs all those
// inputs to have been let go since the last one.
#include "frame/pause_menu.h"

#include "controls/bindings.h"
#include "frame/assets.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "frame/frame.h"
#include "frame/game_info.h"
#include "media/media.h"

#include <cmath>

PauseState Pause;

namespace {

constexpr int PAUSE_PLAYERS = 4;
constexpr float PAUSE_ANGLE_STEP = 0.1f;
constexpr float PAUSE_PHASE_STEP = 0.4f;
constexpr float PAUSE_DEGREES = 3.14159265358979f / 180.0f;

// Any of the four players holds the control.
bool AnyPlayerDown(int control) {
    for (int player = 1; player <= PAUSE_PLAYERS; player++)
        if (ControlDown(control, player)) return true;
    return false;
}

bool UpHeld() { return AnyPlayerDown(CONTROL_UP) || KeyIsDown(KEY_UP); }
bool DownHeld() { return AnyPlayerDown(CONTROL_DOWN) || KeyIsDown(KEY_DOWN); }
bool ConfirmHeld() {
    return AnyPlayerDown(CONTROL_BUTTON1) || AnyPlayerDown(CONTROL_BUTTON2) || KeyIsDown(KEY_SPACE);
}

// No frame passes while Escape is held here, so input is read directly.
void WaitForEscapeRelease() {
    while (true) {
        PumpEvents();
        // A termination signal is answered by the next frame, not after a key.
        if (!KeyIsDown(KEY_ESCAPE) || TerminationRequested()) return;
        SleepMs(PAUSE_RELEASE_SLEEP_MS);
    }
}

// The pulse: both axes swing between 1 and 2, out of step with each other.
void SetPulseZoom(float phase) {
    SetZoom(1.5f + 0.5f * std::sin(phase * PAUSE_DEGREES), 1.5f + 0.5f * std::sin(1.3f * phase * PAUSE_DEGREES));
}

// Copies first..last of the scatter; the order of the five draws per copy
// makes the pattern, so it must not change.
void DrawScatter(int first, int last, float angle) {
    for (int i = first; i <= last; i++) {
        SetAngle(angle + 2.0f * static_cast<float>(i));
        const int b = 50 * RandRange(1, 5);
        const int g = 50 * RandRange(1, 5);
        const int r = 50 * RandRange(1, 5);
        SetColourAlpha(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 0.4f);
        const int y = RandRange(0, Display.VirtualHeight);
        const int x = RandRange(0, Display.VirtualWidth);
        PrintText(x, y, GameInfo.WindowTitle, 1, 1);
    }
}

// One menu item: highlighted and indented when selected, and confirmed there
// by a fresh confirm input.
void DrawItem(const char* text, int item, int y, int selection, int itemResult, int& latch, int& result) {
    int indent = 0;
    SetColourAlpha(255, 255, 255, 1);
    if (selection == item) {
        SetColourAlpha(255, 255, 0, 1);
        indent = 20;
        if (ConfirmHeld() && latch == 0) {
            latch = 1;
            result = itemResult;
        }
    }
    PrintText(static_cast<int>(static_cast<float>(Display.VirtualWidth) * 0.1f + static_cast<float>(indent) + 10.0f), y,
              text, 0, 0);
}

}  // namespace

int PauseMenu() {
    WaitForEscapeRelease();

    const int frozen = CreateBlankImage(Display.DisplayWidth, Display.DisplayHeight, 1, IMAGE_DYNAMIC);
    GrabImageFrom(frozen, 0, 0, 0);
    SetImageHandle(frozen, static_cast<float>(Display.DisplayWidth / 2), static_cast<float>(Display.DisplayHeight / 2));

    float angle = 0;
    float phase = 0;
    int selection = 0;
    int result = 0;
    // Whatever is held as the menu opens must be let go before it counts.
    int latch = 1;
    Pause.Frames = 0;

    while (result == 0) {
        BeginFrame(1);
        ResetDrawState();
        SetBlendKind(BLEND_KIND_ALPHA);

        phase += PAUSE_PHASE_STEP;
        SetPulseZoom(phase);
        angle += PAUSE_ANGLE_STEP;
        SetAngle(angle);
        SetDrawFont(Assets.Fonts[FONT_MENU]);
        DrawImageAt(frozen, static_cast<float>(Display.VirtualWidth / 2), static_cast<float>(Display.VirtualHeight / 2), 0);

        SeedRandom(PAUSE_SCATTER_SEED);
        DrawScatter(1, PAUSE_SCATTER_UNDER, angle);

        SetAngle(0);
        SetZoom(1);
        SetColourAlpha(0, 0, 0, 0.5f);
        DrawRect(static_cast<float>(Display.VirtualWidth) * 0.1f, static_cast<float>(Display.VirtualHeight) * 0.375f,
                 static_cast<float>(Display.VirtualWidth / 6), static_cast<float>(Display.VirtualHeight / 4));

        const bool up = UpHeld();
        const bool down = DownHeld();
        if (up && latch == 0) {
            selection -= 1;
            latch = 1;
        }
        if (down && latch == 0) {
            selection += 1;
            latch = 1;
        }
        if (!up && !down && !ConfirmHeld()) latch = 0;

        int y = static_cast<int>(static_cast<float>(Display.VirtualHeight) * 0.375f);
        SetDrawFont(Assets.Fonts[FONT_MENU]);
        if (selection < 0) selection = 1;
        y += 60;
        DrawItem("Continue", 0, y, selection, PAUSE_RESULT_CONTINUE, latch, result);
        y += 60;
        DrawItem("Quit", 1, y, selection, PAUSE_RESULT_QUIT, latch, result);
        // Down on "Quit" leaves nothing highlighted for the rest of this frame.
        if (selection > 1) selection = 0;

        SetPulseZoom(phase);
        DrawScatter(PAUSE_SCATTER_UNDER + 1, PAUSE_SCATTER_ALL, angle);

        EndFrame(1);
        Pause.Frames++;
        Pause.Selection = selection;

        if (KeyIsDown(KEY_ESCAPE)) result = selection == 1 ? PAUSE_RESULT_QUIT : PAUSE_RESULT_CONTINUE;
    }

    FreeImage(frozen);
    SeedRandom(Millis());
    WaitForEscapeRelease();
    return result;
}
