// Images drawn as the outlines of their cells' visible texels: the outlines
// themselves, and the pixels, which must be exactly those of whole cells.
#include "media/media.h"
#include "media/media_internal.h"
#include "trim_scene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// True when (x, y) lies inside the convex outline or on its edge.
bool Inside(const TCellOutline& outline, float x, float y) {
    for (int i = 0; i < outline.count; i++) {
        size_t a = static_cast<size_t>(i);
        size_t b = static_cast<size_t>((i + 1) % outline.count);
        float cross = (outline.x[b] - outline.x[a]) * (y - outline.y[a]) - (outline.y[b] - outline.y[a]) * (x - outline.x[a]);
        if (cross < 0) return false;  // clockwise on screen: inside is to the right
    }
    return true;
}

// Calls check(x, y, corners) for each visible texel of a cell of the sheet
// with the corners (x0, y0, x1, y1) of its square widened by `reach` texels
// and kept to the cell.
template <typename Check>
void ForEachVisibleSquare(const uint8_t* cell, float reach, Check check) {
    const int stride = trim_scene::CELL * 4 * 4;
    const auto side = static_cast<float>(trim_scene::CELL);
    for (int y = 0; y < trim_scene::CELL; y++) {
        for (int x = 0; x < trim_scene::CELL; x++) {
            if (cell[static_cast<size_t>(y * stride + x * 4 + 3)] == 0) continue;
            check(x, y, std::max(0.0f, static_cast<float>(x) - reach), std::max(0.0f, static_cast<float>(y) - reach),
                  std::min(side, static_cast<float>(x + 1) + reach), std::min(side, static_cast<float>(y + 1) + reach));
        }
    }
}

float Area(const TCellOutline& outline) {
    float twice = 0;
    for (int i = 0; i < outline.count; i++) {
        size_t a = static_cast<size_t>(i);
        size_t b = static_cast<size_t>((i + 1) % outline.count);
        twice += outline.x[a] * outline.y[b] - outline.x[b] * outline.y[a];
    }
    return std::fabs(twice) / 2;
}

TEST(CellOutlineTest, HoldsEveryVisibleTexelWithItsMarginAndLittleElse) {
    std::vector<uint8_t> sheet = trim_scene::SheetPixels();
    const int stride = trim_scene::CELL * 4 * 4;
    // For each cell: the margin, and at most this share of the cell's area.
    struct Case {
        int cell;
        float margin;
        float maxShare;
    };
    const Case cases[] = {{0, 0.0625f, 0.6f}, {0, 0.5625f, 0.7f}, {1, 0.0625f, 0.2f}, {2, 0.0625f, 0.25f}, {2, 0.5625f, 0.35f}};
    for (const Case& c : cases) {
        const uint8_t* cell = sheet.data() + static_cast<size_t>(c.cell * trim_scene::CELL) * 4;
        TCellOutline outline = CellOutline(cell, stride, trim_scene::CELL, trim_scene::CELL, c.margin);
        std::string what = "cell " + std::to_string(c.cell) + " margin " + std::to_string(c.margin);
        ASSERT_GE(outline.count, 3) << what;
        ASSERT_LE(outline.count, 8) << what;
        EXPECT_FALSE(outline.whole) << what;
        EXPECT_LE(Area(outline), c.maxShare * trim_scene::CELL * trim_scene::CELL) << what;
        ForEachVisibleSquare(cell, c.margin, [&](int x, int y, float x0, float y0, float x1, float y1) {
            EXPECT_TRUE(Inside(outline, x0, y0) && Inside(outline, x1, y0) && Inside(outline, x1, y1) && Inside(outline, x0, y1))
                << what << ": texel " << x << "," << y;
        });
    }
}

TEST(CellOutlineTest, EmptyCellsShowNothingAndFullOnesStayWhole) {
    std::vector<uint8_t> empty(16 * 16 * 4, 0);
    EXPECT_EQ(CellOutline(empty.data(), 64, 16, 16, 1.0f).count, 0);
    std::vector<uint8_t> full(16 * 16 * 4, 255);
    TCellOutline whole = CellOutline(full.data(), 64, 16, 16, 0.5f);
    EXPECT_TRUE(whole.whole);
    EXPECT_EQ(whole.count, 4);
    // One texel in the middle: a small box or octagon around it.
    empty[(8 * 16 + 8) * 4 + 3] = 1;
    TCellOutline dot = CellOutline(empty.data(), 64, 16, 16, 1.0f);
    EXPECT_LE(Area(dot), 9.0f);
    EXPECT_TRUE(Inside(dot, 7, 7) && Inside(dot, 10, 10));
}

// What the core hands the renderer, recorded on the headless back end: the
// quads of each DrawQuads call.
std::vector<std::vector<TVertex>> Calls;
TRenderDriver Recorder;
const TRenderDriver* Original = nullptr;

void RecordQuads(int texture, int blend, const TVertex* corners, int quadCount) {
    Calls.emplace_back(corners, corners + static_cast<size_t>(quadCount) * 4);
    Original->DrawQuads(texture, blend, corners, quadCount);
}

// The polygon a fan of quads from one corner covers (triangles repeat their
// last corner).
std::vector<TVertex> FanPolygon(const std::vector<TVertex>& quads) {
    std::vector<TVertex> polygon(quads.begin(), quads.begin() + 4);
    for (size_t q = 4; q < quads.size(); q += 4) {
        polygon.push_back(quads[q + 2]);
        polygon.push_back(quads[q + 3]);
    }
    std::vector<TVertex> corners;
    for (const TVertex& v : polygon)
        if (corners.empty() || v.x != corners.back().x || v.y != corners.back().y) corners.push_back(v);
    return corners;
}

bool SameCorner(const TVertex& a, const TVertex& b) {
    return a.x == b.x && a.y == b.y && a.u == b.u && a.v == b.v && a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class TrimDrawTest : public testing::Test {
protected:
    void SetUp() override {
        UseHeadlessMedia();
        ResetMedia();
        ASSERT_TRUE(OpenDisplay(trim_scene::WIDTH, trim_scene::HEIGHT, 0, 60));
        // A renderer that takes outlines: the headless one, recorded.
        Original = Media.render;
        Recorder = *Original;
        Recorder.DrawQuads = RecordQuads;
        Recorder.drawsOutlines = true;
        Media.render = &Recorder;
        Calls.clear();
    }
    void TearDown() override {
        if (Original) Media.render = Original;
        ResetMedia();
    }
};

// In every blend mode, turn and zoom, a trimmed image is handed over as an
// outline that holds every visible texel of the cell (with the reach of
// filtering) where the whole cell's quad puts it, its texture coordinates
// those of the quad at the same places. Modes where a transparent texel
// changes the target, mip-mapped images and cells drawn very small keep
// whole quads; a cell with nothing visible is not drawn at all.
TEST_F(TrimDrawTest, OutlinesHoldWhatTheQuadWouldShowWhereTheQuadPutsIt) {
    std::string sheet = trim_scene::SheetPath();
    std::vector<uint8_t> pixels = trim_scene::SheetPixels();
    struct Kind {
        int flags;
        float reach;  // texels beyond a visible one that sampling can still see it from
    };
    const Kind kinds[] = {{IMAGE_MASKED, 0.0f}, {IMAGE_MASKED | IMAGE_FILTERED, 0.5f}, {IMAGE_MASKED | IMAGE_FILTERED | IMAGE_MIPMAPPED, 0}};
    const float turns[] = {0, 90, 180, 30, 45, -71.3f};
    const float zooms[] = {1, 2.5f, 0.5f, 0.1f};
    for (const Kind& kind : kinds) {
        int image = LoadAnimImageFile(sheet, trim_scene::CELL, trim_scene::CELL, 0, 4, kind.flags);
        ASSERT_NE(image, 0);
        SetImageHandle(image, 5.5f, 9);
        for (int blend : {BLEND_MASK, BLEND_SOLID, BLEND_ALPHA, BLEND_LIGHT, BLEND_SHADE}) {
            for (float turn : turns) {
                for (float zoom : zooms) {
                    for (int frame = 0; frame < 4; frame++) {
                        std::string what = "flags " + std::to_string(kind.flags) + ", blend " + std::to_string(blend) +
                                           ", turn " + std::to_string(turn) + ", zoom " + std::to_string(zoom) +
                                           ", cell " + std::to_string(frame);
                        SetBlend(blend);
                        SetDrawRotation(turn);
                        SetDrawScale(zoom, zoom * 1.25f);
                        SetCellGeometry(CELLS_WHOLE);
                        Calls.clear();
                        DrawImageAt(image, 100.25f, 80.5f, frame);
                        ASSERT_EQ(Calls.size(), 1u) << what;
                        ASSERT_EQ(Calls[0].size(), 4u) << what;
                        std::array<TVertex, 4> whole = {Calls[0][0], Calls[0][1], Calls[0][2], Calls[0][3]};
                        SetCellGeometry(CELLS_TRIMMED);
                        Calls.clear();
                        DrawImageAt(image, 100.25f, 80.5f, frame);
                        bool outlined = (blend == BLEND_MASK || blend == BLEND_ALPHA || blend == BLEND_LIGHT) &&
                                        !(kind.flags & IMAGE_MIPMAPPED);
                        if (outlined && frame == 3) {
                            EXPECT_TRUE(Calls.empty()) << what << ": nothing shows";
                            continue;
                        }
                        ASSERT_EQ(Calls.size(), 1u) << what;
                        if (!outlined || zoom < 0.2f) {
                            ASSERT_EQ(Calls[0].size(), 4u) << what;
                            for (size_t c = 0; c < 4; c++) EXPECT_TRUE(SameCorner(Calls[0][c], whole[c])) << what;
                            continue;
                        }
                        const std::vector<TVertex> fan = Calls[0];
                        const std::vector<TVertex> outline = FanPolygon(fan);
                        // Cut, the same fan comes first, and the rim after it
                        // makes up the rest of the quad.
                        SetCellGeometry(CELLS_CUT);
                        Calls.clear();
                        DrawImageAt(image, 100.25f, 80.5f, frame);
                        SetCellGeometry(CELLS_TRIMMED);
                        ASSERT_EQ(Calls.size(), 1u) << what;
                        ASSERT_GE(Calls[0].size(), fan.size()) << what;
                        for (size_t c = 0; c < fan.size(); c++) EXPECT_TRUE(SameCorner(Calls[0][c], fan[c])) << what;
                        auto triangleArea = [](const TVertex& a, const TVertex& b, const TVertex& c) {
                            return std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
                        };
                        float covered = 0;
                        for (size_t q = 0; q < Calls[0].size(); q += 4) {
                            const TVertex* c = Calls[0].data() + q;
                            covered += triangleArea(c[0], c[1], c[2]) + triangleArea(c[0], c[2], c[3]);
                        }
                        float quadArea = triangleArea(whole[0], whole[1], whole[2]) + triangleArea(whole[0], whole[2], whole[3]);
                        EXPECT_NEAR(covered, quadArea, quadArea * 1e-4f) << what;
                        ASSERT_GE(outline.size(), 3u) << what;
                        ASSERT_LE(outline.size(), 8u) << what;
                        // Where a texel point of the cell lands: the quad's own map.
                        auto place = [&](float u, float v) {
                            float fu = u / trim_scene::CELL, fv = v / trim_scene::CELL;
                            return std::array<float, 2>{whole[0].x + fu * (whole[1].x - whole[0].x) + fv * (whole[3].x - whole[0].x),
                                                        whole[0].y + fu * (whole[1].y - whole[0].y) + fv * (whole[3].y - whole[0].y)};
                        };
                        // Inside the outline (either way round, as a mirrored zoom turns it).
                        auto inside = [&](std::array<float, 2> p) {
                            int sign = 0;
                            for (size_t i = 0; i < outline.size(); i++) {
                                const TVertex& a = outline[i];
                                const TVertex& b = outline[(i + 1) % outline.size()];
                                float cross = (b.x - a.x) * (p[1] - a.y) - (b.y - a.y) * (p[0] - a.x);
                                float length = std::hypot(b.x - a.x, b.y - a.y);
                                if (std::fabs(cross) <= 1e-3f * length) continue;  // on the edge
                                int s = cross > 0 ? 1 : -1;
                                if (sign != 0 && s != sign) return false;
                                sign = s;
                            }
                            return true;
                        };
                        const uint8_t* cell = pixels.data() + static_cast<size_t>(frame * trim_scene::CELL) * 4;
                        ForEachVisibleSquare(cell, kind.reach, [&](int x, int y, float u0, float v0, float u1, float v1) {
                            EXPECT_TRUE(inside(place(u0, v0)) && inside(place(u1, v0)) && inside(place(u1, v1)) &&
                                        inside(place(u0, v1)))
                                << what << ": texel " << x << "," << y;
                        });
                        // Each corner samples what the quad samples at its place.
                        float tw = whole[1].u - whole[0].u, th = whole[3].v - whole[0].v;
                        for (const TVertex& corner : outline) {
                            float dx = corner.x - whole[0].x, dy = corner.y - whole[0].y;
                            float ex = whole[1].x - whole[0].x, ey = whole[1].y - whole[0].y;
                            float fx = whole[3].x - whole[0].x, fy = whole[3].y - whole[0].y;
                            float det = ex * fy - fx * ey;
                            float a = (dx * fy - fx * dy) / det;
                            float b = (ex * dy - dx * ey) / det;
                            EXPECT_NEAR(corner.u, whole[0].u + a * tw, 1e-4f) << what;
                            EXPECT_NEAR(corner.v, whole[0].v + b * th, 1e-4f) << what;
                            EXPECT_TRUE(corner.r == whole[0].r && corner.a == whole[0].a) << what;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
