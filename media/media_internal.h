// Inside the media layer: its one state record and the driver tables behind
// which the platform, renderer and audio back ends sit. Nothing outside media/
// (but tests and benchmarks that look under the hood) includes this.
#pragma once

#include "media.h"

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Platform drivers: window system, events, clock, joysticks, display modes.
// ---------------------------------------------------------------------------

struct TPlatformDriver {
    const char* name;
    bool (*Init)();
    void (*Quit)();
    uint32_t (*Ticks)();  // milliseconds since start
    void (*Sleep)(int ms);
    void (*LocalTime)(int& year, int& month, int& day, int& hour, int& minute, int& second);
    void (*PumpEvents)();  // hands every pending record to PostInput
    std::vector<TGraphicsMode> (*DisplayModes)();
    void (*ShowPointer)(bool shown);
    void (*WarpPointer)(int x, int y);  // window pixels
    void (*SetTitle)(const char* title);
    // Joysticks: the platform fills Media.joy when scanning.
    void (*OpenJoysticks)();
    // A desktop to open windows on, not an off-screen stand-in.
    bool (*DisplayReady)();
    // The window's icon (Media.windowIcon), kept across reopenings.
    void (*SetIcon)();
    // Answers the desktop while the program waits without drawing (on the
    // network): the window system's own traffic is handled, so the window is
    // never marked as not responding, and input waits in the platform's
    // queue for the next PumpEvents, in order.
    void (*KeepAnswering)();
};

extern const TPlatformDriver SdlPlatformDriver;

// Forgets a termination signal that arrived (ResetMedia, for tests).
void ForgetTermination();
extern const TPlatformDriver HeadlessPlatformDriver;

// ---------------------------------------------------------------------------
// Renderer drivers. The core transforms everything to window pixels and hands
// the driver textured quads; a driver only uploads, draws, clears, reads back
// and presents.
// ---------------------------------------------------------------------------

// One corner of a quad: window pixels, texture coordinates 0..1, colour bytes.
struct TVertex {
    float x, y;
    float u, v;
    uint8_t r, g, b, a;
};

struct TRenderDriver {
    const char* name;   // the name the program stores: "TGLRenderDriver"
    const char* shown;  // the name menus show: "OpenGL"
    bool demandOnly;    // never chosen unless asked for by name (tests)
    // Images may be drawn as the outlines of their cells (TCellOutline): the
    // renderer interpolates texture coordinates from the exact corners it is
    // given, so a cell cut along its outline shows what the whole quad shows.
    // SDL's own renderers move corners to whole pixels and texels, which
    // would shift a cut cell's texels: their images keep whole quads.
    bool drawsOutlines;
    // Opens the window (or surface) of width x height; depth 0 is a window,
    // otherwise full screen at that mode. vsync asks the present to wait.
    bool (*Open)(int width, int height, int depth, int hertz, bool vsync);
    void (*Close)();
    // Textures hold RGBA bytes, rows top to bottom. Handles start at 1.
    int (*CreateTexture)(int width, int height, const uint8_t* rgba, int imageFlags);
    void (*UpdateTexture)(int texture, int x, int y, int width, int height, const uint8_t* rgba);
    void (*DestroyTexture)(int texture);
    // Quads are four corners each (top-left, top-right, bottom-right,
    // bottom-left of the source); texture 0 draws plain colour.
    void (*DrawQuads)(int texture, int blend, const TVertex* corners, int quadCount);
    void (*Clear)(int r, int g, int b);
    bool (*ReadPixels)(int x, int y, int width, int height, uint8_t* rgba);  // window pixels, top-down
    void (*Present)(bool vsync);
    void (*Finish)();
    // Filled in by the core after Open when a driver leaves them out.
};

extern const TRenderDriver GLRenderDriver;
extern const TRenderDriver SdlAccelRenderDriver;
extern const TRenderDriver SdlSoftwareRenderDriver;
extern const TRenderDriver HeadlessRenderDriver;

// Every renderer in the order menus list them; demand-only ones last.
const std::vector<const TRenderDriver*>& RenderDrivers();

// The SDL window the platform opened for a renderer (opaque outside SDL code).
void* PlatformCreateWindow(int width, int height, int depth, int hertz, bool opengl);
void PlatformDestroyWindow();
void* PlatformWindow();

// ---------------------------------------------------------------------------
// The media layer's state.
// ---------------------------------------------------------------------------

// CELLS_TRIMMED, or CELLS_WHOLE when SHREW_WHOLE_CELLS is set in the
// environment (for comparisons).
int CellGeometryByDefault();

// The part of a cell worth drawing: a convex polygon of at most eight
// corners in texel units of the cell (0..width, 0..height), clockwise on
// screen, that holds every texel with alpha above 0 and a margin around
// them, so that whatever samples them (nearest or filtered) lies inside.
// Drawn instead of the cell's quad where a transparent texel leaves the
// target as it was; `count` 0 means the cell shows nothing at all.
struct TCellOutline {
    int count = 0;
    bool whole = false;  // the outline is the whole cell: its quad is drawn
    std::array<float, 8> x{};
    std::array<float, 8> y{};
};

// One loaded image: its frames live as cells of one texture.
struct TImage {
    int width = 0;
    int height = 0;
    int flags = 0;
    int maskR = 0, maskG = 0, maskB = 0;
    float handleX = 0, handleY = 0;
    int frames = 0;
    int texture = 0;           // renderer texture, 0 until first drawn
    int texWidth = 0;          // texture size in pixels
    int texHeight = 0;
    int columns = 1;           // frames per texture row
    std::vector<uint8_t> rgba; // texture pixels (frames with a 1-pixel gutter)
    // One per frame, made whenever a frame's pixels are set; an image without
    // them (a font atlas) is always drawn as whole quads.
    std::vector<TCellOutline> outlines;
    bool used = false;
};

struct TGlyph {
    int x = 0, y = 0, w = 0, h = 0;  // cell in the atlas
    int offsetX = 0, offsetY = 0;    // from the pen position (top of the line)
    float advance = 0;
};

struct TFont {
    int atlas = 0;  // image handle
    int lineHeight = 0;
    std::array<TGlyph, 256> glyphs{};
    bool used = false;
};

struct TStream {
    FILE* file = nullptr;
    bool writing = false;
    bool failed = false;
    // A replacement: the new file written under tempPath, renamed over
    // finalPath by CommitReplacement and removed when closed uncommitted.
    std::string tempPath;
    std::string finalPath;
    // A held lock: nothing is read or written through it.
    bool lock = false;
    // A TCP connection instead of a file (file stays null): its descriptor,
    // the bytes received but not yet read, and the bounds it ends at.
    int socket = -1;
    int socketHandle = 0;
    std::string received;
    size_t receivedAt = 0;
    size_t receivedTotal = 0;
    bool ended = false;
    uint64_t deadlineMs = 0;
};

// An open socket: its descriptor, the real time it was made, and why its
// connection or stream failed ("" while nothing went wrong).
struct TSocket {
    int fd = -1;
    uint64_t createdMs = 0;
    std::string failure;
};

struct TJoystick {
    std::string name;
    int buttons = 0;
    std::array<float, 6> axes{};
    std::array<bool, 32> buttonDown{};
    float hat = -1.0f;
    void* device = nullptr;  // platform handle
};

inline void NoFlipWatch() {}

struct MediaState {
    const TPlatformDriver* platform = &SdlPlatformDriver;
    bool platformReady = false;
    bool headless = false;

    // Display
    std::string rendererName = "TGLRenderDriver";
    const TRenderDriver* render = nullptr;  // open renderer, or null
    int windowWidth = 0;
    int windowHeight = 0;
    bool fullscreen = false;
    bool vsync = false;
    bool softPacing = false;
    int pacePeriod = 0;
    int paceRemainder = 0;
    int paceAccumulator = 0;
    int paceHertz = 0;
    uint32_t paceNext = 0;
    int flipCount = 0;
    std::string windowTitle;
    TPixmap windowIcon;
    bool closeRequested = false;
    bool focusLost = false;

    // Drawing context
    int colorRed = 255, colorGreen = 255, colorBlue = 255;
    float colorAlpha = 1.0f;
    int clsRed = 0, clsGreen = 0, clsBlue = 0;
    float lineWidth = 1.0f;
    float tformRot = 0, tformScaleX = 1, tformScaleY = 1;
    float tformIx = 1, tformIy = 0, tformJx = 0, tformJy = 1;
    // The cosine and sine of tformRotCached degrees: a new scale keeps the turn's.
    float tformRotCached = 0;
    double tformCos = 1, tformSin = 0;
    float originX = 0, originY = 0;
    int imageFont = 0;
    int blendMode = BLEND_MASK;
    int vresWidth = 0, vresHeight = 0;
    int cellGeometry = CellGeometryByDefault();  // CELLS_TRIMMED, CELLS_WHOLE or CELLS_CUT
    float vresMouseXScale = 1, vresMouseYScale = 1;
    bool autoMidHandle = false;
    int maskR = 0, maskG = 0, maskB = 0;

    // Resource tables; index 0 is never used.
    std::vector<TImage> images{1};
    std::vector<TFont> fonts{1};
    std::vector<std::unique_ptr<TStream>> streams{};
    // Open sockets by handle.
    std::map<int, TSocket> sockets{};
    int lastSocketHandle = 0;
    TNetLimits netLimits{};
    // The real time a shared budget of connections ends at; 0 for none.
    uint64_t netBudgetEndMs = 0;
    // How often a network wait has let the desktop hear from the window.
    int netWaitPumps = 0;
    int builtinFontAtlas = 0;

    // Input
    std::array<int, 256> keyHits{};
    std::array<bool, 256> keyDown{};
    std::array<uint8_t, 256> charQueue{};
    int charRead = 0;
    int charWrite = 0;
    std::array<int, 4> mouseHits{};
    std::array<bool, 4> mouseDown{};
    // A key or button pressed and let go within one pump of events still
    // reads as down until the next pump, so a quick tap is never lost: the
    // press is marked fresh for the rest of its pump, and a release of a
    // fresh press waits for the next pump.
    bool pumping = false;
    std::array<bool, 256> keyFresh{};
    std::array<bool, 256> keyLateUp{};
    std::array<bool, 4> mouseFresh{};
    std::array<bool, 4> mouseLateUp{};
    float pointerX = 0, pointerY = 0;  // window pixels
    std::vector<TJoystick> joy;
    bool pointerShown = true;

    // Headless back end
    uint32_t virtualClock = 0;
    // What tests watch on the headless back end: the texts drawn (while
    // kept), a call at the end of every Flip, and the virtual time a quad
    // costs with the cost of this frame's quads so far.
    bool keepTexts = false;
    std::vector<THeadlessText> texts;
    void (*flipWatch)() = NoFlipWatch;
    double quadCostUs = 0;
    double pendingCostUs = 0;
    int clockYear = 2026, clockMonth = 1, clockDay = 1;
    int clockHour = 12, clockMinute = 0, clockSecond = 0;
    std::vector<TGraphicsMode> headlessModes;
    std::vector<THeadlessJoystick> headlessJoysticks;
    // The audio outputs the headless platform pretends open, as the probe names them.
    std::vector<std::string> headlessAudioOutputs = {"alsa"};
    std::vector<TInputEvent> script;
    size_t scriptNext = 0;
    std::vector<TTimedInput> clockScript;
    size_t clockScriptNext = 0;
    // File names whose opening fails as a file without permission would.
    std::vector<std::string> unreadableNames;
    std::vector<std::string> unwritableNames;

    // Random generator
    int32_t randomState = 4660;
};

extern MediaState Media;

// Core helpers shared between media files.
void EnsurePlatform();
TImage* ImageAt(int handle);
TFont* FontAt(int handle);
int AddImage(TImage image);
bool UploadImage(TImage& image);
void FreeAllImagesAndFonts();
void ResetDrawingContext();
// Transforms a box (u0, v0)-(u1, v1) relative to the handle at virtual (x, y)
// into four window-pixel corners with the current colour.
void EmitQuad(int texture, float x, float y, float u0, float v0, float u1, float v1,
              float s0, float t0, float s1, float t1);
// The outline of the texels of a cell with alpha above 0 (pixels at `rgba`,
// `stride` bytes a row), widened by `margin` texels and kept inside the cell.
TCellOutline CellOutline(const uint8_t* rgba, int stride, int width, int height, float margin);
const uint8_t* BuiltinFontBits(int code, int& width, int& height);  // bit rows of a built-in glyph, bit 7 = left column
int BuiltinFontAtlas();
const TGlyph& BuiltinGlyph(int code);
int BuiltinFontLineHeight();

// Audio (audio_internal.h) forgets every sound and channel and closes its driver.
void ResetAudio();

// Key translation of the SDL platform: SDL key symbol and scancode to a
// Windows virtual-key code, 0 when the key has none.
int VirtualKeyFromSdl(int sdlKeycode, int sdlScancode);

// Puts a stream record into the first free slot; returns its handle.
int AddStreamRecord(std::unique_ptr<TStream> stream);

// Socket streams (net.cpp): the stream calls of files.cpp hand them over.
std::string SocketReadLine(TStream& stream);
void SocketWrite(TStream& stream, const std::string& bytes);
bool SocketEof(TStream& stream);
void SocketClose(TStream& stream);
