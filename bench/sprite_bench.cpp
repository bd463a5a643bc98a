// Sprite benchmark in the spirit of the engine test: every frame draws N
// 16x16 icon cells at zoom 2, each at a random angle and position, alpha
// blended at alpha 0 or 0.5 (transparent sprites are drawn like any other),
// in a real window without vsync. For each renderer it prints milliseconds per
// frame, the present and a finish included, and the largest N that holds
// 60 frames per second. The same workload drawn from one static vertex buffer
// with raw OpenGL is the rasterisation floor of the machine; every renderer is
// given as a ratio to it. The OpenGL renderer runs twice: drawing whole cells,
// as the floor does, and drawing only the outlines of the cells' visible
// texels ("trimmed", the default). Last, the OpenGL renderer's CPU cost per
// sprite is measured in a 1x1 window, where next to nothing is rasterised.
//
// The floor runs in a second GL context on the OpenGL renderer's own window,
// so its frames and the renderer's alternate and share whatever load the
// machine has at that moment.
#include "media/gl_loader.h"
#include "media/media.h"
#include "media/media_internal.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int BENCH_CELL = 16;
constexpr float BENCH_ZOOM = 2.0f;
constexpr double BENCH_FRAME_BUDGET_MS = 1000.0 / 60.0;
constexpr int BENCH_COUNTS[] = {1000, 5000, 10000, 20000};
constexpr float BENCH_ALPHAS[] = {0.0f, 0.5f};
constexpr int BENCH_SIZES[][2] = {{1280, 960}, {800, 600}, {1920, 1080}};
constexpr int BENCH_SIZE_COUNT = 3;
constexpr int BENCH_CPU_COUNT = 20000;
// Each figure is the median of at least BENCH_MIN_FRAMES frames, taking more
// while BENCH_FIGURE_SECONDS last.
constexpr int BENCH_WARM_FRAMES = 2;
constexpr int BENCH_MIN_FRAMES = 5;
constexpr int BENCH_MAX_FRAMES = 61;
constexpr double BENCH_FIGURE_SECONDS = 0.5;
// The OpenGL renderer and the floor, compared frame for frame, get longer.
constexpr double BENCH_PAIR_SECONDS = 1.2;
// Searches for the 60 fps load per renderer and window size, and the frame
// counts each fits its line through.
constexpr int BENCH_AT60_ROUNDS = 2;
constexpr int BENCH_FIT_POINTS = 5;

// Our OpenGL renderer with whole cells and trimmed, SDL's accelerated
// renderer and SDL's software renderer (both always draw whole cells).
constexpr int BENCH_LINES = 4;
constexpr const char* BENCH_RENDERERS[BENCH_LINES] = {"TGLRenderDriver", "TGLRenderDriver", "TD3D9RenderDriver",
                                                      "TD3D7RenderDriver"};
constexpr const char* BENCH_LABELS[BENCH_LINES] = {"TGLRenderDriver", "TGLRenderDriver trimmed", "TD3D9RenderDriver",
                                                   "TD3D7RenderDriver"};
constexpr bool BENCH_TRIMMED[BENCH_LINES] = {false, true, false, false};

// One row of results: ms per frame for each alpha and count, and the 60 fps load.
struct BenchRow {
    bool available = false;
    double ms[2][4] = {};
    int at60 = 0;
};

struct BenchState {
    int icon = 0;
    int iconFrame = 0;
    std::string iconSource;
    TPixmap iconPixels;
    double lastSubmitMs = 0;
    bool trimmed = false;  // the media layer draws cells as their outlines

    // The floor's own context and objects on the OpenGL renderer's window.
    SDL_Window* window = nullptr;
    SDL_GLContext rendererContext = nullptr;
    SDL_GLContext floorContext = nullptr;
    GLuint floorProgram = 0;
    GLuint floorVertexArray = 0;
    GLuint floorVertexBuffer = 0;
    GLuint floorIndexBuffer = 0;
    GLuint floorTexture = 0;
    int floorQuads = 0;
    float floorAlpha = -1;
};

BenchState Bench;

using BenchClock = std::chrono::steady_clock;
using FrameFunction = std::function<void(int count, float alpha)>;

double MsSince(BenchClock::time_point start) {
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) * 0.5;
}

// ---------------------------------------------------------------------------
// The icon
// ---------------------------------------------------------------------------

// A 16x16 disc with a darker rim on a transparent ground: about the coverage
// of the real icons.
TPixmap GeneratedIcon() {
    TPixmap icon;
    icon.width = BENCH_CELL;
    icon.height = BENCH_CELL;
    icon.pixels.assign(BENCH_CELL * BENCH_CELL * 4, 0);
    for (int y = 0; y < BENCH_CELL; y++) {
        for (int x = 0; x < BENCH_CELL; x++) {
            float dx = static_cast<float>(x) + 0.5f - 8.0f;
            float dy = static_cast<float>(y) + 0.5f - 8.0f;
            float d = std::sqrt(dx * dx + dy * dy);
            if (d > 7.5f) continue;
            uint8_t* p = icon.pixels.data() + (y * BENCH_CELL + x) * 4;
            bool rim = d > 6.0f;
            p[0] = static_cast<uint8_t>(rim ? 120 : 255);
            p[1] = static_cast<uint8_t>(rim ? 60 : 200 - 10 * y);
            p[2] = static_cast<uint8_t>(rim ? 20 : 40 + 12 * x);
            p[3] = 255;
        }
    }
    return icon;
}

// Loads the icon into the open display: a cell of the real icon sheet when
// the data tree has it, else the generated one (written out as a PNG, so it
// takes the same path as every other image).
bool LoadIcon() {
    const std::string sheet = std::string(SHREW_DATA_DIR) + "/Common/icons.png";
    Bench.icon = PathKind(sheet) == 1 ? LoadAnimImageFile(sheet, BENCH_CELL, BENCH_CELL, 0, 64, IMAGE_MASKED) : 0;
    if (Bench.icon) {
        Bench.iconFrame = 0;
        Bench.iconSource = "cell 0 of Files/Common/icons.png";
    } else {
        // A folder of our own, so no other run's or user's file is in the way.
        std::error_code error;
        std::string folder = (std::filesystem::temp_directory_path(error) / "sprite-bench-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) return false;
        const std::string path = folder + "/icon.png";
        const bool saved = SavePng(GeneratedIcon(), path, 1);
        Bench.icon = saved ? LoadImageFile(path, IMAGE_MASKED) : 0;
        std::filesystem::remove_all(folder, error);
        if (!saved) return false;
        Bench.iconFrame = 0;
        Bench.iconSource = "a generated 16x16 icon";
    }
    if (!Bench.icon) return false;
    // The engine test's icons are handled at their centre.
    SetImageHandle(Bench.icon, BENCH_CELL * 0.5f, BENCH_CELL * 0.5f);
    return ImagePixels(Bench.icon, Bench.iconFrame, Bench.iconPixels);
}

// ---------------------------------------------------------------------------
// Frames through the media layer
// ---------------------------------------------------------------------------

void MediaFrame(int count, float alpha) {
    BenchClock::time_point start = BenchClock::now();
    Cls();
    SetCellGeometry(Bench.trimmed ? CELLS_TRIMMED : CELLS_WHOLE);
    SetBlend(BLEND_ALPHA);
    SetColor(255, 255, 255);
    SetAlpha(alpha);
    int width = Media.vresWidth;
    int height = Media.vresHeight;
    SetDrawScale(BENCH_ZOOM, BENCH_ZOOM);
    for (int i = 0; i < count; i++) {
        SetDrawRotation(static_cast<float>(RandRange(1, 360)));
        int y = RandRange(1, height);
        int x = RandRange(1, width);
        DrawImageAt(Bench.icon, static_cast<float>(x), static_cast<float>(y), Bench.iconFrame);
    }
    Bench.lastSubmitMs = MsSince(start);
    Flip(0);
    FinishDrawing();
}

// ---------------------------------------------------------------------------
// The floor: one static vertex buffer, one draw call, raw OpenGL, with the
// cheapest shading that draws the same picture (as the renderer's).
// ---------------------------------------------------------------------------

const char* const FLOOR_VERTEX_SHADER = R"(#version 330 core
uniform vec2 scale;
uniform vec2 offset;
in vec2 position;
in vec2 texCoord;
in vec4 colour;
noperspective out vec2 fragTexCoord;
flat out vec4 fragColour;
void main() {
    fragTexCoord = texCoord;
    fragColour = colour;
    gl_Position = vec4(position * scale + offset, 0.0, 1.0);
}
)";

const char* const FLOOR_FRAGMENT_SHADER = R"(#version 330 core
uniform sampler2D image;
noperspective in vec2 fragTexCoord;
flat in vec4 fragColour;
out vec4 outColour;
void main() {
    outColour = texture(image, fragTexCoord) * fragColour;
}
)";

struct FloorVertex {
    float x, y;
    float u, v;
    uint8_t r, g, b, a;
};

GLuint FloorShader(GLenum kind, const char* source) {
    GLuint shader = sglCreateShader(kind);
    sglShaderSource(shader, 1, &source, nullptr);
    sglCompileShader(shader);
    GLint ok = GL_FALSE;
    sglGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        sglDeleteShader(shader);
        return 0;
    }
    return shader;
}

void UseRendererContext() { SDL_GL_MakeCurrent(Bench.window, Bench.rendererContext); }
void UseFloorContext() { SDL_GL_MakeCurrent(Bench.window, Bench.floorContext); }

void CloseFloor() {
    if (Bench.floorContext) {
        UseFloorContext();
        sglDeleteProgram(Bench.floorProgram);
        sglDeleteBuffers(1, &Bench.floorVertexBuffer);
        sglDeleteBuffers(1, &Bench.floorIndexBuffer);
        sglDeleteTextures(1, &Bench.floorTexture);
        sglDeleteVertexArrays(1, &Bench.floorVertexArray);
        UseRendererContext();
        SDL_GL_DeleteContext(Bench.floorContext);
    }
    Bench.floorContext = nullptr;
    Bench.floorProgram = Bench.floorVertexArray = Bench.floorVertexBuffer = 0;
    Bench.floorIndexBuffer = Bench.floorTexture = 0;
    Bench.floorQuads = 0;
    Bench.floorAlpha = -1;
}

// A second context on the OpenGL renderer's window of width x height, left
// current. Sprites are placed over an area of areaWidth x areaHeight that
// spans the window, as the media layer's virtual area does.
bool OpenFloor(int width, int height, int areaWidth, int areaHeight) {
    Bench.window = static_cast<SDL_Window*>(PlatformWindow());
    Bench.rendererContext = SDL_GL_GetCurrentContext();
    if (!Bench.window || !Bench.rendererContext) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    Bench.floorContext = SDL_GL_CreateContext(Bench.window);
    if (!Bench.floorContext) return false;
    UseFloorContext();
    SDL_GL_SetSwapInterval(0);
    GLuint vertex = FloorShader(GL_VERTEX_SHADER, FLOOR_VERTEX_SHADER);
    GLuint fragment = FloorShader(GL_FRAGMENT_SHADER, FLOOR_FRAGMENT_SHADER);
    if (!vertex || !fragment || !sglGenVertexArrays) {
        CloseFloor();
        return false;
    }
    Bench.floorProgram = sglCreateProgram();
    sglAttachShader(Bench.floorProgram, vertex);
    sglAttachShader(Bench.floorProgram, fragment);
    sglBindAttribLocation(Bench.floorProgram, 0, "position");
    sglBindAttribLocation(Bench.floorProgram, 1, "texCoord");
    sglBindAttribLocation(Bench.floorProgram, 2, "colour");
    sglLinkProgram(Bench.floorProgram);
    sglDeleteShader(vertex);
    sglDeleteShader(fragment);
    sglUseProgram(Bench.floorProgram);
    sglUniform1i(sglGetUniformLocation(Bench.floorProgram, "image"), 0);
    // The viewport reaches past the window as the renderer's does, so that
    // sprites over the edges take the same (fast) path through the GL.
    GLint maxViewport[2] = {0, 0};
    sglGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    int margin = std::clamp(std::min(maxViewport[0] - width, maxViewport[1] - height) / 2, 0, 1024);
    auto viewWidth = static_cast<float>(width + 2 * margin);
    auto viewHeight = static_cast<float>(height + 2 * margin);
    float toWindowX = static_cast<float>(width) / static_cast<float>(areaWidth);
    float toWindowY = static_cast<float>(height) / static_cast<float>(areaHeight);
    sglUniform2f(sglGetUniformLocation(Bench.floorProgram, "scale"), 2.0f * toWindowX / viewWidth,
                 -2.0f * toWindowY / viewHeight);
    sglUniform2f(sglGetUniformLocation(Bench.floorProgram, "offset"), 2.0f * static_cast<float>(margin) / viewWidth - 1.0f,
                 1.0f - 2.0f * static_cast<float>(margin) / viewHeight);
    sglViewport(-margin, -margin, width + 2 * margin, height + 2 * margin);

    sglGenVertexArrays(1, &Bench.floorVertexArray);
    sglBindVertexArray(Bench.floorVertexArray);
    sglGenBuffers(1, &Bench.floorVertexBuffer);
    sglGenBuffers(1, &Bench.floorIndexBuffer);
    sglBindBuffer(GL_ARRAY_BUFFER, Bench.floorVertexBuffer);
    sglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Bench.floorIndexBuffer);
    auto stride = static_cast<GLsizei>(sizeof(FloorVertex));
    sglEnableVertexAttribArray(0);
    sglEnableVertexAttribArray(1);
    sglEnableVertexAttribArray(2);
    sglVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(FloorVertex, x)));
    sglVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(FloorVertex, u)));
    sglVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                           reinterpret_cast<const void*>(offsetof(FloorVertex, r)));

    // The same cell, sampled like the crisp icons: nearest, clamped.
    sglActiveTexture(GL_TEXTURE0);
    sglGenTextures(1, &Bench.floorTexture);
    sglBindTexture(GL_TEXTURE_2D, Bench.floorTexture);
    sglPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    sglTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Bench.iconPixels.width, Bench.iconPixels.height, 0, GL_RGBA,
                  GL_UNSIGNED_BYTE, Bench.iconPixels.pixels.data());
    sglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    sglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    sglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    sglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    sglDisable(GL_DEPTH_TEST);
    sglEnable(GL_BLEND);
    sglBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    sglClearColor(0, 0, 0, 1);
    return sglGetError() == GL_NO_ERROR;
}

// Fills the static buffer with `count` sprites placed as the media layer places
// them: centre handle, zoom, rotation, random position.
void BuildFloor(int count, float alpha, int width, int height) {
    std::vector<FloorVertex> vertices;
    vertices.reserve(static_cast<size_t>(count) * 4);
    std::vector<GLuint> indices;
    indices.reserve(static_cast<size_t>(count) * 6);
    auto a = static_cast<uint8_t>(std::lround(alpha * 255.0f));
    const float half = BENCH_CELL * 0.5f;
    const float corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    const float texCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < count; i++) {
        double theta = RandRange(1, 360) * 3.14159265358979323846 / 180.0;
        auto ix = static_cast<float>(std::cos(theta) * BENCH_ZOOM);
        auto iy = static_cast<float>(-std::sin(theta) * BENCH_ZOOM);
        auto jx = static_cast<float>(std::sin(theta) * BENCH_ZOOM);
        auto jy = static_cast<float>(std::cos(theta) * BENCH_ZOOM);
        auto y = static_cast<float>(RandRange(1, height));
        auto x = static_cast<float>(RandRange(1, width));
        auto base = static_cast<GLuint>(vertices.size());
        for (int c = 0; c < 4; c++) {
            float u = corners[c][0];
            float v = corners[c][1];
            vertices.push_back({x + u * ix + v * iy, y + u * jx + v * jy, texCoords[c][0], texCoords[c][1], 255,
                                255, 255, a});
        }
        for (GLuint k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + k);
    }
    sglBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(FloorVertex)), vertices.data(),
                  GL_STATIC_DRAW);
    sglBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                  GL_STATIC_DRAW);
    Bench.floorQuads = count;
    Bench.floorAlpha = alpha;
}

void FloorFrame(int count, float alpha, int width, int height) {
    UseFloorContext();
    if (count > Bench.floorQuads || alpha != Bench.floorAlpha)
        BuildFloor(std::max(count, BENCH_COUNTS[3]), alpha, width, height);
    sglClear(GL_COLOR_BUFFER_BIT);
    sglDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_INT, nullptr);
    SDL_GL_SwapWindow(Bench.window);
    PumpEvents();
    sglFinish();
    UseRendererContext();
}

// ---------------------------------------------------------------------------
// Measuring
// ---------------------------------------------------------------------------

// Milliseconds of the process's CPU time (all threads) so far.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Median wall-clock and CPU milliseconds of one frame.
struct FrameCost {
    double wallMs = 0;
    double cpuMs = 0;
};

// The median frame of each frame function, their frames taken in turn (in
// alternating order) so that they share whatever else the machine is doing.
// Figures are taken over at least `seconds`.
std::vector<FrameCost> MeasureTogether(const std::vector<FrameFunction>& frames, int count, float alpha,
                                       double seconds = BENCH_FIGURE_SECONDS) {
    for (int i = 0; i < BENCH_WARM_FRAMES; i++)
        for (const FrameFunction& frame : frames) frame(count, alpha);
    std::vector<std::vector<double>> wall(frames.size());
    std::vector<std::vector<double>> cpu(frames.size());
    BenchClock::time_point begin = BenchClock::now();
    for (int n = 0; n < BENCH_MAX_FRAMES; n++) {
        if (n >= BENCH_MIN_FRAMES && MsSince(begin) > seconds * 1000.0) break;
        for (size_t i = 0; i < frames.size(); i++) {
            size_t f = n % 2 ? frames.size() - 1 - i : i;
            double cpuStart = ProcessCpuMs();
            BenchClock::time_point start = BenchClock::now();
            frames[f](count, alpha);
            wall[f].push_back(MsSince(start));
            cpu[f].push_back(ProcessCpuMs() - cpuStart);
        }
    }
    std::vector<FrameCost> costs;
    for (size_t f = 0; f < frames.size(); f++) costs.push_back({Median(wall[f]), Median(cpu[f])});
    return costs;
}

double Measure(const FrameFunction& frame, int count, float alpha) {
    return MeasureTogether({frame}, count, alpha)[0].wallMs;
}

// The largest count whose frames take no longer than a 60 fps frame, with
// transparent sprites as in the engine test. Doubling brackets it; then a
// straight line through frame times across the bracket, which uses every
// measurement instead of trusting the last few as a bisection would.
int LargestAt60(const FrameFunction& frame) {
    int low = 0;
    int high = 250;
    while (Measure(frame, high, 0.0f) <= BENCH_FRAME_BUDGET_MS) {
        low = high;
        high *= 2;
        if (high > 1000000) return low;
    }
    if (low == 0) low = high / 2;
    double sumN = 0, sumT = 0, sumNN = 0, sumNT = 0;
    for (int i = 0; i < BENCH_FIT_POINTS; i++) {
        double n = low + (high - low) * static_cast<double>(i) / (BENCH_FIT_POINTS - 1);
        double t = Measure(frame, static_cast<int>(n), 0.0f);
        sumN += n;
        sumT += t;
        sumNN += n * n;
        sumNT += n * t;
    }
    double points = BENCH_FIT_POINTS;
    double slope = (points * sumNT - sumN * sumT) / (points * sumNN - sumN * sumN);
    double intercept = (sumT - slope * sumN) / points;
    if (!(slope > 0)) return low;
    double n = (BENCH_FRAME_BUDGET_MS - intercept) / slope;
    return static_cast<int>(std::clamp(n, static_cast<double>(low) / 2, static_cast<double>(high) * 2));
}

bool OpenBenchDisplay(int line, int width, int height) {
    const char* renderer = BENCH_RENDERERS[line];
    SelectRenderer(renderer);
    if (SelectedRenderer() != renderer || !OpenDisplay(width, height, 0, 0)) return false;
    SetWindowTitle(std::string("Sprite benchmark: ") + BENCH_LABELS[line]);
    Bench.trimmed = BENCH_TRIMMED[line];
    if (!LoadIcon()) {
        CloseDisplay();
        return false;
    }
    return true;
}

// A frame of the OpenGL renderer with whole cells or trimmed ones.
FrameFunction OpenGlFrame(bool trimmed) {
    return [trimmed](int n, float a) {
        Bench.trimmed = trimmed;
        MediaFrame(n, a);
    };
}

// The table rows of the OpenGL renderer (whole and trimmed) and of the
// floor, frame for frame in the same window.
void MeasureOpenGlAndFloor(int width, int height, BenchRow& whole, BenchRow& trimmed, BenchRow& floor) {
    if (!OpenBenchDisplay(0, width, height)) return;
    bool haveFloor = OpenFloor(width, height, width, height);
    UseRendererContext();
    std::vector<FrameFunction> frames = {OpenGlFrame(false), OpenGlFrame(true)};
    if (haveFloor) frames.push_back([=](int n, float a) { FloorFrame(n, a, width, height); });
    for (int a = 0; a < 2; a++) {
        for (int c = 0; c < 4; c++) {
            std::vector<FrameCost> cost =
                MeasureTogether(frames, BENCH_COUNTS[c], BENCH_ALPHAS[a], BENCH_PAIR_SECONDS);
            whole.ms[a][c] = cost[0].wallMs;
            trimmed.ms[a][c] = cost[1].wallMs;
            if (haveFloor) floor.ms[a][c] = cost[2].wallMs;
        }
    }
    whole.available = trimmed.available = true;
    floor.available = haveFloor;
    CloseFloor();
    CloseDisplay();
}

void MeasureRenderer(int line, int width, int height, BenchRow& row) {
    if (!OpenBenchDisplay(line, width, height)) return;
    for (int a = 0; a < 2; a++)
        for (int c = 0; c < 4; c++) row.ms[a][c] = Measure(MediaFrame, BENCH_COUNTS[c], BENCH_ALPHAS[a]);
    row.available = true;
    CloseDisplay();
}

// The 60 fps load of a line, or of the floor (line -1) in the OpenGL
// renderer's window; 0 when it cannot be opened.
int SearchAt60(int line, int width, int height) {
    if (!OpenBenchDisplay(std::max(line, 0), width, height)) return 0;
    int found = 0;
    if (line >= 0) {
        found = LargestAt60(MediaFrame);
    } else if (OpenFloor(width, height, width, height)) {
        found = LargestAt60([=](int n, float a) { FloorFrame(n, a, width, height); });
        CloseFloor();
    }
    CloseDisplay();
    return found;
}

// ---------------------------------------------------------------------------
// Printing
// ---------------------------------------------------------------------------

void PrintRow(const char* label, const BenchRow& row, const BenchRow* floor) {
    if (!row.available) {
        std::printf("  %-22s  unavailable\n", label);
        return;
    }
    for (int a = 0; a < 2; a++) {
        std::printf("  %-22s %4.1f ", a == 0 ? label : "", static_cast<double>(BENCH_ALPHAS[a]));
        for (int c = 0; c < 4; c++) {
            if (floor && floor->available && floor->ms[a][c] > 0)
                std::printf(" %8.2f (%4.2f)", row.ms[a][c], row.ms[a][c] / floor->ms[a][c]);
            else
                std::printf(" %8.2f       ", row.ms[a][c]);
        }
        if (a == 0) {
            std::printf(" %7d", row.at60);
            if (floor && floor->available && floor->at60 > 0)
                std::printf(" (%4.2f)", static_cast<double>(row.at60) / floor->at60);
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

}  // namespace

int main() {
    BenchClock::time_point runStart = BenchClock::now();
    SetWindowTitle("Sprite benchmark");
    EnsurePlatform();
    if (!Media.platformReady || !std::getenv("DISPLAY")) {
        std::printf("sprite_bench needs an X display (run it through `make bench`).\n");
        return 1;
    }
    SeedRandom(4660);

    std::printf("Sprite benchmark: N icon cells of 16x16 at zoom 2 per frame, random angle and position,\n"
                "alpha blended at alpha 0 and 0.5, in a window without vsync.\n"
                "Milliseconds per frame (median), present and finish included; (ratio to the floor).\n"
                "The floor is the same workload from one static vertex buffer in one raw OpenGL draw call.\n");

    double glOverFloor[BENCH_SIZE_COUNT][2] = {};  // [size][alpha] at N = 10000, whole cells
    int at60[BENCH_SIZE_COUNT][BENCH_LINES] = {};
    int floorAt60[BENCH_SIZE_COUNT] = {};
    bool iconNamed = false;

    for (int s = 0; s < BENCH_SIZE_COUNT; s++) {
        int width = BENCH_SIZES[s][0];
        int height = BENCH_SIZES[s][1];
        BenchRow floor;
        BenchRow rows[BENCH_LINES];
        MeasureOpenGlAndFloor(width, height, rows[0], rows[1], floor);
        if (!iconNamed && !Bench.iconSource.empty()) {
            std::printf("Icon: %s.\n", Bench.iconSource.c_str());
            iconNamed = true;
        }
        for (int r = 2; r < BENCH_LINES; r++) MeasureRenderer(r, width, height, rows[r]);

        // The 60 fps loads, in rounds of alternating order; background load
        // only ever lowers a count, so each keeps its best round.
        for (int round = 0; round < BENCH_AT60_ROUNDS; round++) {
            for (int i = 0; i <= BENCH_LINES; i++) {
                int r = round % 2 ? BENCH_LINES - 1 - i : i - 1;  // -1 is the floor
                BenchRow& row = r < 0 ? floor : rows[r];
                if (row.available) row.at60 = std::max(row.at60, SearchAt60(r, width, height));
            }
        }

        std::printf("\n%dx%d%*s alpha   N=%-5d         N=%-5d         N=%-5d         N=%-5d    60 fps\n", width,
                    height, 13, "", BENCH_COUNTS[0], BENCH_COUNTS[1], BENCH_COUNTS[2], BENCH_COUNTS[3]);
        PrintRow("floor (static buffer)", floor, nullptr);
        for (int r = 0; r < BENCH_LINES; r++) PrintRow(BENCH_LABELS[r], rows[r], &floor);
        if (floor.available && rows[0].available) {
            glOverFloor[s][0] = rows[0].ms[0][2] / floor.ms[0][2];
            glOverFloor[s][1] = rows[0].ms[1][2] / floor.ms[1][2];
        }
        for (int r = 0; r < BENCH_LINES; r++) at60[s][r] = rows[r].available ? rows[r].at60 : 0;
        floorAt60[s] = floor.available ? floor.at60 : 0;
    }

    // CPU cost: a 1x1 window over the usual virtual area, so sprites cover
    // next to no pixels and the frame time is the submission's. For OpenGL the
    // floor runs beside it: what the GL itself spends on the vertices.
    std::printf("\nCost per sprite in a 1x1 window, N=%d, in microseconds: wall clock of the whole frame,\n"
                "of the drawing calls alone, and CPU time of the whole frame (all threads)\n",
                BENCH_CPU_COUNT);
    double glCpu = 0;
    const int areaWidth = BENCH_SIZES[0][0];
    const int areaHeight = BENCH_SIZES[0][1];
    auto printCost = [](const char* label, const FrameCost& cost, double submitMs) {
        double scale = 1000.0 / BENCH_CPU_COUNT;
        if (submitMs >= 0)
            std::printf("  %-22s %7.3f  %7.3f  %7.3f\n", label, cost.wallMs * scale, submitMs * scale, cost.cpuMs * scale);
        else
            std::printf("  %-22s %7.3f  %7s  %7.3f\n", label, cost.wallMs * scale, "", cost.cpuMs * scale);
    };
    for (int r = 0; r < BENCH_LINES; r++) {
        if (!OpenBenchDisplay(r, 1, 1)) {
            std::printf("  %-22s  unavailable\n", BENCH_LABELS[r]);
            continue;
        }
        SetVirtualArea(areaWidth, areaHeight);
        std::vector<double> submit;
        std::vector<FrameFunction> frames = {[&](int n, float a) {
            MediaFrame(n, a);
            submit.push_back(Bench.lastSubmitMs);
        }};
        bool haveFloor = r == 0 && OpenFloor(1, 1, areaWidth, areaHeight);
        if (r == 0) UseRendererContext();
        if (haveFloor) frames.push_back([&](int n, float a) { FloorFrame(n, a, areaWidth, areaHeight); });
        std::vector<FrameCost> cost = MeasureTogether(frames, BENCH_CPU_COUNT, 0.0f);
        if (r == 0) glCpu = cost[0].wallMs * 1000.0 / BENCH_CPU_COUNT;
        printCost(BENCH_LABELS[r], cost[0], Median(submit));
        if (haveFloor) printCost("floor (static buffer)", cost[1], -1);
        if (r == 0) CloseFloor();
        CloseDisplay();
    }

    std::printf("\nTargets\n");
    std::printf("  TGLRenderDriver / floor at N=10000, 1280x960: %.3f at alpha 0, %.3f at alpha 0.5 (at most 1.05)\n",
                glOverFloor[0][0], glOverFloor[0][1]);
    std::printf("  TGLRenderDriver / floor at N=10000, 800x600:  %.3f at alpha 0, %.3f at alpha 0.5\n", glOverFloor[1][0],
                glOverFloor[1][1]);
    for (int s = 0; s < BENCH_SIZE_COUNT; s++) {
        double ratio = at60[s][2] > 0 ? static_cast<double>(at60[s][0]) / at60[s][2] : 0.0;
        std::printf("  Sprites at 60 fps, TGLRenderDriver / TD3D9RenderDriver, %dx%d: %d / %d = %.2f (at least 1.15)\n",
                    BENCH_SIZES[s][0], BENCH_SIZES[s][1], at60[s][0], at60[s][2], ratio);
    }
    for (int s = 0; s < BENCH_SIZE_COUNT; s++) {
        double ratio = floorAt60[s] > 0 ? static_cast<double>(at60[s][1]) / floorAt60[s] : 0.0;
        std::printf("  Sprites at 60 fps, TGLRenderDriver trimmed / floor, %dx%d: %d / %d = %.2f (at least 1.5)\n",
                    BENCH_SIZES[s][0], BENCH_SIZES[s][1], at60[s][1], floorAt60[s], ratio);
    }
    std::printf("  TGLRenderDriver cost per sprite in a 1x1 window: %.3f us (at most 0.3)\n", glCpu);
    std::printf("\nTotal run time %.0f s\n", MsSince(runStart) / 1000.0);
    ResetMedia();
    return 0;
}
