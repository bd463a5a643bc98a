// Image fonts: FreeType rasterises character codes 0-255 (Latin-1) of a
// TrueType or OpenType file at one pixel size into a glyph atlas. Text draws
// glyph by glyph with the current colour, alpha, blend, rotation and scale.
#include "media/media_internal.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Upper bound on the pixel size LoadFont accepts: sizes 1 to 512 pass, while zero, negative and
// larger sizes return handle 0.
constexpr int MAX_FONT_SIZE = 512;

// One rasterised glyph held between FreeType and atlas packing: alpha holds width × height
// coverage bytes, row after row with no padding; left and top place the bitmap relative to the pen
// and baseline; advance is in pixels.
struct GlyphBitmap {
    std::vector<uint8_t> alpha;
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    float advance = 0;
};

// Draws one glyph's pixels into the atlas and returns its record.
bool Rasterise(FT_Face face, std::array<GlyphBitmap, 256>& glyphs) {
    // Each Latin-1 code is tried in turn. A code the face lacks, or one that fails to load or
    // render, keeps an all-zero record, so it draws nothing and moves the pen by 0.
    for (int code = 0; code < 256; code++) {
        FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
        if (index == 0) continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) continue;
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
        FT_Bitmap& bitmap = face->glyph->bitmap;
        GlyphBitmap& g = glyphs[static_cast<size_t>(code)];
        // linearHoriAdvance is 16.16 fixed point, so dividing by 65536 gives fractional pixels:
        // 0x00074000 becomes 7.25.
        g.advance = static_cast<float>(face->glyph->linearHoriAdvance) / 65536.0f;
        g.left = face->glyph->bitmap_left;
        g.top = face->glyph->bitmap_top;
        // Advance and offsets are already stored, so a blank glyph such as a space still moves the
        // pen; alpha is kept only for grey bitmaps that have pixels.
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) continue;
        g.width = static_cast<int>(bitmap.width);
        g.height = static_cast<int>(bitmap.rows);
        g.alpha.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
        // Rows are pitch bytes apart in FreeType's buffer, which need not equal the width, so each
        // row is copied on its own into the packed alpha.
        for (int y = 0; y < g.height; y++)
            std::memcpy(g.alpha.data() + static_cast<size_t>(y) * static_cast<size_t>(g.width),
                        bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch, static_cast<size_t>(g.width));
    }
    return true;
}

}  // namespace

// Zero, out-of-range and unused slots all give null.
TFont* FontAt(int handle) {
    if (handle <= 0 || handle >= static_cast<int>(Media.fonts.size())) return nullptr;
    TFont& font = Media.fonts[static_cast<size_t>(handle)];
    return font.used ? &font : nullptr;
}

int LoadFont(const std::string& path, int size, int style) {
    (void)style;
    if (size <= 0 || size > MAX_FONT_SIZE) return 0;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return 0;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) {
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(library);
        return 0;
    }
    std::array<GlyphBitmap, 256> glyphs{};
    Rasterise(face, glyphs);
    // Size metrics are 26.6 fixed point, so shifting by 6 drops the fraction: an ascender of 960
    // becomes 15 pixels.
    int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    int lineHeight = static_cast<int>(face->size->metrics.height >> 6);
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // Shelf packing into an atlas 1024 wide, with a pixel of space around each glyph.
    constexpr int ATLAS_WIDTH = 1024;
    TFont font;
    font.lineHeight = lineHeight;
    // Starting at 1 leaves a one-pixel transparent border at the top and left. shelf tracks the
    // tallest glyph on the current row.
    int x = 1, y = 1, shelf = 0;
    for (int code = 0; code < 256; code++) {
        GlyphBitmap& g = glyphs[static_cast<size_t>(code)];
        TGlyph& out = font.glyphs[static_cast<size_t>(code)];
        out.advance = g.advance;
        if (g.width == 0) continue;
        // A glyph wider than 1022 cannot fit with its border pixels, so it is left out of the
        // atlas and keeps only its advance.
        if (g.width + 2 > ATLAS_WIDTH) continue;
        // With x at 1000 and a 30-wide glyph, 1031 > 1024, so the glyph starts a new shelf one
        // pixel below the current shelf's tallest glyph.
        if (x + g.width + 1 > ATLAS_WIDTH) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        out.x = x;
        out.y = y;
        out.w = g.width;
        out.h = g.height;
        out.offsetX = g.left;
        // offsetY measures from the top of the line: with ascender 15 and top 11, the glyph is
        // drawn 4 pixels down.
        out.offsetY = ascender - g.top;
        x += g.width + 1;
        shelf = std::max(shelf, g.height);
    }
    int atlasHeight = y + shelf + 1;
    // An atlas taller than 8192 fails the whole load, and no font is added.
    if (atlasHeight > 8192) return 0;
    TImage atlas;
    atlas.width = atlas.texWidth = ATLAS_WIDTH;
    atlas.height = atlas.texHeight = atlasHeight;
    atlas.frames = 1;
    atlas.columns = 1;
    atlas.flags = IMAGE_FILTERED;
    atlas.rgba.assign(static_cast<size_t>(ATLAS_WIDTH) * static_cast<size_t>(atlasHeight) * 4, 0);
    // Every pixel is white and only alpha varies, so the glyph's colour comes from the current
    // draw colour.
    for (size_t i = 0; i < atlas.rgba.size(); i += 4) atlas.rgba[i] = atlas.rgba[i + 1] = atlas.rgba[i + 2] = 255;
    for (int code = 0; code < 256; code++) {
        const GlyphBitmap& g = glyphs[static_cast<size_t>(code)];
        const TGlyph& at = font.glyphs[static_cast<size_t>(code)];
        if (at.w == 0) continue;
        for (int gy = 0; gy < g.height; gy++)
            for (int gx = 0; gx < g.width; gx++)
                atlas.rgba[(static_cast<size_t>(at.y + gy) * ATLAS_WIDTH + static_cast<size_t>(at.x + gx)) * 4 + 3] =
                    g.alpha[static_cast<size_t>(gy) * static_cast<size_t>(g.width) + static_cast<size_t>(gx)];
    }
    font.atlas = AddImage(std::move(atlas));
    font.used = true;
    Media.fonts.push_back(font);
    return static_cast<int>(Media.fonts.size() - 1);
}

// An unknown handle selects 0, which CurrentFont treats as the built-in font.
void SetDrawFont(int font) { Media.imageFont = FontAt(font) ? font : 0; }

int GetDrawFont() { return Media.imageFont; }

namespace {

struct FontView {
    int atlas = 0;
    int lineHeight = 0;
    const TGlyph* glyphs = nullptr;  // 256 entries, or null for the built-in font
};

// For the built-in font, atlas stays 0 here; DrawTextAt fills it in from BuiltinFontAtlas.
FontView CurrentFont() {
    FontView view;
    if (TFont* font = FontAt(Media.imageFont)) {
        view.atlas = font->atlas;
        view.lineHeight = font->lineHeight;
        view.glyphs = font->glyphs.data();
    } else {
        view.lineHeight = BuiltinFontLineHeight();
    }
    return view;
}

const TGlyph& GlyphOf(const FontView& view, unsigned char code) {
    return view.glyphs ? view.glyphs[code] : BuiltinGlyph(code);
}

}  // namespace

void DrawTextAt(const std::string& text, float x, float y) {
    // The text is recorded before the render and empty-text checks, so it is kept even when
    // nothing is drawn.
    if (Media.keepTexts)
        Media.texts.push_back({text, static_cast<int>(x), static_cast<int>(y), Media.imageFont, Media.colorRed,
                               Media.colorGreen, Media.colorBlue, Media.colorAlpha, Media.flipCount,
                               static_cast<int>(Millis())});
    if (!Media.render || text.empty()) return;
    FontView view = CurrentFont();
    if (!view.glyphs) view.atlas = BuiltinFontAtlas();
    TImage* atlas = ImageAt(view.atlas);
    // The atlas texture is uploaded on first use. If that upload fails, the text is silently
    // skipped.
    if (!atlas || (!atlas->texture && !UploadImage(*atlas))) return;
    float tw = static_cast<float>(atlas->texWidth);
    float th = static_cast<float>(atlas->texHeight);
    float pen = 0;
    for (unsigned char code : text) {
        const TGlyph& g = GlyphOf(view, code);
        if (g.w > 0 && g.h > 0) {
            // Quad corners are pixel offsets from (x, y): the pen position plus the glyph's own
            // offset.
            float u0 = pen + static_cast<float>(g.offsetX);
            float v0 = static_cast<float>(g.offsetY);
            EmitQuad(atlas->texture, x, y, u0, v0, u0 + static_cast<float>(g.w), v0 + static_cast<float>(g.h),
                     static_cast<float>(g.x) / tw, static_cast<float>(g.y) / th,
                     static_cast<float>(g.x + g.w) / tw, static_cast<float>(g.y + g.h) / th);
        }
        // The pen moves as TextWidthOf counts, so aligned text ends where it was measured to.
        pen = static_cast<float>(Trunc(static_cast<double>(pen) + g.advance));
    }
}

int TextWidthOf(const std::string& text) {
    FontView view = CurrentFont();
    int width = 0;
    // Each step goes through Trunc, exactly as DrawTextAt moves its pen, so a measured width
    // matches the drawn width.
    for (unsigned char code : text) width = Trunc(static_cast<double>(width) + GlyphOf(view, code).advance);
    return width;
}

// This is the line height of the selected font, or of the built-in font when none is selected.
int TextHeightOf() { return CurrentFont().lineHeight; }
