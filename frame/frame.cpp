// The frame routine every screen ends its frame with. The order of the steps
// is fixed: what is drawn late lies on top (overlay, pointer, notifications),
// the pointer is sampled after the settings panel has used the old sample,
// and the frame is measured after it has been presented. EndFrame is
// re-entered by the pause menu and by the engine test that an Apply on the
// settings panel reruns, so all its state lives in its record, Frame.
#include "frame/frame.h"

#include "audio/music_player.h"
#include "audio/settings.h"
#include "frame/assets.h"
#include "frame/draw_helpers.h"
#include "frame/game_info.h"
#include "frame/notify.h"
#include "frame/pause_menu.h"
#include "frame/screenshot.h"
#include "frame/settings_panel.h"
#include "media/media.h"

#include <algorithm>

FrameState Frame;
FrameHookTable FrameHooks;

namespace {

// The overlay's text scale.
constexpr float OVERLAY_SCALE = 1.5f;

// The pointer cell is 16 x 16 and centre-handled; at scale 1.5 it covers the
// 24 x 24 square whose top-left corner is the pointer.
constexpr float POINTER_OFFSET = 12.0f;

void DrawOverlay() {
    SetColourAlpha(255, 255, 255, 1);
    PrintText(2, 2, Str(Frame.FramesPerSecond), 0, 0);
    SetDrawFont(Assets.Fonts[FONT_PANEL]);
    PrintText(2, 40, "Collection : " + Str(Frame.LastCollection), 0, 0);
    PrintText(2, 60, "Used Memory : " + Str(MemoryInUse()), 0, 0);
    PrintText(2, 80, "Drawn Images : " + Str(Draw.SpritesDrawn[SPRITES_MAIN]) + "/" + Str(Draw.SpriteLimit[SPRITES_MAIN]), 0, 0);
    PrintText(2, 100, "Drawn Glow : " + Str(Draw.SpritesDrawn[SPRITES_GLOW]) + "/" + Str(Draw.SpriteLimit[SPRITES_GLOW]), 0, 0);
    PrintText(2, 120, "Drawn Particles : " + Str(Draw.SpritesDrawn[SPRITES_PARTICLES]) + "/" + Str(Draw.SpriteLimit[SPRITES_PARTICLES]), 0, 0);
    PrintText(2, 150, "Hit F12 to remove this", 0, 0);
    SetDrawScale(OVERLAY_SCALE, OVERLAY_SCALE);
}

// Runs the pause menu around a held Escape in a game; its time does not count
// as playing time.
int RunPauseMenu() {
    Frame.GameState = GAME_STATE_PAUSED;
    int t0 = Millis();
    int result = PauseMenu();
    Frame.GameState = GAME_STATE_PLAYING;
    Frame.GameStartTime = static_cast<int>(static_cast<uint32_t>(Frame.GameStartTime) +
                                             static_cast<uint32_t>(MillisSince(Millis(), t0)));
    return result;
}

// Has the renderer draw what is queued, then sleeps until a frame period has
// passed since the end of the last frame. A frame that drawing has already
// made late goes straight on to its present. A clock that stands still cannot
// hold the frame forever.
void PaceFrame() {
    // A frame that presents leaves room for the present; one that does not
    // (a slow system's odd frames) waits the whole period.
    const int presentTime = FramePresented() ? Frame.PresentTime : 0;
    FinishDrawing();
    int polls = 0;
    while (!PacingDone(Millis(), Frame.LastFrameTime, presentTime) && polls < FRAME_PACING_MAX_POLLS) {
        SleepMs(1);
        polls++;
    }
}

}  // namespace

int MillisSince(int later, int earlier) {
    // Two's complement difference: right across the wrap, and never overflowing.
    return static_cast<int>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

bool PacingDone(int now, int lastFrameTime, int presentTime) {
    // Unsigned, so a reading behind lastFrameTime (a clock set back) counts as
    // long past and ends the wait instead of waiting for the clock to catch up.
    uint32_t elapsed = static_cast<uint32_t>(now) - static_cast<uint32_t>(lastFrameTime);
    double present = std::clamp(presentTime, 0, 1000 / FRAME_RATE);
    return static_cast<double>(elapsed) >= 1000.0 / FRAME_RATE - FRAME_SLACK_MS - present;
}

int SmoothFramesPerSecond(int previous, int frameTime) {
    return (1000 / std::max(frameTime, 1) + 2 * previous) / 3;
}

bool FramePresented() {
    return Config.Settings[SETTING_SLOW_SYSTEM] == 0 || Frame.FrameParity == 0;
}

int EndFrame(int showPointer) {
    GameInfo.UpdateFloatingTexts();

    if (KeyHitCount(KEY_TAB) != 0) {
        Panel.SettingsOpen = 1 - Panel.SettingsOpen;
        FrameHooks.SaveSettings();
    }

    if (Frame.FrameParity == 1) Frame.LastCollection = CollectGarbage();

    int result = 0;
    if (FramePresented()) {
        if (KeyHitCount(KEY_F11) != 0) TakeScreenshot();
        // A run whose window loses the focus pauses as Escape would pause it,
        // so nothing is lost while the player is away.
        const bool focusLost = FocusLost();
        if ((KeyIsDown(KEY_ESCAPE) || focusLost) && Frame.GameState == GAME_STATE_PLAYING)
            result = RunPauseMenu();
    }

    UpdateSettingsPanel();

    ResetDrawState();
    SetDrawScale(OVERLAY_SCALE, OVERLAY_SCALE);
    SetDrawFont(Assets.Fonts[FONT_TEXT]);

    if (KeyHitCount(KEY_F12) != 0) Frame.OverlayShown = 1 - Frame.OverlayShown;
    if (Frame.OverlayShown == 1) DrawOverlay();

    if (showPointer == 1 || Panel.SettingsOpen == 1)
        DrawImageAt(Assets.IconsSmooth, VirtualPointerX() + POINTER_OFFSET, VirtualPointerY() + POINTER_OFFSET,
                    ASSETS_ICON_POINTER);

    Frame.PointerX = Trunc(VirtualPointerX());
    Frame.PointerY = Trunc(VirtualPointerY());

    PaceFrame();

    UpdateMusic();

    DrawNotifications();

    if (FramePresented()) {
        const int beforePresent = Millis();
        Flip(0);
        Frame.PresentTime = MillisSince(Millis(), beforePresent);
    }

    Frame.FrameTime = MillisSince(Millis(), Frame.LastFrameTime);
    Frame.FramesPerSecond = SmoothFramesPerSecond(Frame.FramesPerSecond, Frame.FrameTime);
    Frame.LastFrameTime = Millis();

    Frame.FrameParity = 1 - Frame.FrameParity;

    if (TerminationRequested()) FrameHooks.Terminate();
    if ((KeyIsDown(KEY_F4) && (KeyIsDown(KEY_LALT) || KeyIsDown(KEY_RALT))) || CloseRequested())
        FrameHooks.CloseRequested();

    return result;
}
