// The engine test. Its sprites are fully transparent and drawn straight
// through the media layer, neither counted nor skipped, so that only the cost
// of drawing is measured. Budgets are a share of the heaviest load that still
// held the frame rate; a machine that carries too little becomes a slow
// system aiming for 30 frames per second.
#include "frame/engine_test.h"

#include "audio/settings.h"
#include "frame/assets.h"
#include "frame/debug_log.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "frame/frame.h"
#include "media/media.h"

#include <algorithm>

EngineTestState EngineTestData;

namespace {

constexpr int ENGINE_TEST_SLIDE_END = 15000;  // the slide's n runs 500 ... 15000

void DrawLogos(float slide) {
    float vw = static_cast<float>(Display.VirtualWidth);
    float vh = static_cast<float>(Display.VirtualHeight);
    SetZoom(1.5f);
    DrawImageAt(Assets.FrameworkLogo, vw * 0.3f * slide, vh * 0.3f, 0);
    DrawImageAt(Assets.SiteLogo, vw - vw * 0.3f * slide, vh - vh * 0.3f, 0);
    SetZoom(1.0f);
}

void StartTestFrame() {
    BeginFrame(1);
    ResetDrawState();
    DrawBackground();
}

// Both logos slide in over 30 frames, the framework's from the left, the
// site's from the right.
void SlideLogos() {
    for (int n = ENGINE_TEST_LEVEL_STEP; n <= ENGINE_TEST_SLIDE_END; n += ENGINE_TEST_LEVEL_STEP) {
        StartTestFrame();
        float slide = std::clamp(static_cast<float>(n) / 500.0f / 15.0f - 1.0f, -1.0f, 1.0f);
        DrawLogos(slide);
        EndFrame(0);
    }
}

void DrawLoad(int n, int particleScale) {
    for (int i = 0; i <= n; ++i) {
        SetAngle(static_cast<float>(RandRange(1, 360)));
        SetColourAlpha(0, 0, 0, 0);
        SetZoom(static_cast<float>(particleScale));
        int y = RandRange(1, Display.VirtualHeight);
        int x = RandRange(1, Display.VirtualWidth);
        DrawImageAt(Assets.IconsCrisp, static_cast<float>(x), static_cast<float>(y), 0);
    }
}

// The heaviest load (sprites per frame minus one) that kept the frame rate
// within two of the target; 0 when even 1000 was too much.
int FindBestLoad(int target, int particleScale) {
    int best = 0;
    for (int n = ENGINE_TEST_LEVEL_STEP; n <= ENGINE_TEST_MAX_LOAD; n += ENGINE_TEST_LEVEL_STEP) {
        for (int frame = 0; frame < ENGINE_TEST_FRAMES_PER_LEVEL; ++frame) {
            StartTestFrame();
            DrawLogos(1.0f);
            DrawLoad(n, particleScale);
            EndFrame(0);
        }
        // The first level only warms up: the smoothed rate is still settling.
        if (n <= ENGINE_TEST_LEVEL_STEP) continue;
        const int fps = Frame.FramesPerSecond;
        if (EngineLevelHolds(fps, target)) best = n;
        if (!EngineTestGoesOn(fps, target)) break;
    }
    return best;
}

}  // namespace

bool EngineLevelHolds(int fps, int target) { return fps >= target - 2; }

bool EngineTestGoesOn(int fps, int target) { return fps > target - 2; }

void EngineTest(int targetFps, int particleScale) {
    auto& limits = Draw.SpriteLimit;
    auto& settings = Config.Settings;
    Frame.OverlayShown = 0;
    int target = settings[SETTING_SLOW_SYSTEM] == 1 ? 30 : targetFps;
    EngineTestData.TargetFps = target;

    limits[SPRITES_MAIN] = 500;
    limits[SPRITES_GLOW] = 500;
    limits[SPRITES_PARTICLES] = 250;
    LogLine("Starting Engine Test");
    LogLine("Aiming for " + Str(target) + "," + Str(particleScale));

    SlideLogos();
    int best = FindBestLoad(target, particleScale);
    LogLine("Test Complete");

    limits[SPRITES_MAIN] = Trunc(best * 0.4);
    limits[SPRITES_GLOW] = Trunc(best * 0.4);
    limits[SPRITES_PARTICLES] = Trunc(best * 0.2);
    LogLine("");
    LogLine("Engine Test Results");
    LogLine("");
    LogLine("\tMaximum Sprites Allowed for " + Str(target) + " Frames Per Second");
    LogLine("\tMain sprites : " + Str(limits[SPRITES_MAIN]));
    LogLine("\tGlowy Sprites : " + Str(limits[SPRITES_GLOW]));
    LogLine("\tParticles : " + Str(limits[SPRITES_PARTICLES]));
    LogLine("");

    // Floors every machine gets; too little main budget means a slow system.
    if (limits[SPRITES_MAIN] < 1000) {
        limits[SPRITES_MAIN] = 1000;
        EngineTestData.TargetFps = 30;
        settings[SETTING_SLOW_SYSTEM] = 1;
    }
    limits[SPRITES_GLOW] = std::max(limits[SPRITES_GLOW], 500);
    limits[SPRITES_PARTICLES] = std::max(limits[SPRITES_PARTICLES], 250);

    if (EngineTestData.TargetFps == 30) LogLine("Settings Overwritten, Set to Default Lower Limits at 30fps.");
    LogLine("");
    Frame.OverlayShown = 0;
}
