// Images: PNG loading through libpng with a size cap, masking, cutting
// animation cells, blank and grabbed images, and PNG writing. Frames live as
// cells of one texture with a one-pixel gutter that repeats each cell's edge,
// so filtering never bleeds between neighbours.
#include "media/media_internal.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace {

// Larger images are refused rather than allocated: no asset of ours comes near.
constexpr int MAX_IMAGE_SIDE = 8192;
// The pixel total is checked in 64-bit arithmetic in LoadPixmap, so a width times height product
// cannot overflow an int before it is compared.
constexpr int64_t MAX_IMAGE_PIXELS = 8192LL * 8192LL;
// Bounds each side of the whole sheet, gutters included; LayOut refuses any layout whose rows
// would be taller than this.
constexpr int MAX_TEXTURE_SIDE = 8192;

// -1 means IMAGE_DEFAULT; any other value keeps only its low four bits, the four IMAGE_ flags, so
// 18 becomes 2 (filtered only).
int FlagsOrDefault(int flags) { return flags == -1 ? IMAGE_DEFAULT : (flags & 15); }

// Each cell takes (width + 2) by (height + 2) texels, and the leading 1 skips the gutter, so (0,
// 0) is the cell's first visible pixel and -1 or width/height reach into the gutter. For width 16,
// columns 4, frame 5: column 1, row 1, px = 1 + 18 + x = 19 + x. The row stride is texWidth texels
// of 4 bytes.
uint8_t* CellPixel(TImage& image, int frame, int x, int y) {
    int column = frame % image.columns;
    int row = frame / image.columns;
    int px = 1 + column * (image.width + 2) + x;
    int py = 1 + row * (image.height + 2) + y;
    return image.rgba.data() + (static_cast<size_t>(py) * static_cast<size_t>(image.texWidth) + static_cast<size_t>(px)) * 4;
}

// Copies a cell's outermost pixels into the gutter around it.
void FillGutter(TImage& image, int frame) {
    int w = image.width;
    int h = image.height;
    // Rows -1 and h are clamped to the nearest real row, so each side gutter pixel, corners
    // included, repeats the edge pixel beside it.
    for (int y = -1; y <= h; y++) {
        int sy = std::clamp(y, 0, h - 1);
        std::memcpy(CellPixel(image, frame, -1, y), CellPixel(image, frame, 0, sy), 4);
        std::memcpy(CellPixel(image, frame, w, y), CellPixel(image, frame, w - 1, sy), 4);
        // On the top and bottom gutter rows the whole width of the nearest edge row is copied as
        // well; with the side copies above, the ring is complete.
        if (y == -1 || y == h) std::memcpy(CellPixel(image, frame, 0, y), CellPixel(image, frame, 0, sy), static_cast<size_t>(w) * 4);
    }
}

// Lays out an empty image of `frames` cells; false when it cannot fit a texture.
bool LayOut(TImage& image, int width, int height, int frames, int flags) {
    // Rejects empty sizes, no frames and sides beyond the cap before anything is allocated.
    if (width <= 0 || height <= 0 || frames <= 0 || width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE) return false;
    // Padded cells that fit across the sheet; a 30-pixel-wide cell gives 8192 / 32 = 256.
    int perRow = std::max(1, MAX_TEXTURE_SIDE / (width + 2));
    int columns = std::min(frames, perRow);
    // Prefer a squarish sheet.
    while (columns > 1 && (columns - 1) * (columns - 1) >= frames) columns--;
    // Ceiling division: 10 frames in 4 columns need 3 rows.
    int rows = (frames + columns - 1) / columns;
    if (rows * (height + 2) > MAX_TEXTURE_SIDE) return false;
    image.width = width;
    image.height = height;
    image.frames = frames;
    image.flags = flags;
    image.columns = columns;
    image.texWidth = columns * (width + 2);
    image.texHeight = rows * (height + 2);
    // Zero-filled, so every cell and gutter starts fully transparent.
    image.rgba.assign(static_cast<size_t>(image.texWidth) * static_cast<size_t>(image.texHeight) * 4, 0);
    // Blank cells show nothing until their pixels are set.
    image.outlines.assign(static_cast<size_t>(frames), TCellOutline{});
    // The mask colour is captured at layout time; a later SetMaskColor does not change this image.
    image.maskR = Media.maskR;
    image.maskG = Media.maskG;
    image.maskB = Media.maskB;
    // A 32 by 20 image gets its handle at (16, 10); otherwise the handle is left as TImage sets
    // it.
    if (Media.autoMidHandle) {
        image.handleX = static_cast<float>(width) * 0.5f;
        image.handleY = static_cast<float>(height) * 0.5f;
    }
    image.used = true;
    return true;
}

// Copies a width by height rectangle starting at (sx, sy) in the source; callers make sure it lies
// inside the source. The gutter and the outline are both derived from the copied pixels, so they
// follow the masking step, not precede it.
void CopyIntoFrame(TImage& image, int frame, const TPixmap& source, int sx, int sy) {
    bool masked = image.flags & IMAGE_MASKED;
    for (int y = 0; y < image.height; y++) {
        const uint8_t* from = source.pixels.data() + (static_cast<size_t>(sy + y) * static_cast<size_t>(source.width) + static_cast<size_t>(sx)) * 4;
        uint8_t* to = CellPixel(image, frame, 0, y);
        std::memcpy(to, from, static_cast<size_t>(image.width) * 4);
        if (!masked) continue;
        for (int x = 0; x < image.width; x++) {
            uint8_t* p = to + x * 4;
            // Only an exact RGB match becomes transparent: with a black mask, (0, 0, 1) stays
            // opaque, and the alpha of every other pixel is kept as loaded.
            if (p[0] == image.maskR && p[1] == image.maskG && p[2] == image.maskB) p[3] = 0;
        }
    }
    // Run after masking, so the gutter repeats the masked alpha as well as the colour.
    FillGutter(image, frame);
    // Filtering reads texels up to half a texel beyond what shows. Beyond
    // that, a sixteenth of a texel keeps the pixels just outside the outline
    // clear of visible texels whatever a rasteriser rounds (cells are
    // outlined only while a texel spans a quarter pixel or more).
    float margin = (image.flags & IMAGE_FILTERED) ? 0.5625f : 0.0625f;
    // The outline reads the cell from its first visible pixel, with the sheet's row stride in
    // bytes, and is stored per frame.
    image.outlines[static_cast<size_t>(frame)] =
        CellOutline(CellPixel(image, frame, 0, 0), image.texWidth * 4, image.width, image.height, margin);
}

}  // namespace

TImage* ImageAt(int handle) {
    // Handle 0 and negatives give null, so 0 stays the empty handle; a freed slot (used false)
    // gives null too.
    if (handle <= 0 || handle >= static_cast<int>(Media.images.size())) return nullptr;
    TImage& image = Media.images[static_cast<size_t>(handle)];
    return image.used ? &image : nullptr;
}

// Always appends, so a freed slot is never handed out again and the new handle is the new last
// index.
int AddImage(TImage image) {
    image.used = true;
    Media.images.push_back(std::move(image));
    return static_cast<int>(Media.images.size() - 1);
}

bool UploadImage(TImage& image) {
    if (!Media.render) return false;
    // The texture is created once; a later call with a texture already present only reports
    // success.
    if (!image.texture) image.texture = Media.render->CreateTexture(image.texWidth, image.texHeight, image.rgba.data(), image.flags);
    return image.texture != 0;
}

// Slots are reset, not erased, so the table keeps its size and old handles stay dead instead of
// naming new images.
void FreeAllImagesAndFonts() {
    for (TImage& image : Media.images) {
        if (image.texture && Media.render) Media.render->DestroyTexture(image.texture);
        image = TImage{};
    }
    for (TFont& font : Media.fonts) font = TFont{};
    Media.builtinFontAtlas = 0;
    Media.imageFont = 0;
}

// Uses libpng's simplified reader; any failure returns a pixmap of width 0, which is what callers
// test.
TPixmap LoadPixmap(const std::string& path) {
    TPixmap pixmap;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return pixmap;
    // Size is checked from the header before the pixel buffer is allocated, so an oversized file
    // costs no memory.
    if (png.width == 0 || png.height == 0 || png.width > MAX_IMAGE_SIDE || png.height > MAX_IMAGE_SIDE ||
        static_cast<int64_t>(png.width) * png.height > MAX_IMAGE_PIXELS) {
        png_image_free(&png);
        return pixmap;
    }
    // Asking for RGBA makes libpng convert any source format to 8 bits per channel, 4 bytes per
    // pixel, which PNG_IMAGE_SIZE then sizes.
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    // A row stride of 0 asks for tightly packed rows, and no colour map is needed for an RGBA
    // result.
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return pixmap;
    }
    pixmap.width = static_cast<int>(png.width);
    pixmap.height = static_cast<int>(png.height);
    pixmap.pixels = std::move(pixels);
    return pixmap;
}

int LoadImageFile(const std::string& path, int flags) {
    TPixmap source = LoadPixmap(path);
    if (source.width == 0) return 0;
    TImage image;
    if (!LayOut(image, source.width, source.height, 1, FlagsOrDefault(flags))) return 0;
    CopyIntoFrame(image, 0, source, 0, 0);
    return AddImage(std::move(image));
}

// Cells are counted left to right, top to bottom over whole cells only; a partial strip at the
// right or bottom is ignored. A 100 by 50 sheet of 32 by 32 cells has 3 across and 1 down, so
// firstCell 1 with 2 cells reads x 32 and 64, while 3 cells fail.
int LoadAnimImageFile(const std::string& path, int cellW, int cellH, int firstCell, int cellCount, int flags) {
    if (cellW <= 0 || cellH <= 0 || firstCell < 0 || cellCount <= 0) return 0;
    TPixmap source = LoadPixmap(path);
    // A failed load has width 0, which is below any positive cell width, so it ends here.
    if (source.width < cellW || source.height < cellH) return 0;
    int across = source.width / cellW;
    int down = source.height / cellH;
    // Summed in 64 bits so a huge firstCell cannot wrap.
    if (static_cast<int64_t>(firstCell) + cellCount > static_cast<int64_t>(across) * down) return 0;
    TImage image;
    if (!LayOut(image, cellW, cellH, cellCount, FlagsOrDefault(flags))) return 0;
    for (int i = 0; i < cellCount; i++) {
        int cell = firstCell + i;
        CopyIntoFrame(image, i, source, (cell % across) * cellW, (cell / across) * cellH);
    }
    return AddImage(std::move(image));
}

int CreateBlankImage(int width, int height, int frames, int flags) {
    TImage image;
    if (!LayOut(image, width, height, frames, FlagsOrDefault(flags))) return 0;
    return AddImage(std::move(image));
}

void GrabImageFrom(int handle, int x, int y, int frame) {
    TImage* image = ImageAt(handle);
    if (!image || frame < 0 || frame >= image->frames || !Media.render) return;
    // The grab must come back exactly frame-sized; anything else leaves the frame untouched.
    TPixmap screen = GrabPixmap(x, y, image->width, image->height);
    if (screen.width != image->width || screen.height != image->height) return;
    // A grab is a copy of the screen: nothing in it is masked out.
    int flags = image->flags;
    // The mask flag is cleared only for this copy and put back after, so the image keeps it for
    // anything that reads its flags later.
    image->flags &= ~IMAGE_MASKED;
    CopyIntoFrame(*image, frame, screen, 0, 0);
    image->flags = flags;
    // Without a texture only the pixel copy changes. With one, the cell and its gutter, (width +
    // 2) by (height + 2), is sent as one sub-rectangle; px and py lack the +1 so the block starts
    // at the gutter corner.
    if (image->texture) {
        int column = frame % image->columns;
        int row = frame / image->columns;
        int px = column * (image->width + 2);
        int py = row * (image->height + 2);
        int w = image->width + 2;
        int h = image->height + 2;
        // The block is packed row after row, since the sheet's rows are wider than the cell.
        std::vector<uint8_t> block(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        for (int r = 0; r < h; r++)
            std::memcpy(block.data() + static_cast<size_t>(r) * static_cast<size_t>(w) * 4,
                        image->rgba.data() + (static_cast<size_t>(py + r) * static_cast<size_t>(image->texWidth) + static_cast<size_t>(px)) * 4,
                        static_cast<size_t>(w) * 4);
        Media.render->UpdateTexture(image->texture, px, py, w, h, block.data());
    }
}

void FreeImage(int handle) {
    TImage* image = ImageAt(handle);
    if (!image) return;
    // The slot is reset after the texture goes; AddImage never reuses it, so the handle stays
    // empty.
    if (image->texture && Media.render) Media.render->DestroyTexture(image->texture);
    *image = TImage{};
}

int ImageWidth(int handle) {
    TImage* image = ImageAt(handle);
    return image ? image->width : 0;
}

int ImageHeight(int handle) {
    TImage* image = ImageAt(handle);
    return image ? image->height : 0;
}

int ImageFrames(int handle) {
    TImage* image = ImageAt(handle);
    return image ? image->frames : 0;
}

void SetImageHandle(int handle, float x, float y) {
    if (TImage* image = ImageAt(handle)) {
        image->handleX = x;
        image->handleY = y;
    }
}

void SetMaskColor(int r, int g, int b) {
    // Clamped so the byte comparison in CopyIntoFrame can match: 300 becomes 255, -5 becomes 0.
    Media.maskR = std::clamp(r, 0, 255);
    Media.maskG = std::clamp(g, 0, 255);
    Media.maskB = std::clamp(b, 0, 255);
}

void SetAutoMidHandle(bool flag) { Media.autoMidHandle = flag; }

// Returns the visible cell without its gutter, packed; the pixels include any masking and any grab
// into that frame.
bool ImagePixels(int handle, int frame, TPixmap& out) {
    TImage* image = ImageAt(handle);
    if (!image || frame < 0 || frame >= image->frames) return false;
    out.width = image->width;
    out.height = image->height;
    out.pixels.resize(static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4);
    for (int y = 0; y < image->height; y++)
        std::memcpy(out.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image->width) * 4,
                    CellPixel(*image, frame, 0, y), static_cast<size_t>(image->width) * 4);
    return true;
}

namespace {

// libpng reports errors by longjmp; nothing with a destructor lives in the
// frame that sets the jump point.
bool WritePngRows(FILE* file, int width, int height, png_bytep* rows, int compression) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // setjmp answers nonzero when libpng jumps back on an error from any later call; both
    // structures are freed and the write reports failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, compression);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // libpng needs this order: header info, then every row, then the end of the stream.
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// The pixel buffer may be longer than width * height * 4, but not shorter.
bool SavePng(const TPixmap& pixmap, const std::string& path, int compression) {
    if (pixmap.width <= 0 || pixmap.height <= 0 ||
        pixmap.pixels.size() < static_cast<size_t>(pixmap.width) * static_cast<size_t>(pixmap.height) * 4)
        return false;
    // Levels are zlib's 0 (none) to 9 (smallest).
    compression = std::clamp(compression, 0, 9);
    std::vector<png_bytep> rows(static_cast<size_t>(pixmap.height));
    for (int y = 0; y < pixmap.height; y++)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(pixmap.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(pixmap.width) * 4);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = WritePngRows(file, pixmap.width, pixmap.height, rows.data(), compression);
    bool closed = std::fclose(file) == 0;
    // A failed write or close removes the file; since opening with "wb" already emptied any
    // earlier file at the path, nothing is left there.
    if (!written || !closed) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}
