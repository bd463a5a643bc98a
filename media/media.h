// The media layer: the one set of services the whole program is written on.
// A window or full screen with a 2D renderer, a drawing state, images and image
// fonts, polled keyboard/mouse/joystick input, sounds on channels, files as line
// streams, a millisecond clock, a reproducible random generator and text helpers.
// Back ends (SDL2, OpenGL, OpenAL, libpng, FreeType, libvorbisfile) stay behind
// this header: no platform type appears here.
//
// Handles (images, fonts, sounds, channels, streams) are small integers; 0 is
// empty, and every operation accepts 0 and does nothing.
// Texts are byte strings, one byte per character (Latin-1).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------

constexpr int BLEND_MASK = 1;   // no blending; pixels with alpha below 0.5 are not drawn
constexpr int BLEND_SOLID = 2;  // no blending, no alpha test
constexpr int BLEND_ALPHA = 3;  // source x alpha + destination x (1 - alpha)
constexpr int BLEND_LIGHT = 4;  // additive: source x alpha + destination
constexpr int BLEND_SHADE = 5;  // multiplicative: destination x source

constexpr int IMAGE_MASKED = 1;     // pixels of the mask colour become transparent
constexpr int IMAGE_FILTERED = 2;   // bilinear filtering when scaled
constexpr int IMAGE_MIPMAPPED = 4;  // mip-mapped minification
constexpr int IMAGE_DYNAMIC = 8;    // frames may be replaced at run time
constexpr int IMAGE_DEFAULT = IMAGE_MASKED | IMAGE_FILTERED;  // used when a caller passes -1

constexpr int SOUNDFLAG_LOOP = 1;  // every playback of the sound loops

// Windows virtual-key codes used by name in the program.
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_TAB = 9;
constexpr int KEY_RETURN = 13;
constexpr int KEY_SHIFT = 16;
constexpr int KEY_CONTROL = 17;
constexpr int KEY_ALT = 18;
constexpr int KEY_PAUSE = 19;
constexpr int KEY_CAPSLOCK = 20;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_SPACE = 32;
constexpr int KEY_PAGEUP = 33;
constexpr int KEY_PAGEDOWN = 34;
constexpr int KEY_END = 35;
constexpr int KEY_HOME = 36;
constexpr int KEY_LEFT = 37;
constexpr int KEY_UP = 38;
constexpr int KEY_RIGHT = 39;
constexpr int KEY_DOWN = 40;
constexpr int KEY_INSERT = 45;
constexpr int KEY_DELETE = 46;
// Digits and letters are their characters' codes ('0'..'9', 'A'..'Z').
constexpr int KEY_1 = '1';
constexpr int KEY_2 = '2';
constexpr int KEY_3 = '3';
constexpr int KEY_C = 'C';
constexpr int KEY_V = 'V';
constexpr int KEY_X = 'X';
constexpr int KEY_Z = 'Z';
constexpr int KEY_F1 = 112;
constexpr int KEY_F2 = 113;
constexpr int KEY_F3 = 114;
constexpr int KEY_F4 = 115;
constexpr int KEY_F11 = 122;
constexpr int KEY_F12 = 123;
constexpr int KEY_LSHIFT = 160;
constexpr int KEY_RSHIFT = 161;
constexpr int KEY_LCONTROL = 162;
constexpr int KEY_RCONTROL = 163;
constexpr int KEY_LALT = 164;
constexpr int KEY_RALT = 165;

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// A display mode.
struct TGraphicsMode {
    int width = 0;
    int height = 0;
    int depth = 0;
    int hertz = 0;
};

// A block of screen pixels, RGBA bytes, rows top to bottom.
struct TPixmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Kinds of input record; real SDL events and test scripts both arrive as these.
enum TInputKind {
    INPUT_KEY_DOWN = 1,      // code = virtual key
    INPUT_KEY_UP,            // code = virtual key
    INPUT_CHAR,              // code = Latin-1 character
    INPUT_MOUSE_MOVE,        // x, y = window pixels
    INPUT_MOUSE_DOWN,        // code = button 1 left, 2 right, 3 middle
    INPUT_MOUSE_UP,          // code = button
    INPUT_JOY_AXIS,          // port, code = axis 0-5 (X Y Z R U V), x = -1..1
    INPUT_JOY_BUTTON_DOWN,   // port, code = button from 0
    INPUT_JOY_BUTTON_UP,     // port, code = button
    INPUT_JOY_HAT,           // port, x = fraction of a turn or -1 when centred
    INPUT_FOCUS_LOST,
    INPUT_FOCUS_GAINED,
    INPUT_CLOSE,             // the window's close button
};

// One input record. A script's record arrives in the Flip that brings
// FlipCount() to `frame` (frames 0 and 1 both arrive in the first Flip).
struct TInputEvent {
    int frame = 0;
    int kind = 0;
    int code = 0;
    float x = 0;
    float y = 0;
    int port = 0;
};

// One record of a clock script: it arrives at the first pump of events once
// the virtual clock reads at least `ms`. Waits that draw no frames (for keys
// to be let go, for a key press) still pump events and sleep, so a person's
// timing reaches them this way.
struct TTimedInput {
    uint32_t ms = 0;
    TInputEvent event;
};

// One text drawn while the headless back end keeps them: where, in which
// font and colour, in which frame (FlipCount) and at which virtual time.
struct THeadlessText {
    std::string text;
    int x = 0;
    int y = 0;
    int font = 0;
    int r = 0;
    int g = 0;
    int b = 0;
    float alpha = 0;
    int flip = 0;
    int ms = 0;
};

// What ExitProgram throws on the headless back end, so a test sees the
// program end and goes on.
struct THeadlessExit {
    int status = 0;
};

// A joystick the headless platform pretends is plugged in.
struct THeadlessJoystick {
    std::string name;
    int buttons = 0;
    int axes = 2;
};

// One call the recording audio driver kept.
struct TAudioRecord {
    std::string call;  // "Cue", "SetVolume", "SetPan", "SetRate", "SetPaused", "Stop"
    int sound = 0;     // the sound handle the channel plays
    int channel = 0;
    float value = 0;   // the volume, pan, rate or paused flag given
};

// ---------------------------------------------------------------------------
// Display
// ---------------------------------------------------------------------------

void SelectRenderer(const std::string& renderer);  // "TGLRenderDriver", "TD3D9RenderDriver", "TD3D7RenderDriver"
std::string SelectedRenderer();  // the driver name the next OpenDisplay uses
bool OpenDisplay(int width, int height, int depth, int hertz, int flags = 0);  // depth 0 = window
void CloseDisplay();  // closes the display; every image and font is freed
bool DisplayIsOpen();  // true between a successful OpenDisplay and CloseDisplay
void SetWindowTitle(const std::string& title);  // caption of the window, kept across reopenings
void SetWindowIcon(const TPixmap& icon);  // icon of the window, kept across reopenings; an empty pixmap clears it
int CountDisplayModes();  // the display's modes
TGraphicsMode GetDisplayMode(int index);  // index from 0; zeros when out of range
bool DisplayModeExists(int width, int height, int depth, int hertz);  // 0 in a field matches any value
void SetVirtualArea(int width, int height);  // drawing coordinates span the whole window
float VirtualPointerX();  // pointer position in virtual units
float VirtualPointerY();  // pointer position in virtual units
void MoveVirtualPointer(float x, float y);  // warps the pointer to a virtual position
void Flip(int sync);  // presents; sync -1 paces to the opened hertz in a window
void Cls();  // clears the viewport to the clear colour
void SetClsColor(int r, int g, int b);  // the clear colour
bool CloseRequested();  // true once after the window's close button, then false
bool FocusLost();  // true once after the window lost the keyboard focus, then false
bool DisplayAvailable();  // a desktop to open windows on (not an off-screen stand-in)
void CatchTerminationSignals();  // SIGINT, SIGTERM and SIGHUP from now on only set TerminationRequested
bool TerminationRequested();  // one of those signals arrived
int DisplayPixelWidth();  // real width of the open display in pixels
int DisplayPixelHeight();  // real height of the open display in pixels
void FinishDrawing();  // waits until the renderer has drawn everything submitted
bool RendererKeepsCorners();  // the renderer draws corners where they fall, not moved to whole pixels

// ---------------------------------------------------------------------------
// Drawing state
// ---------------------------------------------------------------------------

void SetColor(int r, int g, int b);  // drawing colour 0-255
void SetAlpha(float a);  // drawing alpha 0-1
float GetAlpha();  // current alpha
void SetBlend(int mode);  // one of the BLEND_ modes
int GetBlend();  // current blend mode
// How image cells are drawn. Trimmed (the default): in a mode where a
// transparent texel changes nothing (mask, alpha, light), a renderer that can
// covers only the outline of the cell's visible texels. Whole: every cell as
// the two triangles of its quad. Cut: the whole quad as its outline and the
// rim around it, the outline's triangles being exactly those of a trimmed
// draw (to show that the rim changes nothing). SHREW_WHOLE_CELLS=1 in the
// environment makes whole cells the default.
constexpr int CELLS_TRIMMED = 0;
constexpr int CELLS_WHOLE = 1;
constexpr int CELLS_CUT = 2;
void SetCellGeometry(int mode);  // one of the CELLS_ values; anything else is ignored
int CellGeometry();  // the CELLS_ value in force
void SetDrawRotation(float degrees);  // positive turns clockwise on screen
void SetDrawScale(float sx, float sy);  // scale of images, text and primitives
void GetDrawScale(float& sx, float& sy);  // current scale
void SetDrawOrigin(float x, float y);  // offset added to every drawing position
void SetLineWidth(float width);  // width of DrawLine

// ---------------------------------------------------------------------------
// Primitives
// ---------------------------------------------------------------------------

void DrawRect(float x, float y, float w, float h);  // filled rectangle turned about (x, y)
void DrawLine(float x1, float y1, float x2, float y2);  // line of the current width
void DrawOval(float x, float y, float w, float h);  // filled ellipse in the box
void Plot(float x, float y);  // one virtual pixel

// ---------------------------------------------------------------------------
// Images
// ---------------------------------------------------------------------------

int LoadImageFile(const std::string& path, int flags = -1);  // PNG, or 0
int LoadAnimImageFile(const std::string& path, int cellW, int cellH, int firstCell, int cellCount, int flags = -1);  // cells left to right, top to bottom
int CreateBlankImage(int width, int height, int frames = 1, int flags = -1);  // transparent frames
void GrabImageFrom(int image, int x, int y, int frame = 0);  // copies the screen rectangle at window pixel (x, y)
void FreeImage(int image);  // forgets the image; its handle is empty from now on
int ImageWidth(int image);  // pixels of one frame, 0 for empty
int ImageHeight(int image);  // pixels of one frame, 0 for empty
int ImageFrames(int image);  // number of frames, 0 for empty
void SetImageHandle(int image, float x, float y);  // the point placed at the drawing position
void SetMaskColor(int r, int g, int b);  // mask colour of images loaded from now on (black by default)
void SetAutoMidHandle(bool flag);  // new images get their handle at their centre
void DrawImageAt(int image, float x, float y, int frame = 0);  // handle lands on (x, y)
bool ImagePixels(int image, int frame, TPixmap& out);  // the frame's pixels as loaded
TPixmap GrabPixmap(int x, int y, int w, int h);  // screen pixels in window coordinates
bool SavePng(const TPixmap& pixmap, const std::string& path, int compression);  // compression 0-9
TPixmap LoadPixmap(const std::string& path);  // a PNG file as pixels; empty on failure

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

int LoadFont(const std::string& path, int size, int style = 0);  // TrueType at a pixel size, or 0
void SetDrawFont(int font);  // 0 selects the built-in font
int GetDrawFont();  // current font, 0 for the built-in one
void DrawTextAt(const std::string& text, float x, float y);  // (x, y) is the top-left of the text
int TextWidthOf(const std::string& text);  // unscaled width
int TextHeightOf();  // unscaled line height

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

int KeyHitCount(int key);  // presses since the last call for that key
bool KeyIsDown(int key);  // down state
int NextChar();  // next typed character, 0 when the queue is empty
void FlushInput();  // clears the character queue, key states and hit counts
int MouseHitCount(int button);  // presses since the last call
bool MouseIsDown(int button);  // down state
void ShowPointer();  // the system pointer over the window
void HidePointer();  // no system pointer
void PumpEvents();  // reads pending input; Flip does this too
void PostInput(const TInputEvent& event);  // the single entry of every input record

// Joysticks; ports count from 0.
int JoyCount();  // joysticks present
std::string JoyName(int port);  // device name, empty when absent
int JoyButtonMask(int port);  // (1 << buttons) - 1
bool JoyButtonDown(int button, int port);  // button from 0
float JoyAxisX(int port);  // -1..1
float JoyAxisY(int port);  // -1..1
float JoyAxisZ(int port);  // -1..1
float JoyAxisR(int port);  // -1..1
float JoyAxisU(int port);  // -1..1
float JoyAxisV(int port);  // -1..1
float JoyHat(int port);  // fraction of a turn, -1 when centred

// ---------------------------------------------------------------------------
// Audio
// ---------------------------------------------------------------------------

std::vector<std::string> AudioDriverNames();  // up to 6 drivers that open on this machine, the most useful first, "Null" last
bool AudioDriverExists(const std::string& name);  // in the list
bool SelectAudioDriver(const std::string& name);  // true when it opened
std::string SelectedAudioDriver();  // the driver in use
bool EnableOpenAL();  // loads OpenAL before an "OpenAL" driver is selected; false when absent
int LoadSoundFile(const std::string& path, int flags = 0);  // WAV or OGG, or 0
int AllocChannel();  // a free channel
int Cue(int sound, int channel = 0);  // paused playback on the channel; 0 allocates one
void Stop(int channel);  // ends playback
void SetPaused(int channel, bool paused);  // pauses or starts
void SetVolume(int channel, float volume);  // 0-1
void SetPan(int channel, float pan);  // -1 left .. 1 right
void SetRate(int channel, float rate);  // playback speed multiplier
bool Playing(int channel);  // true while the sound plays or is paused mid-way

// Offline mixing, for renders and tests: the software mixer becomes the audio
// driver without an output device, and the caller pulls what a device would
// have played, at its own pace.
bool SelectDetachedMixer(int outputRate);  // frames per second; false for a rate of 0 or less
void MixerPull(int16_t* out, int frames);  // the next frames, stereo interleaved; silence unless the software mixer is the driver

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

int OpenRead(const std::string& path);  // stream or 0
int OpenWrite(const std::string& path);  // stream or 0; replaces the file
// Replacing a file whole: the stream writes a new file beside path under a
// name no other file has, created exclusively, so no link or folder planted
// there can redirect it. CommitReplacement puts it in path's place; closing
// the stream without committing removes it, and the old file stays as it was.
int OpenReplacement(const std::string& path);  // stream or 0
bool CommitReplacement(int stream);  // flushes to disk, closes, renames over the path; false (and the new file gone) on any failure
// An advisory lock on path (created when missing), held until CloseStream.
// Waits up to waitMs of real time while another stream or process holds it;
// 0 when it was not taken.
int LockFile(const std::string& path, int waitMs);
std::string ReadLine(int stream);  // up to LF or a zero byte; CR dropped
void WriteLine(int stream, const std::string& text);  // text, CR, LF
bool Eof(int stream);  // nothing more to read
bool StreamFailed(int stream);  // a read or write went wrong (so an end of reading may not be the end of the file)
bool CloseStream(int stream);  // false when buffered data could not be written
bool FlushStream(int stream, bool toDisk = true);  // writes buffered data, and syncs it to disk when asked
int PathKind(const std::string& path);  // 0 none, 1 file, 2 directory
bool RemoveFile(const std::string& path);  // true when removed
bool RenameFile(const std::string& from, const std::string& to);  // atomic replace
bool CopyFile(const std::string& from, const std::string& to);  // byte for byte through a replacement; false, and `to` as it was, on any failure
bool ChangeDirectory(const std::string& path);  // false leaves the folder as it was
std::string CurrentDirectory();  // with a trailing slash
bool MakeDirectory(const std::string& path);  // true when it exists afterwards
std::string ProgramDirectory();  // folder of the program file, with a trailing slash
bool FolderWritable(const std::string& path);  // an existing folder this process may create files in
std::string UserDataFolder(const std::string& program);  // the user's folder for the program's files, made when missing; "" when there is none

// ---------------------------------------------------------------------------
// Network: TCP connections over IPv4, read and written as line streams
// ---------------------------------------------------------------------------

// How long a connection may take. A server that never answers, stalls or
// sends without end must not hold the program: past a bound the stream ends
// as if the peer had closed it, keeping what arrived, and SocketFailure says
// why. While a connection waits, the window keeps answering the desktop
// (nothing is drawn; input waits for the next pump).
struct TNetLimits {
    int connectMs = 5000;   // to connect
    int idleMs = 10000;     // without a byte, reading or writing
    int totalMs = 15000;    // from the socket's creation to the end of the stream
    size_t maxBytes = 65536;  // read in all
};
void SetNetLimits(const TNetLimits& limits);  // the bounds of every connection and stream from now on
TNetLimits NetLimits();  // the bounds in force
// Requests that must end within one bound together (the table's fetch and
// the submission after it): from BeginNetBudget to EndNetBudget every
// connection ends by the budget's end as well as by its own bounds, and none
// is tried once the budget is spent.
void BeginNetBudget(int totalMs);
void EndNetBudget();
// Sockets are handles too (0 none); a handle is never reused in a run.
int OpenSocket();  // a new TCP socket, or 0
uint32_t ResolveHost(const std::string& host);  // the first IPv4 address, as a number (127.0.0.1 = 0x7F000001); 0 when unknown
bool ConnectSocket(int socket, uint32_t address, int port);  // false when refused, unreachable or out of time
// A line stream over a connected socket: WriteLine, ReadLine, Eof and
// CloseStream work on it as on a file, and closing it closes the socket.
// ReadLine keeps zero bytes (only LF ends a line; CR is dropped).
int SocketStream(int socket);  // stream or 0
void CloseSocket(int socket);  // harmless after the stream has closed it
// Why the socket's connection failed or its stream was cut short: "" while
// nothing went wrong (a peer that closed after its answer included), else
// "connection refused", "no byte for 10000 ms", "out of time", ...
std::string SocketFailure(int socket);

// ---------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------

int Millis();  // milliseconds since start, wrapping as a 32-bit count
void SleepMs(int ms);  // negative does nothing
std::string CurrentDateText();  // "05 Mar 2026"
std::string CurrentTimeText();  // "14:03:09"

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------

void SeedRandom(int seed);  // reproducible sequences
int RandRange(int min, int max);  // inclusive, either order
double RandUnit();  // the unit draw in [0, 1)
int Trunc(double value);  // toward zero; NaN gives 0, out of range saturates
float SinDeg(float degrees);  // sine of degrees
float CosDeg(float degrees);  // cosine of degrees
int64_t MemoryInUse();  // bytes held by the media layer's tables
int64_t CollectGarbage();  // bytes given back (scratch buffers)

// ---------------------------------------------------------------------------
// Text utilities (positions are 1-based)
// ---------------------------------------------------------------------------

std::string Mid(const std::string& text, int start, int length = -1);  // from a 1-based position
std::string Left(const std::string& text, int n);  // first n characters
std::string Right(const std::string& text, int n);  // last n characters
int Instr(const std::string& text, const std::string& find, int start = 1);  // 1-based, 0 when absent
std::string Replace(const std::string& text, const std::string& find, const std::string& with);  // every occurrence
std::string Trim(const std::string& text);  // strips spaces and control characters at both ends
std::string Upper(const std::string& text);  // ASCII upper case
std::string Lower(const std::string& text);  // ASCII lower case
std::string Chr(int code);  // one character, code taken modulo 256
int Asc(const std::string& text);  // code of the first character, -1 when empty
std::string Str(int64_t value);  // decimal
int ToInt(const std::string& text);  // leading decimal number, 0 when none; saturates
float ToFloat(const std::string& text);  // leading decimal number, 0 when none
std::string Hex(uint32_t value);  // 8 upper-case hex digits

// What GetField answers for a field the text does not have.
inline const char* const FIELD_END = "-+-";
// Field n (1-based; n <= 1 gives the first) of the trimmed text split at
// separator, or "-+-" when the text has fewer than n fields.
std::string GetField(const std::string& text, const std::string& separator, int n);
// Every field GetField gives for n = 1, 2, ... in one pass: element n - 1 is field n.
std::vector<std::string> GetFields(const std::string& text, const std::string& separator);
// The value of upper-case hexadecimal digits; anything else counts as its
// decimal digit value or 0. 32-bit arithmetic that wraps.
int HexValue(std::string_view text);

// ---------------------------------------------------------------------------
// Headless back end for tests: virtual clock, scripted input, in-memory
// framebuffer, recording audio driver. Chosen only by asking for it.
// ---------------------------------------------------------------------------

// Ends the process with `status`; on the headless back end it throws
// THeadlessExit instead, so a test sees the program end and goes on.
[[noreturn]] void ExitProgram(int status);
void UseHeadlessMedia();  // from now on the headless platform, renderer and recording audio
bool HeadlessMedia();  // true after UseHeadlessMedia
void UseRealMedia();  // back to the SDL platform and the selected renderer and audio
void ResetMedia();  // closes everything and returns every table to its start
void SetHeadlessClock(uint32_t ms);  // the virtual clock's reading
void SetHeadlessDateTime(int year, int month, int day, int hour, int minute, int second);  // the local time texts
void SetHeadlessDisplayModes(const std::vector<TGraphicsMode>& modes);  // what the display offers
void SetHeadlessJoysticks(const std::vector<THeadlessJoystick>& joysticks);  // plugged-in joysticks
void SetHeadlessAudioOutputs(const std::vector<std::string>& outputs);  // SDL back ends ("alsa", ...) and "openal" that pretend to open
void ScriptInput(const std::vector<TInputEvent>& events);  // delivered when Flip count reaches each frame
void ScriptInputByClock(const std::vector<TTimedInput>& events);  // delivered by any pump once the virtual clock reaches each time
// File names (the last part of a path) that cannot be opened, as a file
// without permission: for reading (OpenRead), or for writing (OpenWrite and
// OpenReplacement). Only on the headless back end; ResetMedia clears them.
void SetHeadlessFileFaults(const std::vector<std::string>& unreadable, const std::vector<std::string>& unwritable);
int FlipCount();  // Flips since the media layer was reset
void KeepHeadlessTexts(bool keep);  // from now on keep (or stop keeping) every text drawn; ResetMedia stops and forgets
const std::vector<THeadlessText>& HeadlessTexts();  // the texts kept, in drawing order
void ClearHeadlessTexts();  // forgets the texts kept
void SetHeadlessFlipWatch(void (*watch)());  // called at the end of every Flip; ResetMedia puts back the one that does nothing
void SetHeadlessQuadCost(double microseconds);  // virtual time each quad drawn takes; ResetMedia puts back 0
const std::vector<TAudioRecord>& AudioRecords();  // what the recording driver kept
void ClearAudioRecords();  // forgets the records
