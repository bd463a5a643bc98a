// Each real renderer draws the same small scene in a real window (under X;
// skipped without a display), and its grabbed pixels must match what the
// headless renderer draws for the same calls, within a tolerance that allows
// for edge rounding and filtering differences between back ends.
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "media/media.h"
#include "media/media_internal.h"
#include "scratch_folder.h"
#include "trim_scene.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

constexpr int SCENE_WIDTH = 320;
constexpr int SCENE_HEIGHT = 240;

// A pixel counts as different when a channel is off by more than this...
constexpr int SCENE_CHANNEL_TOLERANCE = 12;
// ...and the pictures match while such pixels (all on shape edges in
// practice) stay below this share of the window.
constexpr double SCENE_DIFFERENT_SHARE = 0.02;
// The mean channel difference over the whole window.
constexpr double SCENE_MEAN_TOLERANCE = 1.5;

// Back to the SDL platform after a headless rendering, so that the next
// test in this process opens real windows again.
void BackToRealMedia() {
    ResetMedia();
    UseRealMedia();
}

std::string WritePng(const std::string& name, int w, int h, const std::vector<uint8_t>& rgba) {
    std::string path = ScratchFolder::Of(name);
    TPixmap p;
    p.width = w;
    p.height = h;
    p.pixels = rgba;
    EXPECT_TRUE(SavePng(p, path, 1));
    return path;
}

// A smooth 32x32 gradient: filtered and unfiltered sampling stay close.
std::string GradientPng() {
    std::vector<uint8_t> rgba(32 * 32 * 4);
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 32; x++) {
            uint8_t* p = rgba.data() + (y * 32 + x) * 4;
            p[0] = static_cast<uint8_t>(40 + x * 6);
            p[1] = static_cast<uint8_t>(230 - y * 5);
            p[2] = 160;
            p[3] = 255;
        }
    }
    return WritePng("window_render_gradient.png", 32, 32, rgba);
}

// A 16x16 ring: black (the mask colour) outside and in its hole.
std::string RingPng() {
    std::vector<uint8_t> rgba(16 * 16 * 4);
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            uint8_t* p = rgba.data() + (y * 16 + x) * 4;
            int dx = 2 * x - 15;
            int dy = 2 * y - 15;
            int d = dx * dx + dy * dy;
            bool ring = d <= 225 && d >= 64;
            p[0] = ring ? 250 : 0;
            p[1] = ring ? 220 : 0;
            p[2] = ring ? 30 : 0;
            p[3] = 255;
        }
    }
    return WritePng("window_render_ring.png", 16, 16, rgba);
}

// A 16x16 white ramp whose alpha climbs from left (8) to right (248).
std::string RampPng() {
    std::vector<uint8_t> rgba(16 * 16 * 4, 250);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) rgba[static_cast<size_t>((y * 16 + x) * 4 + 3)] = static_cast<uint8_t>(x * 16 + 8);
    return WritePng("window_render_ramp.png", 16, 16, rgba);
}

// The scene: clear colour, a solid rect, a rotated filtered image with alpha,
// an additive and a multiplicative draw over it, masked images, a
// mip-mapped image drawn smaller and a quad shaded from corner to corner.
TPixmap DrawScene(const std::string& gradientPath, const std::string& ringPath, const std::string& rampPath) {
    int gradient = LoadImageFile(gradientPath, IMAGE_FILTERED);
    int ring = LoadImageFile(ringPath, IMAGE_MASKED);
    int mipmapped = LoadImageFile(gradientPath, IMAGE_FILTERED | IMAGE_MIPMAPPED);
    int ramp = LoadImageFile(rampPath, 0);
    EXPECT_NE(ramp, 0);
    EXPECT_NE(gradient, 0);
    EXPECT_NE(mipmapped, 0);
    EXPECT_NE(ring, 0);
    SetImageHandle(gradient, 16, 16);
    SetImageHandle(ring, 8, 8);

    SetClsColor(30, 60, 90);
    Cls();

    SetBlend(BLEND_SOLID);
    SetColor(200, 50, 50);
    DrawRect(20, 20, 120, 80);

    SetBlend(BLEND_ALPHA);
    SetColor(255, 255, 255);
    SetAlpha(0.6f);
    SetDrawRotation(30);
    SetDrawScale(2.5f, 2.5f);
    DrawImageAt(gradient, 120, 110);
    SetDrawRotation(0);
    SetDrawScale(1, 1);

    SetBlend(BLEND_LIGHT);
    SetColor(0, 120, 40);
    SetAlpha(0.75f);
    DrawRect(100, 60, 140, 50);

    SetBlend(BLEND_SHADE);
    SetColor(255, 140, 60);
    SetAlpha(1);
    DrawRect(60, 130, 200, 70);

    SetBlend(BLEND_MASK);
    SetColor(255, 255, 255);
    SetDrawScale(3, 3);
    DrawImageAt(ring, 250, 150);
    // The alpha test cuts the ramp in half, and drops a quad whose colour
    // alpha is below one half altogether.
    DrawImageAt(ramp, 150, 195);
    SetAlpha(0.4f);
    DrawImageAt(ring, 30, 140);
    SetAlpha(1);

    SetBlend(BLEND_SOLID);
    SetDrawScale(0.75f, 0.75f);
    DrawImageAt(mipmapped, 10, 205);
    SetDrawScale(1, 1);

    // The core colours every corner alike; a renderer must still shade a quad
    // whose corners differ, red at the left to blue at the right.
    const TVertex shaded[4] = {
        {280, 10, 0, 0, 255, 0, 0, 255},
        {312, 10, 1, 0, 0, 0, 255, 255},
        {312, 42, 1, 1, 0, 0, 255, 255},
        {280, 42, 0, 1, 255, 0, 0, 255},
    };
    Media.render->DrawQuads(0, BLEND_SOLID, shaded, 1);

    return GrabPixmap(0, 0, SCENE_WIDTH, SCENE_HEIGHT);
}

class WindowRenderTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        BackToRealMedia();
    }
    void TearDown() override { BackToRealMedia(); }
};

TEST_P(WindowRenderTest, DrawsTheHeadlessPicture) {
    const std::string gradientPath = GradientPng();
    const std::string ringPath = RingPng();
    const std::string rampPath = RampPng();

    SelectRenderer(GetParam());
    ASSERT_EQ(SelectedRenderer(), GetParam());
    ASSERT_TRUE(OpenDisplay(SCENE_WIDTH, SCENE_HEIGHT, 0, 0)) << GetParam() << " did not open";
    TPixmap real = DrawScene(gradientPath, ringPath, rampPath);
    Flip(0);
    CloseDisplay();

    UseHeadlessMedia();
    ResetMedia();
    ASSERT_TRUE(OpenDisplay(SCENE_WIDTH, SCENE_HEIGHT, 0, 0));
    TPixmap reference = DrawScene(gradientPath, ringPath, rampPath);
    CloseDisplay();

    ASSERT_EQ(real.width, SCENE_WIDTH);
    ASSERT_EQ(real.height, SCENE_HEIGHT);
    ASSERT_EQ(reference.width, SCENE_WIDTH);
    ASSERT_EQ(reference.height, SCENE_HEIGHT);

    int different = 0;
    long long sum = 0;
    int worst = 0;
    int worstX = 0;
    int worstY = 0;
    for (int y = 0; y < SCENE_HEIGHT; y++) {
        for (int x = 0; x < SCENE_WIDTH; x++) {
            size_t i = (static_cast<size_t>(y) * SCENE_WIDTH + static_cast<size_t>(x)) * 4;
            int most = 0;
            for (size_t c = 0; c < 3; c++) {
                int d = std::abs(real.pixels[i + c] - reference.pixels[i + c]);
                sum += d;
                most = std::max(most, d);
            }
            if (most > SCENE_CHANNEL_TOLERANCE) different++;
            if (most > worst) {
                worst = most;
                worstX = x;
                worstY = y;
            }
        }
    }
    // Both pictures are kept for a look when they disagree, in the test's
    // own working folder (the build tree).
    if (different > 0) {
        std::string stem = std::string("window_render_") + GetParam();
        SavePng(real, stem + "_real.png", 1);
        SavePng(reference, stem + "_headless.png", 1);
    }
    double pixels = SCENE_WIDTH * SCENE_HEIGHT;
    double share = different / pixels;
    double mean = static_cast<double>(sum) / (pixels * 3);
    EXPECT_LE(share, SCENE_DIFFERENT_SHARE) << GetParam() << ": " << different << " pixels differ; worst by "
                                            << worst << " at (" << worstX << ", " << worstY << ")";
    EXPECT_LE(mean, SCENE_MEAN_TOLERANCE) << GetParam();

    // Inside each shape the pictures agree closely, not just on average.
    struct Probe {
        int x, y;
        const char* what;
    };
    const Probe probes[] = {
        {5, 5, "clear colour"},        {30, 30, "solid rect"},       {112, 104, "rotated image"},
        {230, 80, "additive"},         {250, 190, "multiplicative"}, {250, 150, "mask hole"},
        {250, 130, "masked ring"},     {300, 230, "untouched corner"}, {22, 217, "mip-mapped image"},
        {160, 210, "ramp below the alpha test"}, {190, 210, "ramp above the alpha test"},
        {30, 120, "masked quad of low alpha"}, {283, 25, "shaded quad, left"}, {308, 25, "shaded quad, right"},
    };
    for (const Probe& p : probes) {
        size_t i = (static_cast<size_t>(p.y) * SCENE_WIDTH + static_cast<size_t>(p.x)) * 4;
        for (size_t c = 0; c < 3; c++)
            EXPECT_NEAR(real.pixels[i + c], reference.pixels[i + c], 4) << GetParam() << ": " << p.what;
    }
}

// Every pixel of the window gets its own 1x1 quad, more quads than one batch
// or one lap of a streaming buffer holds; each must land on its pixel with
// its colour, whether the quads share one texture or change it every time.
TEST_P(WindowRenderTest, EveryQuadOfALargeFrameLands) {
    SelectRenderer(GetParam());
    ASSERT_TRUE(OpenDisplay(SCENE_WIDTH, SCENE_HEIGHT, 0, 0)) << GetParam() << " did not open";
    std::vector<uint8_t> white(4, 255);
    int dot = LoadImageFile(WritePng("window_render_dot.png", 1, 1, white), 0);
    ASSERT_NE(dot, 0);
    auto colourOf = [](int x, int y) { return Rgb{x & 255, y & 255, (x * 7 + y * 13) & 255}; };

    struct Case {
        const char* what;
        bool alternate;  // every other quad samples the image's texture
    };
    const Case cases[] = {{"one texture", false}, {"texture changes every quad", true}};
    for (const Case& c : cases) {
        SetClsColor(0, 0, 0);
        Cls();
        SetBlend(BLEND_SOLID);
        for (int y = 0; y < SCENE_HEIGHT; y++) {
            for (int x = 0; x < SCENE_WIDTH; x++) {
                Rgb want = colourOf(x, y);
                SetColor(want.r, want.g, want.b);
                if (c.alternate && (x + y) % 2) DrawImageAt(dot, static_cast<float>(x), static_cast<float>(y));
                else Plot(static_cast<float>(x), static_cast<float>(y));
            }
        }
        TPixmap got = GrabPixmap(0, 0, SCENE_WIDTH, SCENE_HEIGHT);
        ASSERT_EQ(got.width, SCENE_WIDTH) << c.what;
        int wrong = 0;
        std::string first;
        for (int y = 0; y < SCENE_HEIGHT; y++) {
            for (int x = 0; x < SCENE_WIDTH; x++) {
                const uint8_t* p = got.pixels.data() + (static_cast<size_t>(y) * SCENE_WIDTH + static_cast<size_t>(x)) * 4;
                Rgb want = colourOf(x, y);
                if (std::abs(p[0] - want.r) <= 1 && std::abs(p[1] - want.g) <= 1 && std::abs(p[2] - want.b) <= 1) continue;
                if (wrong++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(p[0]) + " " +
                            std::to_string(p[1]) + " " + std::to_string(p[2]);
            }
        }
        EXPECT_EQ(wrong, 0) << GetParam() << ", " << c.what << ": first wrong pixel " << first;
        Flip(0);
    }
}

// Images drawn as their cells' outlines give exactly the pixels of whole
// cells cut along the same outlines, in every blend mode, also when the
// window scales the area: nothing outside an outline shows. Against cells
// drawn as two triangles, the outline's own triangles interpolate texture
// coordinates with other roundings, which may move a pixel that falls on a
// texel's edge to the neighbouring texel; the scene's awkward zooms and
// turns allow a few of those and nothing more.
TEST_P(WindowRenderTest, OutlinesDrawTheSamePixelsAsWholeCells) {
    SelectRenderer(GetParam());
    ASSERT_TRUE(OpenDisplay(trim_scene::WIDTH, trim_scene::HEIGHT, 0, 0)) << GetParam() << " did not open";
    trim_scene::Images images = trim_scene::Load(trim_scene::SheetPath(), std::string(SHREW_DATA_DIR) + "/Common/icons.png");
    ASSERT_NE(images.crisp, 0);
    for (int blend : {BLEND_MASK, BLEND_SOLID, BLEND_ALPHA, BLEND_LIGHT, BLEND_SHADE}) {
        for (bool scaled : {false, true}) {
            SetVirtualArea(scaled ? trim_scene::WIDTH * 5 / 6 : trim_scene::WIDTH,
                           scaled ? trim_scene::HEIGHT * 5 / 6 : trim_scene::HEIGHT);
            std::string what = std::string(GetParam()) + ", blend " + std::to_string(blend) + (scaled ? ", scaled" : "");
            TPixmap trimmed = trim_scene::Draw(images, blend, CELLS_TRIMMED);
            TPixmap cut = trim_scene::Draw(images, blend, CELLS_CUT);
            TPixmap whole = trim_scene::Draw(images, blend, CELLS_WHOLE);
            std::string where;
            int differ = trim_scene::Differences(cut, trimmed, where);
            EXPECT_EQ(differ, 0) << what << ", against cut cells: " << where;
            int rounded = trim_scene::Differences(whole, trimmed, where);
            EXPECT_LE(rounded, trim_scene::WIDTH * trim_scene::HEIGHT / 1000) << what << ", against whole cells: " << where;
            std::printf("%s: %d of %d pixels on texel edges differ from whole cells\n", what.c_str(), rounded,
                        trim_scene::WIDTH * trim_scene::HEIGHT);
            if (differ > 0) {
                std::string stem = std::string("window_trim_") + GetParam() + "_" + std::to_string(blend);
                SavePng(cut, stem + "_cut.png", 1);
                SavePng(trimmed, stem + "_trimmed.png", 1);
            }
            Flip(0);
        }
    }
}

// The striped background draws each band only a little past the top of the
// next one where the renderer keeps corners where they fall; the picture is
// the one of whole bands, each drawn over the one before, at the window sizes
// the program uses with their virtual areas.
TEST_P(WindowRenderTest, BackgroundBandsCutShortDrawTheSamePixelsAsWholeBands) {
    struct Case {
        int width, height, virtualWidth, virtualHeight;
    };
    const Case cases[] = {{800, 600, 1280, 960}, {1920, 1080, 1600, 900}, {640, 400, 1440, 900}, {333, 250, 333, 250}};
    for (const Case& c : cases) {
        BackToRealMedia();
        SelectRenderer(GetParam());
        ASSERT_TRUE(OpenDisplay(c.width, c.height, 0, 0)) << GetParam() << " did not open";
        Display.VirtualWidth = c.virtualWidth;
        Display.VirtualHeight = c.virtualHeight;
        SetVirtualArea(c.virtualWidth, c.virtualHeight);
        const std::array<float, 3> tint = {0.8f, 1.8f, 2.1f};
        Draw.BackgroundColour = Draw.BackgroundTarget = tint;
        Cls();
        DrawBackground();
        TPixmap cut = GrabPixmap(0, 0, c.width, c.height);

        Cls();
        ResetDrawState();
        SetAngle(-45);
        for (int i = 0, brightness = 26; i <= c.virtualHeight; i += 10, brightness++) {
            SetColourAlpha(static_cast<float>(brightness) * tint[0], static_cast<float>(brightness) * tint[1],
                           static_cast<float>(brightness) * tint[2]);
            DrawRect(-100, static_cast<float>(i) * 3, static_cast<float>(c.virtualWidth) + 1800, 30);
        }
        ResetDrawState();
        TPixmap whole = GrabPixmap(0, 0, c.width, c.height);
        ASSERT_EQ(cut.pixels.size(), static_cast<size_t>(c.width) * static_cast<size_t>(c.height) * 4);
        int differ = 0;
        for (size_t k = 0; k < cut.pixels.size(); k += 4)
            if (!std::equal(&cut.pixels[k], &cut.pixels[k] + 3, &whole.pixels[k])) differ++;
        EXPECT_EQ(differ, 0) << GetParam() << " at " << c.width << "x" << c.height;
        Flip(0);
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, WindowRenderTest,
                         testing::Values("TGLRenderDriver", "TD3D9RenderDriver", "TD3D7RenderDriver"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
