// Renderers on SDL's own 2D renderer: the accelerated one ("DirectX 9"), the
// software one on the window ("DirectX 7", for machines where no OpenGL works)
// and the software one on an in-memory surface (headless, for tests). All
// three draw textured triangles with SDL_RenderGeometry.
#include "media/media_internal.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace {

// Set by AccelOpen, SoftwareOpen or HeadlessOpen before SdlOpen runs. It decides whether a window
// or an in-memory surface is made, whether quads are cut up (every kind but SDL_KIND_ACCEL), and
// whether SdlPresent shows anything.
enum SdlRenderKind { SDL_KIND_ACCEL, SDL_KIND_SOFTWARE, SDL_KIND_HEADLESS };

// One slot of Sr.textures, found by its index. `used` marks a slot as taken so SdlCreateTexture
// can hand out freed slots again. `rgba` is kept equal to the uploaded pixels by SdlUpdateTexture,
// so the thresholded `masked` copy can be rebuilt from it after each change.
struct SdlTexture {
    SDL_Texture* texture = nullptr;
    SDL_Texture* masked = nullptr;  // alpha thresholded at 0.5, built on first masked draw
    int width = 0;
    int height = 0;
    int flags = 0;
    std::vector<uint8_t> rgba;      // kept to build the masked copy
    bool used = false;
};

// The single renderer state that all three drivers share. Quads gather in `vertices` and `indices`
// while the texture and blend stay the same, then go out in one SDL_RenderGeometry call.
// batchTexture starts at -1, so the first draw always opens a fresh batch.
struct SdlRenderState {
    SdlRenderKind kind = SDL_KIND_ACCEL;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // headless target
    // Slot 0 is filled but never handed out, so texture index 0 always means plain colour.
    std::vector<SdlTexture> textures{1};
    SDL_Texture* white = nullptr;  // plain-colour draws use a 1 x 1 white texture
    // The batch waiting for one SDL_RenderGeometry call.
    int batchTexture = -1;
    int batchBlend = -1;
    // Cleared by each corner below 255 in AppendQuad, and set back to true after every flush.
    bool batchOpaque = true;  // every corner in the batch has alpha 255
    int targetWidth = 0;      // pixels of the window or surface drawn on
    int targetHeight = 0;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

SdlRenderState Sr;

// Makes a static texture of tightly packed rows (pitch width * 4). IMAGE_FILTERED chooses linear
// rather than nearest sampling. Returns null when SDL cannot create the texture.
SDL_Texture* MakeTexture(int width, int height, const uint8_t* rgba, int flags) {
    SDL_Texture* t = SDL_CreateTexture(Sr.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, rgba, width * 4);
    SDL_SetTextureScaleMode(t, (flags & IMAGE_FILTERED) ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return t;
}

// Built lazily and cached until SdlUpdateTexture or SdlDestroyTexture drops it. Each fourth byte
// (alpha) becomes 255 from 128 up and 0 below, so 127 gives 0 and 128 gives 255. Filtering is
// turned off so that sampling cannot blend the hard edge back into partial alpha. If this returns
// null, FlushBatch falls back to the white texture.
SDL_Texture* MaskedTexture(SdlTexture& t) {
    if (!t.masked) {
        std::vector<uint8_t> cut = t.rgba;
        for (size_t i = 3; i < cut.size(); i += 4) cut[i] = cut[i] >= 128 ? 255 : 0;
        t.masked = MakeTexture(t.width, t.height, cut.data(), t.flags & ~IMAGE_FILTERED);
    }
    return t.masked;
}

// BLEND_SOLID and any value not listed draw without blending.
SDL_BlendMode SdlBlend(int blend) {
    switch (blend) {
        case BLEND_MASK: return SDL_BLENDMODE_BLEND;  // with a thresholded texture and full alpha
        case BLEND_ALPHA: return SDL_BLENDMODE_BLEND;
        case BLEND_LIGHT: return SDL_BLENDMODE_ADD;
        case BLEND_SHADE: return SDL_BLENDMODE_MOD;
        default: return SDL_BLENDMODE_NONE;
    }
}

// Draws the pending batch with one call. It discards the batch when there is no renderer. A
// texture index of 0 or one out of range draws with the white texture.
void FlushBatch() {
    if (Sr.vertices.empty() || !Sr.renderer) {
        Sr.vertices.clear();
        Sr.indices.clear();
        return;
    }
    SDL_Texture* texture = nullptr;
    SDL_BlendMode mode = SdlBlend(Sr.batchBlend);
    if (Sr.batchTexture > 0 && Sr.batchTexture < static_cast<int>(Sr.textures.size())) {
        SdlTexture& t = Sr.textures[static_cast<size_t>(Sr.batchTexture)];
        texture = Sr.batchBlend == BLEND_MASK ? MaskedTexture(t) : t.texture;
    }
    if (!texture) {
        // Colour alone has no texture alpha to test: the quad's alpha decided
        // already. Opaque colour blends to itself, and plain copies are faster.
        texture = Sr.white;
        if (Sr.batchBlend == BLEND_MASK || (Sr.batchBlend == BLEND_ALPHA && Sr.batchOpaque)) mode = SDL_BLENDMODE_NONE;
    }
    // SDL keeps the blend mode on the texture itself. A texture, most often the shared white one,
    // can be drawn under different blends, so the mode is set again on every flush.
    SDL_SetTextureBlendMode(texture, mode);
    SDL_RenderGeometry(Sr.renderer, texture, Sr.vertices.data(), static_cast<int>(Sr.vertices.size()),
                       Sr.indices.data(), static_cast<int>(Sr.indices.size()));
    Sr.vertices.clear();
    Sr.indices.clear();
    Sr.batchOpaque = true;
}

// Sr.kind must already be set. Headless targets a width x height ARGB8888 surface and makes no
// window. When no renderer can be made, whatever was created is released and the call fails.
bool SdlOpen(int width, int height, int depth, int hertz, bool vsync) {
    Uint32 flags = 0;
    if (Sr.kind == SDL_KIND_HEADLESS) {
        Sr.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!Sr.surface) return false;
        Sr.renderer = SDL_CreateSoftwareRenderer(Sr.surface);
    } else {
        auto* window = static_cast<SDL_Window*>(PlatformCreateWindow(width, height, depth, hertz, false));
        if (!window) return false;
        // Vsync is chosen only when the renderer is made here; after that, SdlPresent changes it.
        flags = Sr.kind == SDL_KIND_ACCEL ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE;
        if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
        Sr.renderer = SDL_CreateRenderer(window, -1, flags);
    }
    if (!Sr.renderer) {
        if (Sr.surface) SDL_FreeSurface(Sr.surface);
        Sr.surface = nullptr;
        PlatformDestroyWindow();
        return false;
    }
    // Drops every slot from an earlier session, leaving only the reserved slot 0.
    Sr.textures.assign(1, SdlTexture{});
    // AppendSoftwareQuad culls and measures quads against this size.
    Sr.targetWidth = width;
    Sr.targetHeight = height;
    const uint8_t white[4] = {255, 255, 255, 255};
    Sr.white = MakeTexture(1, 1, white, 0);
    return true;
}

// Any pending batch is thrown away without being drawn. Textures are destroyed before the renderer
// that owns them. Only the window kinds made a window to destroy.
void SdlClose() {
    Sr.vertices.clear();
    Sr.indices.clear();
    for (SdlTexture& t : Sr.textures) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        if (t.masked) SDL_DestroyTexture(t.masked);
    }
    Sr.textures.assign(1, SdlTexture{});
    if (Sr.white) SDL_DestroyTexture(Sr.white);
    Sr.white = nullptr;
    if (Sr.renderer) SDL_DestroyRenderer(Sr.renderer);
    Sr.renderer = nullptr;
    if (Sr.surface) SDL_FreeSurface(Sr.surface);
    Sr.surface = nullptr;
    if (Sr.kind != SDL_KIND_HEADLESS) PlatformDestroyWindow();
}

// Stores the texture in the first free slot from 1 upward, or appends one. Returns its index, or 0
// on failure. `rgba` must hold width * height * 4 bytes, because all of them are copied.
int SdlCreateTexture(int width, int height, const uint8_t* rgba, int flags) {
    SDL_Texture* texture = MakeTexture(width, height, rgba, flags);
    if (!texture) return 0;
    SdlTexture t;
    t.texture = texture;
    t.width = width;
    t.height = height;
    t.flags = flags;
    t.rgba.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    t.used = true;
    for (size_t i = 1; i < Sr.textures.size(); i++) {
        if (!Sr.textures[i].used) {
            Sr.textures[i] = std::move(t);
            return static_cast<int>(i);
        }
    }
    Sr.textures.push_back(std::move(t));
    return static_cast<int>(Sr.textures.size() - 1);
}

// The rectangle must lie inside the texture. The batch is flushed first, so queued quads still
// show the old pixels. The CPU copy is patched row by row: for a 64-wide texture with x = 8 and y
// = 2, row 0 lands at byte (2 * 64 + 8) * 4 = 544. The masked copy is then dropped, so it is
// rebuilt from the new pixels.
void SdlUpdateTexture(int texture, int x, int y, int width, int height, const uint8_t* rgba) {
    if (texture <= 0 || texture >= static_cast<int>(Sr.textures.size())) return;
    SdlTexture& t = Sr.textures[static_cast<size_t>(texture)];
    if (!t.used || x < 0 || y < 0 || x + width > t.width || y + height > t.height) return;
    if (texture == Sr.batchTexture) FlushBatch();
    SDL_Rect rect{x, y, width, height};
    SDL_UpdateTexture(t.texture, &rect, rgba, width * 4);
    for (int row = 0; row < height; row++)
        std::copy_n(rgba + static_cast<size_t>(row) * static_cast<size_t>(width) * 4, static_cast<size_t>(width) * 4,
                    t.rgba.begin() + (static_cast<ptrdiff_t>(y + row) * t.width + x) * 4);
    if (t.masked) SDL_DestroyTexture(t.masked);
    t.masked = nullptr;
}

// Resetting the slot clears `used`, so the next SdlCreateTexture can reuse this index.
void SdlDestroyTexture(int texture) {
    if (texture <= 0 || texture >= static_cast<int>(Sr.textures.size())) return;
    if (texture == Sr.batchTexture) FlushBatch();
    SdlTexture& t = Sr.textures[static_cast<size_t>(texture)];
    if (t.texture) SDL_DestroyTexture(t.texture);
    if (t.masked) SDL_DestroyTexture(t.masked);
    t = SdlTexture{};
}

// Adds two triangles, corners 0-1-2 and 0-2-3, which share the diagonal 0-2; the corners must run
// around the quad. A forcedAlpha of 0 keeps each corner's own alpha, and any other value replaces
// it.
void AppendQuad(const TVertex* c, Uint8 forcedAlpha) {
    int base = static_cast<int>(Sr.vertices.size());
    for (int i = 0; i < 4; i++) {
        SDL_Vertex v;
        v.position = {c[i].x, c[i].y};
        v.color = {c[i].r, c[i].g, c[i].b, forcedAlpha ? forcedAlpha : c[i].a};
        v.tex_coord = {c[i].u, c[i].v};
        Sr.batchOpaque = Sr.batchOpaque && v.color.a == 255;
        Sr.vertices.push_back(v);
    }
    for (int i : {0, 1, 2, 0, 2, 3}) Sr.indices.push_back(base + i);
}

// Interpolates only position and texture coordinates. Colour and alpha are copied from `a`.
TVertex Lerp(const TVertex& a, const TVertex& b, float t) {
    TVertex v = a;
    v.x = a.x + (b.x - a.x) * t;
    v.y = a.y + (b.y - a.y) * t;
    v.u = a.u + (b.u - a.u) * t;
    v.v = a.v + (b.v - a.v) * t;
    return v;
}

// SDL's software triangles test every pixel of their bounding box, so a long
// thin band turned across the screen costs the whole screen. Quads wholly off
// the target are dropped, and thin ones are cut along their length into
// pieces whose boxes hug them.
void AppendSoftwareQuad(const TVertex* c, Uint8 forcedAlpha, int targetW, int targetH) {
    float minX = std::min({c[0].x, c[1].x, c[2].x, c[3].x});
    float maxX = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float minY = std::min({c[0].y, c[1].y, c[2].y, c[3].y});
    float maxY = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    // A quad whose bounding box lies wholly off the target is dropped.
    if (maxX < 0 || maxY < 0 || minX > static_cast<float>(targetW) || minY > static_cast<float>(targetH)) return;
    // The bounding box clipped to the target: the pixels the software rasteriser will test.
    float box = (std::min(maxX, static_cast<float>(targetW)) - std::max(minX, 0.0f)) *
                (std::min(maxY, static_cast<float>(targetH)) - std::max(minY, 0.0f));
    // The true area is half the cross product of the diagonals. A quad is cut only when its
    // clipped box exceeds 4096 pixels and four times that area. An upright 800 x 10 band has box =
    // area = 8000, so it stays whole. Turned 45 degrees, its box is about 328,000, so it is cut.
    float area = std::fabs((c[2].x - c[0].x) * (c[3].y - c[1].y) - (c[3].x - c[1].x) * (c[2].y - c[0].y)) * 0.5f;
    if (!(box > 4096.0f && box > area * 4.0f)) {
        AppendQuad(c, forcedAlpha);
        return;
    }
    // Cut across the longer pair of sides.
    float along01 = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y);
    float along03 = std::hypot(c[3].x - c[0].x, c[3].y - c[0].y);
    // When side 0-1 is the longer one, the pieces step along 0-1 and 3-2; otherwise they step
    // along 0-3 and 1-2. Either way the corner order is kept.
    bool acrossX = along01 >= along03;
    // Long side over the short side, with the short side taken as at least 16, clamped to 2..64.
    // An 800 x 10 band gives 800 / 16 = 50 pieces; a 2000 x 10 band gives 125, clamped to 64.
    int pieces = std::clamp(static_cast<int>(std::max(along01, along03) / std::max(std::min(along01, along03), 16.0f)), 2, 64);
    for (int p = 0; p < pieces; p++) {
        float t0 = static_cast<float>(p) / static_cast<float>(pieces);
        float t1 = static_cast<float>(p + 1) / static_cast<float>(pieces);
        TVertex q[4];
        if (acrossX) {
            q[0] = Lerp(c[0], c[1], t0);
            q[1] = Lerp(c[0], c[1], t1);
            q[2] = Lerp(c[3], c[2], t1);
            q[3] = Lerp(c[3], c[2], t0);
        } else {
            q[0] = Lerp(c[0], c[3], t0);
            q[1] = Lerp(c[1], c[2], t0);
            q[2] = Lerp(c[1], c[2], t1);
            q[3] = Lerp(c[0], c[3], t1);
        }
        float qMinX = std::min({q[0].x, q[1].x, q[2].x, q[3].x});
        float qMaxX = std::max({q[0].x, q[1].x, q[2].x, q[3].x});
        float qMinY = std::min({q[0].y, q[1].y, q[2].y, q[3].y});
        float qMaxY = std::max({q[0].y, q[1].y, q[2].y, q[3].y});
        // Pieces that end up wholly off the target are skipped.
        if (qMaxX < 0 || qMaxY < 0 || qMinX > static_cast<float>(targetW) || qMinY > static_cast<float>(targetH)) continue;
        AppendQuad(q, forcedAlpha);
    }
}

// A new batch starts only when the texture or the blend changes. Blend values are passed through
// as given, and SdlBlend draws unknown ones unblended.
void SdlDrawQuads(int texture, int blend, const TVertex* corners, int quadCount) {
    if (texture != Sr.batchTexture || blend != Sr.batchBlend) {
        FlushBatch();
        Sr.batchTexture = texture;
        Sr.batchBlend = blend;
    }
    for (int q = 0; q < quadCount; q++) {
        const TVertex* c = corners + q * 4;
        Uint8 forcedAlpha = 0;
        // In memory nobody measures drawing speed, and a fully transparent
        // blended quad leaves every pixel as it was: tests need not wait for it.
        if (Sr.kind == SDL_KIND_HEADLESS && (blend == BLEND_ALPHA || blend == BLEND_LIGHT) &&
            (c[0].a | c[1].a | c[2].a | c[3].a) == 0)
            continue;
        // Only corner 0's alpha decides whether the whole quad is drawn.
        if (blend == BLEND_MASK) {
            // The alpha test passes what the texture keeps; the colour's own
            // alpha decides for the whole quad.
            if (c[0].a < 128) continue;
            forcedAlpha = 255;
        }
        // The accelerated renderer takes quads whole; the software and headless targets cut and
        // cull them.
        if (Sr.kind == SDL_KIND_ACCEL) AppendQuad(c, forcedAlpha);
        else AppendSoftwareQuad(c, forcedAlpha, Sr.targetWidth, Sr.targetHeight);
    }
    // The check runs only after all of a call's quads are appended, so one large call can push the
    // batch past 60000 vertices.
    if (Sr.vertices.size() >= 60000) FlushBatch();
}

// Pending quads are drawn before the clear rather than thrown away.
void SdlClear(int r, int g, int b) {
    FlushBatch();
    SDL_SetRenderDrawColor(Sr.renderer, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), 255);
    SDL_RenderClear(Sr.renderer);
}

// The rectangle is passed to SDL as given, in the same ABGR8888 layout the textures use; the
// result is true only when SDL reports success.
bool SdlReadPixels(int x, int y, int width, int height, uint8_t* rgba) {
    FlushBatch();
    SDL_Rect rect{x, y, width, height};
    return SDL_RenderReadPixels(Sr.renderer, &rect, SDL_PIXELFORMAT_ABGR8888, rgba, width * 4) == 0;
}

// Vsync is set on every call. A headless surface has nothing to present.
void SdlPresent(bool vsync) {
    FlushBatch();
    SDL_RenderSetVSync(Sr.renderer, vsync ? 1 : 0);
    if (Sr.kind != SDL_KIND_HEADLESS) SDL_RenderPresent(Sr.renderer);
}

// Sends SDL's own queued commands on after the batch is drawn.
void SdlFinish() {
    FlushBatch();
    SDL_RenderFlush(Sr.renderer);
}

// Each wrapper records its kind first, because SdlOpen, SdlDrawQuads, SdlPresent and SdlClose all
// branch on it.
bool AccelOpen(int w, int h, int d, int hz, bool vs) { Sr.kind = SDL_KIND_ACCEL; return SdlOpen(w, h, d, hz, vs); }
bool SoftwareOpen(int w, int h, int d, int hz, bool vs) { Sr.kind = SDL_KIND_SOFTWARE; return SdlOpen(w, h, d, hz, vs); }
bool HeadlessOpen(int w, int h, int d, int hz, bool vs) { Sr.kind = SDL_KIND_HEADLESS; return SdlOpen(w, h, d, hz, vs); }

}  // namespace

const TRenderDriver SdlAccelRenderDriver = {
    "TD3D9RenderDriver", "DirectX 9", false, false, AccelOpen, SdlClose, SdlCreateTexture, SdlUpdateTexture,
    SdlDestroyTexture, SdlDrawQuads, SdlClear, SdlReadPixels, SdlPresent, SdlFinish,
};

const TRenderDriver SdlSoftwareRenderDriver = {
    "TD3D7RenderDriver", "DirectX 7", false, false, SoftwareOpen, SdlClose, SdlCreateTexture, SdlUpdateTexture,
    SdlDestroyTexture, SdlDrawQuads, SdlClear, SdlReadPixels, SdlPresent, SdlFinish,
};

// Of the three tables, only this one sets the first flag.
const TRenderDriver HeadlessRenderDriver = {
    "Headless", "Headless", true, false, HeadlessOpen, SdlClose, SdlCreateTexture, SdlUpdateTexture,
    SdlDestroyTexture, SdlDrawQuads, SdlClear, SdlReadPixels, SdlPresent, SdlFinish,
};
