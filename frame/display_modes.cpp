// Display-mode management. The mode list offers each 4:3, 16:9 and 16:10 size
// once; the requested size is used only when the list has it. "crash.dat"
// exists exactly while a display is being opened and loaded, so finding it
// means the last attempt died there, and OpenGL is given up for DirectX 9.
#include "frame/display_modes.h"

#include "audio/settings.h"
#include "frame/assets.h"
#include "frame/debug_log.h"
#include "frame/engine_test.h"
#include "frame/frame_state.h"
#include "frame/game_info.h"
#include "frame/notify.h"
#include "media/media.h"

#include <cstdint>
#include <string>
#include <vector>

DisplayModeState Display;

namespace {

const char* const APPLY_RULE = "-=-=-=-=-=-=-=-=-=-=-=-=-=-";

// Renderer numbers 0-2 as the media layer names them, with their log lines.
struct RendererEntry {
    const char* driver;
    const char* logLine;
};

constexpr RendererEntry RENDERERS[] = {
    {"TGLRenderDriver", "\tUsing OpenGL Driver"},
    {"TD3D9RenderDriver", "\tUsing DirectX 9 Driver"},
    {"TD3D7RenderDriver", "\tUsing DirectX 7 Driver"},
};
constexpr int RENDERER_COUNT = 3;

// Wide enough that a fake mode of any int size cannot overflow the shape tests.
bool IsOfferedShape(int64_t w, int64_t h) {
    return w * 10 / 16 == h || w * 9 / 16 == h || w * 3 / 4 == h;
}

bool SelectRendererNumber(int renderer, bool log) {
    if (renderer < 0 || renderer >= RENDERER_COUNT) return false;
    SelectRenderer(RENDERERS[renderer].driver);
    if (log) LogLine(RENDERERS[renderer].logLine);
    return true;
}

// The first full-screen depth the display has at the size, or 0 for a window.
int ChooseDepth() {
    if (Config.Settings[SETTING_FULLSCREEN] != 1) return 0;
    for (int depth : {32, 24, 16}) {
        if (DisplayModeExists(Display.DisplayWidth, Display.DisplayHeight, depth, 0)) return depth;
    }
    Notify("Can't set to fullscreen in this resolution.", 1);
    return 0;
}

std::string ModeText(int width, int height, int depth) {
    return Str(width) + "x" + Str(height) + "," + Str(depth);
}

// Opens the display the settings chose. When that fails the program still
// wants a window to run in: the same size as a window, then 800 x 600, first
// with the chosen renderer and then with each other one. Whatever opened
// becomes the display size and the requested one, so the setup file keeps it.
void OpenChosenDisplay(int depth) {
    struct Attempt {
        int width = 0;
        int height = 0;
        int depth = 0;
    };
    int width = Display.DisplayWidth;
    int height = Display.DisplayHeight;
    std::vector<Attempt> attempts = {{width, height, depth}};
    if (depth != 0) attempts.push_back({width, height, 0});
    if (width != 800 || height != 600) attempts.push_back({800, 600, 0});

    int chosen = Config.Settings[SETTING_RENDERER];
    std::vector<int> renderers = {chosen};
    for (int r = 0; r < RENDERER_COUNT; ++r) {
        if (r != chosen) renderers.push_back(r);
    }

    bool fallingBack = false;
    for (int renderer : renderers) {
        if (renderer != chosen) SelectRendererNumber(renderer, true);
        for (const Attempt& attempt : attempts) {
            if (!OpenDisplay(attempt.width, attempt.height, attempt.depth, 60, 0)) {
                LogLine("\tCould not open " + ModeText(attempt.width, attempt.height, attempt.depth));
                fallingBack = true;
                continue;
            }
            if (!fallingBack) return;
            LogLine("\tOpened " + ModeText(attempt.width, attempt.height, attempt.depth));
            if (renderer != chosen) Config.Settings[SETTING_RENDERER] = renderer;
            if (attempt.depth == 0 && depth != 0) Notify("Can't set to fullscreen in this resolution.", 1);
            Display.DisplayWidth = attempt.width;
            Display.DisplayHeight = attempt.height;
            Config.Settings[SETTING_SCREEN_WIDTH] = attempt.width;
            Config.Settings[SETTING_SCREEN_HEIGHT] = attempt.height;
            return;
        }
    }
    // Nothing opened: the program goes on without a display; images and fonts
    // stay empty and every drawing call does nothing.
    LogLine("\tNo display could be opened");
    SelectRendererNumber(chosen, false);
}

}  // namespace

void BuildModeList() {
    auto& settings = Config.Settings;
    Display.ModeCount = 0;
    int count = CountDisplayModes();
    for (int i = 0; i < count; ++i) {
        TGraphicsMode mode = GetDisplayMode(i);
        int w = mode.width;
        int h = mode.height;
        // A mode without a size (the media layer's answer past the end) is no mode.
        if (w <= 0 || h <= 0 || !IsOfferedShape(w, h)) continue;
        bool known = false;
        for (int j = 1; j <= Display.ModeCount && !known; ++j) {
            known = Display.ModeWidths[static_cast<size_t>(j)] == w &&
                    Display.ModeHeights[static_cast<size_t>(j)] == h;
        }
        if (known) continue;
        if (Display.ModeCount >= DISPLAY_MODE_SLOTS - 1) break;
        int index = ++Display.ModeCount;
        Display.ModeWidths[static_cast<size_t>(index)] = w;
        Display.ModeHeights[static_cast<size_t>(index)] = h;
        if (w == settings[SETTING_SCREEN_WIDTH] && h == settings[SETTING_SCREEN_HEIGHT]) {
            settings[SETTING_MODE_INDEX] = index;
            Display.DisplayWidth = w;
            Display.DisplayHeight = h;
        }
    }
    // A size the list lacks gives way to the size used before.
    settings[SETTING_SCREEN_WIDTH] = Display.DisplayWidth;
    settings[SETTING_SCREEN_HEIGHT] = Display.DisplayHeight;
}

void ChooseVirtualArea() {
    int64_t w = Display.DisplayWidth;
    int64_t h = Display.DisplayHeight;
    Display.VirtualWidth = 1280;
    Display.VirtualHeight = 960;
    Config.Settings[SETTING_WIDESCREEN] = 0;
    if (w * 9 / 16 == h) {
        Display.VirtualWidth = 1600;
        Display.VirtualHeight = 900;
        Config.Settings[SETTING_WIDESCREEN] = 1;
        LogLine("\tWidescreen mode!");
    }
    if (w * 10 / 16 == h) {
        Display.VirtualWidth = 1440;
        Display.VirtualHeight = 900;
        Config.Settings[SETTING_WIDESCREEN] = 1;
        LogLine("\tWidescreen mode B (10:16)!");
    }
    SetVirtualArea(Display.VirtualWidth, Display.VirtualHeight);
}

void ApplyGraphicsSettings() {
    BuildModeList();

    LogLine("");
    LogLine(APPLY_RULE);
    LogLine("Applying Graphical Settings");
    if (Display.DisplayOpened == 1) {
        CloseDisplay();
        LogLine("\tChanged Graphics Mode ingame.");
    }

    int& renderer = Config.Settings[SETTING_RENDERER];
    const std::string marker = UserFile(DISPLAY_CRASH_MARKER, DISPLAY_CRASH_MARKER);
    if (PathKind(marker) != 0 && renderer == DISPLAY_RENDERER_OPENGL) {
        renderer = DISPLAY_RENDERER_SDL_ACCELERATED;
    }
    SelectRendererNumber(renderer, true);

    int depth = ChooseDepth();
    LogLine("\tResolution : " + ModeText(Display.DisplayWidth, Display.DisplayHeight, depth));

    // The marker only has to exist; it stays empty.
    CloseStream(OpenWrite(marker));
    OpenChosenDisplay(depth);
    ChooseVirtualArea();

    LoadCommonAssets();
    // The sprite budgets fit the display just opened before the game loads anything.
    EngineTest(60, 2);
    GameInfo.LoadAssets();

    LogLine(APPLY_RULE);
    RemoveFile(marker);
}
