// The display: the renderer table, opening and closing, display modes, the
// virtual area, clearing, presenting with frame pacing, and reading back.
#include "media/media_internal.h"

#include <algorithm>

namespace {

// After a driver opens, missing entry points become these, so the core calls
// through without checks and a back end implements only what it has.
int StubCreateTexture(int, int, const uint8_t*, int) { return 0; }
void StubUpdateTexture(int, int, int, int, int, const uint8_t*) {}
void StubDestroyTexture(int) {}
void StubDrawQuads(int, int, const TVertex*, int) {}
void StubClear(int, int, int) {}
// Because this stub reports failure, GrabPixmap returns an empty pixmap on a back end that cannot
// read pixels back.
bool StubReadPixels(int, int, int, int, uint8_t*) { return false; }
void StubPresent(bool) {}
void StubFinish() {}
void StubClose() {}

// Copies the driver's table and swaps each null entry for its stub. Open is not filled:
// OpenDisplay calls it on the unfilled driver before this runs.
TRenderDriver FilledDriver(const TRenderDriver& d) {
    TRenderDriver f = d;
    if (!f.Close) f.Close = StubClose;
    if (!f.CreateTexture) f.CreateTexture = StubCreateTexture;
    if (!f.UpdateTexture) f.UpdateTexture = StubUpdateTexture;
    if (!f.DestroyTexture) f.DestroyTexture = StubDestroyTexture;
    if (!f.DrawQuads) f.DrawQuads = StubDrawQuads;
    if (!f.Clear) f.Clear = StubClear;
    if (!f.ReadPixels) f.ReadPixels = StubReadPixels;
    if (!f.Present) f.Present = StubPresent;
    if (!f.Finish) f.Finish = StubFinish;
    return f;
}

// Matches either the internal name or the shown name. The first driver in table order wins, and
// nullptr means no match.
const TRenderDriver* FindRenderDriver(const std::string& name) {
    for (const TRenderDriver* d : RenderDrivers())
        if (name == d->name || name == d->shown) return d;
    return nullptr;
}

// The operations of the open renderer, with stubs filled in.
TRenderDriver OpenRenderer;

std::vector<TGraphicsMode> Modes() {
    EnsurePlatform();
    return Media.platform->DisplayModes();
}

}  // namespace

const std::vector<const TRenderDriver*>& RenderDrivers() {
    static const std::vector<const TRenderDriver*> drivers = {
        &GLRenderDriver, &SdlAccelRenderDriver, &SdlSoftwareRenderDriver, &HeadlessRenderDriver};
    return drivers;
}

void SelectRenderer(const std::string& renderer) {
    // An unknown name leaves the earlier choice in place. A shown name is stored as the driver's
    // internal name.
    if (const TRenderDriver* d = FindRenderDriver(renderer)) Media.rendererName = d->name;
}

std::string SelectedRenderer() { return Media.rendererName; }

bool OpenDisplay(int width, int height, int depth, int hertz, int flags) {
    (void)flags;
    EnsurePlatform();
    // Closing first frees every image and font, so images made for an earlier display are gone
    // after any reopen, even a failed one.
    CloseDisplay();
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || depth < 0) return false;
    hertz = std::max(hertz, 0);
    // The headless driver overrides whatever renderer was selected.
    const TRenderDriver* driver = Media.headless ? &HeadlessRenderDriver : FindRenderDriver(Media.rendererName);
    if (!driver) return false;

    bool fullscreen = depth != 0;
    // A non-zero depth means fullscreen, where a rate turns on vsync. A windowed rate is paced in
    // software by Flip instead.
    bool vsync = fullscreen && hertz != 0;
    if (!driver->Open(width, height, depth, hertz, vsync)) return false;
    OpenRenderer = FilledDriver(*driver);
    // Media.render is set only after Open succeeded, so a failed open leaves the display closed.
    Media.render = &OpenRenderer;
    Media.windowWidth = width;
    Media.windowHeight = height;
    Media.fullscreen = fullscreen;
    Media.vsync = vsync;
    Media.softPacing = !fullscreen && hertz != 0;
    Media.paceHertz = hertz;
    Media.pacePeriod = hertz ? 1000 / hertz : 0;
    // Splits 1000 ms over hertz frames. At 60 Hz the period is 16 and the remainder 40. Flip adds
    // 40 to the accumulator per frame and an extra millisecond each time it reaches 60, giving 960
    // + 40 = 1000 ms per 60 frames.
    Media.paceRemainder = hertz ? 1000 - Media.pacePeriod * hertz : 0;
    Media.paceAccumulator = 0;
    Media.paceNext = static_cast<uint32_t>(Millis());
    // This must follow the window size above, because the virtual area is reset to it.
    ResetDrawingContext();
    Media.platform->SetTitle(Media.windowTitle.c_str());
    Media.platform->SetIcon();
    Media.platform->ShowPointer(Media.pointerShown);
    if (fullscreen) {
        Media.pointerX = static_cast<float>(width / 2);
        Media.pointerY = static_cast<float>(height / 2);
        Media.platform->WarpPointer(width / 2, height / 2);
    }
    return true;
}

void CloseDisplay() {
    if (!Media.render) return;
    // Images and fonts are freed while the renderer is still open; Close comes after.
    FreeAllImagesAndFonts();
    Media.render->Close();
    Media.render = nullptr;
}

bool DisplayIsOpen() { return Media.render != nullptr; }

void SetWindowTitle(const std::string& title) {
    Media.windowTitle = title;
    // While closed, the title is only stored; OpenDisplay applies it.
    if (Media.render) Media.platform->SetTitle(title.c_str());
}

void SetWindowIcon(const TPixmap& icon) {
    // Negative sizes count as 0, and 0 bytes clears the icon. A 16 x 16 icon needs exactly 1024
    // bytes.
    const size_t bytes = static_cast<size_t>(std::max(icon.width, 0)) * static_cast<size_t>(std::max(icon.height, 0)) * 4;
    // A pixmap whose pixels do not fill its size would be read past its end.
    Media.windowIcon = icon.pixels.size() == bytes && bytes > 0 ? icon : TPixmap{};
    if (Media.render) Media.platform->SetIcon();
}

bool DisplayAvailable() {
    EnsurePlatform();
    return Media.platformReady && Media.platform->DisplayReady();
}

int CountDisplayModes() { return static_cast<int>(Modes().size()); }

TGraphicsMode GetDisplayMode(int index) {
    // The platform's mode list is fetched afresh on each call.
    std::vector<TGraphicsMode> modes = Modes();
    if (index < 0 || index >= static_cast<int>(modes.size())) return TGraphicsMode{};
    return modes[static_cast<size_t>(index)];
}

bool DisplayModeExists(int width, int height, int depth, int hertz) {
    for (const TGraphicsMode& m : Modes()) {
        // A zero field matches anything, so all zeros is true whenever any mode is listed.
        if ((width == 0 || m.width == width) && (height == 0 || m.height == height) &&
            (depth == 0 || m.depth == depth) && (hertz == 0 || m.hertz == hertz))
            return true;
    }
    return false;
}

void SetVirtualArea(int width, int height) {
    if (width <= 0 || height <= 0) return;
    Media.vresWidth = width;
    Media.vresHeight = height;
    // With no window size yet, the pointer scales keep their old values. A 320-wide area in a 640
    // window gives an x scale of 0.5.
    if (Media.windowWidth > 0 && Media.windowHeight > 0) {
        Media.vresMouseXScale = static_cast<float>(width) / static_cast<float>(Media.windowWidth);
        Media.vresMouseYScale = static_cast<float>(height) / static_cast<float>(Media.windowHeight);
    }
}

void Flip(int sync) {
    // Sync -1 asks for the display's own timing. A windowed rate then sleeps until the next
    // scheduled frame time.
    if (sync == -1 && Media.softPacing) {
        Media.paceNext += static_cast<uint32_t>(Media.pacePeriod);
        Media.paceAccumulator += Media.paceRemainder;
        if (Media.paceAccumulator >= Media.paceHertz) {
            Media.paceAccumulator -= Media.paceHertz;
            Media.paceNext += 1;
        }
        // Differences of wrapping readings stay right across the 32-bit wrap.
        int wait = static_cast<int>(Media.paceNext - static_cast<uint32_t>(Millis()));
        // A clock that jumped back never makes a frame wait longer than one period.
        wait = std::min(wait, Media.pacePeriod + 1);
        // When the frame is late, wait is 0 or less. Subtracting it moves paceNext up to now, so
        // later frames are not rushed to catch up.
        if (wait > 0) SleepMs(wait);
        else Media.paceNext -= static_cast<uint32_t>(wait);
        if (Media.render) Media.render->Present(false);
    } else if (Media.render) {
        // Sync 1 forces vsync and 0 turns it off; -1 uses the mode chosen at open.
        Media.render->Present(sync == -1 ? Media.vsync : sync == 1);
    }
    Media.flipCount++;
    // Events are pumped after every flip, even with no display open.
    PumpEvents();
    if (Media.headless) Media.flipWatch();
}

void Cls() {
    if (Media.render) Media.render->Clear(Media.clsRed, Media.clsGreen, Media.clsBlue);
}

void SetClsColor(int r, int g, int b) {
    Media.clsRed = std::clamp(r, 0, 255);
    Media.clsGreen = std::clamp(g, 0, 255);
    Media.clsBlue = std::clamp(b, 0, 255);
}

int DisplayPixelWidth() { return Media.render ? Media.windowWidth : 0; }
int DisplayPixelHeight() { return Media.render ? Media.windowHeight : 0; }

void FinishDrawing() {
    if (Media.render) Media.render->Finish();
}

bool RendererKeepsCorners() { return Media.render && Media.render->drawsOutlines; }

TPixmap GrabPixmap(int x, int y, int w, int h) {
    TPixmap pixmap;
    if (!Media.render) return pixmap;
    // The rectangle is clipped to the window. For example, x = -10 and w = 30 read columns 0 to
    // 20. No overlap gives an empty pixmap.
    int x0 = std::clamp(x, 0, Media.windowWidth);
    int y0 = std::clamp(y, 0, Media.windowHeight);
    int x1 = std::clamp(x + std::max(w, 0), 0, Media.windowWidth);
    int y1 = std::clamp(y + std::max(h, 0), 0, Media.windowHeight);
    if (x1 <= x0 || y1 <= y0) return pixmap;
    pixmap.width = x1 - x0;
    pixmap.height = y1 - y0;
    pixmap.pixels.assign(static_cast<size_t>(pixmap.width) * static_cast<size_t>(pixmap.height) * 4, 0);
    // A failed read returns an empty pixmap rather than the zero-filled one.
    if (!Media.render->ReadPixels(x0, y0, pixmap.width, pixmap.height, pixmap.pixels.data())) return TPixmap{};
    // The screen is opaque, whatever alpha the back end keeps.
    for (size_t i = 3; i < pixmap.pixels.size(); i += 4) pixmap.pixels[i] = 255;
    return pixmap;
}
