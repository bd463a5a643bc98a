// The built-in font: what text is drawn with while no TrueType font is
// selected. Our own 5 x 7 letter shapes (lower case with 2-row descenders) in
// an 8 x 12 cell advancing 7 pixels; the 2 empty rows above the capitals carry
// the accents of the Latin-1 letters. Codes without a shape of their own show
// a box (controls and the no-break space show nothing).
//
// The shapes are text art below, turned into bit rows at compile time; the
// atlas image (16 x 16 cells, white on transparent) is built the first time
// text is drawn and again after the display's images were freed.
#include "media/media_internal.h"

#include <array>

namespace {

constexpr int FONT_CELL_WIDTH = 8;
constexpr int FONT_CELL_HEIGHT = 12;
constexpr int FONT_ADVANCE = 7;
constexpr int FONT_ART_ROWS = 9;     // capitals and ascenders, then 2 descender rows
constexpr int FONT_ART_TOP = 2;      // cell row of the art's first row
constexpr int FONT_ART_WIDTH = 6;
constexpr int FONT_ATLAS_COLUMNS = 16;
constexpr int FONT_CELL_PITCH_X = FONT_CELL_WIDTH + 1;  // a clear pixel between cells
constexpr int FONT_CELL_PITCH_Y = FONT_CELL_HEIGHT + 1;

// Rows top to bottom, '#' lit, '.' clear; rows left out are clear.
struct TGlyphArt {
    int code;
    std::array<const char*, FONT_ART_ROWS> rows;
};

constexpr TGlyphArt GLYPH_ART[] = {
    {' ', {}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'"', {".#.#.", ".#.#.", ".#.#."}},
    {'#', {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."}},
    {'$', {"..#..", ".####", "#.#..", ".###.", "..#.#", "####.", "..#.."}},
    {'%', {"##...", "##..#", "...#.", "..#..", ".#...", "#..##", "...##"}},
    {'&', {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"}},
    {'\'', {"..#..", "..#..", ".#..."}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
    {'*', {".....", "..#..", "#.#.#", ".###.", "#.#.#", "..#..", "....."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {',', {".....", ".....", ".....", ".....", ".....", "..##.", "..##.", "...#.", "..#.."}},
    {'-', {".....", ".....", ".....", "#####"}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "#.#..", "..#..", "..#..", "..#..", "#####"}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {';', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "..#..", ".#..."}},
    {'<', {"...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."}},
    {'=', {".....", ".....", "#####", ".....", "#####"}},
    {'>', {".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'@', {".###.", "#...#", "#.###", "#.#.#", "#.###", "#....", ".####"}},
    {'A', {"..#..", ".#.#.", "#...#", "#...#", "#####", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'[', {".###.", ".#...", ".#...", ".#...", ".#...", ".#...", ".###."}},
    {'\\', {"#....", "#....", ".#...", "..#..", "...#.", "....#", "....#"}},
    {']', {".###.", "...#.", "...#.", "...#.", "...#.", "...#.", ".###."}},
    {'^', {"..#..", ".#.#.", "#...#"}},
    {'_', {".....", ".....", ".....", ".....", ".....", ".....", ".....", "#####"}},
    {'`', {".#...", "..#..", "...#."}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'b', {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "####."}},
    {'c', {".....", ".....", ".###.", "#....", "#....", "#...#", ".###."}},
    {'d', {"....#", "....#", ".##.#", "#..##", "#...#", "#...#", ".####"}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
    {'f', {"..##.", ".#..#", ".#...", "###..", ".#...", ".#...", ".#..."}},
    {'g', {".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", ".###."}},
    {'h', {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
    {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
    {'j', {"...#.", ".....", "..##.", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'k', {"#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#."}},
    {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#...#"}},
    {'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'p', {".....", ".....", "####.", "#...#", "#...#", "#...#", "####.", "#....", "#...."}},
    {'q', {".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", "....#"}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
    {'t', {".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##."}},
    {'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"}},
    {'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'w', {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."}},
    {'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
    {'y', {".....", ".....", "#...#", "#...#", "#...#", "#...#", ".####", "....#", ".###."}},
    {'z', {".....", ".....", "#####", "...#.", "..#..", ".#...", "#####"}},
    {'{', {"...##", "..#..", "..#..", ".#...", "..#..", "..#..", "...##"}},
    {'|', {"..#..", "..#..", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'}', {"##...", "..#..", "..#..", "...#.", "..#..", "..#..", "##..."}},
    {'~', {".....", ".....", ".#...", "#.#.#", "...#."}},
    // Latin-1 signs typed in names.
    {161, {"..#..", ".....", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {163, {"..##.", ".#..#", ".#...", "###..", ".#...", ".#...", "#####"}},
    {176, {".##..", "#..#.", ".##.."}},
    {191, {"..#..", ".....", "..#..", ".#...", "#....", "#...#", ".###."}},
    {215, {".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "....."}},
    {223, {".##..", "#..#.", "#..#.", "#.##.", "#...#", "#...#", "#.##.", "#...."}},
};

// The mark of codes that have no shape.
constexpr TGlyphArt BOX_ART = {0, {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"}};

// Accented Latin-1 letters: a base letter with a 2-row mark above it or a
// cedilla below. Over capitals the mark fills the empty top rows; over small
// letters it sits one row higher than their x-height with a clear row between,
// so a circumflex does not close up with the letter's top.
enum TAccent { ACCENT_GRAVE, ACCENT_ACUTE, ACCENT_CIRCUMFLEX, ACCENT_TILDE, ACCENT_DIAERESIS, ACCENT_RING, ACCENT_CEDILLA };

constexpr std::array<const char*, 2> ACCENT_ART[] = {
    {".#...", "..#.."},  // grave
    {"...#.", "..#.."},  // acute
    {"..#..", ".#.#."},  // circumflex
    {".##.#", "#..#."},  // tilde
    {".#.#.", "....."},  // diaeresis
    {".###.", ".#.#."},  // ring, closed by the capital's apex
    {"..#..", ".##.."},  // cedilla
};

// Over a small letter the ring closes on its own.
constexpr std::array<const char*, 3> SMALL_RING_ART = {".###.", ".#.#.", ".###."};

struct TAccented {
    int code;
    char base;
    TAccent accent;
};

constexpr TAccented ACCENTED[] = {
    {192, 'A', ACCENT_GRAVE}, {193, 'A', ACCENT_ACUTE}, {194, 'A', ACCENT_CIRCUMFLEX}, {195, 'A', ACCENT_TILDE},
    {196, 'A', ACCENT_DIAERESIS}, {197, 'A', ACCENT_RING}, {199, 'C', ACCENT_CEDILLA},
    {200, 'E', ACCENT_GRAVE}, {201, 'E', ACCENT_ACUTE}, {202, 'E', ACCENT_CIRCUMFLEX}, {203, 'E', ACCENT_DIAERESIS},
    {204, 'I', ACCENT_GRAVE}, {205, 'I', ACCENT_ACUTE}, {206, 'I', ACCENT_CIRCUMFLEX}, {207, 'I', ACCENT_DIAERESIS},
    {209, 'N', ACCENT_TILDE},
    {210, 'O', ACCENT_GRAVE}, {211, 'O', ACCENT_ACUTE}, {212, 'O', ACCENT_CIRCUMFLEX}, {213, 'O', ACCENT_TILDE},
    {214, 'O', ACCENT_DIAERESIS},
    {217, 'U', ACCENT_GRAVE}, {218, 'U', ACCENT_ACUTE}, {219, 'U', ACCENT_CIRCUMFLEX}, {220, 'U', ACCENT_DIAERESIS},
    {221, 'Y', ACCENT_ACUTE},
    {224, 'a', ACCENT_GRAVE}, {225, 'a', ACCENT_ACUTE}, {226, 'a', ACCENT_CIRCUMFLEX}, {227, 'a', ACCENT_TILDE},
    {228, 'a', ACCENT_DIAERESIS}, {229, 'a', ACCENT_RING}, {231, 'c', ACCENT_CEDILLA},
    {232, 'e', ACCENT_GRAVE}, {233, 'e', ACCENT_ACUTE}, {234, 'e', ACCENT_CIRCUMFLEX}, {235, 'e', ACCENT_DIAERESIS},
    {236, 'i', ACCENT_GRAVE}, {237, 'i', ACCENT_ACUTE}, {238, 'i', ACCENT_CIRCUMFLEX}, {239, 'i', ACCENT_DIAERESIS},
    {241, 'n', ACCENT_TILDE},
    {242, 'o', ACCENT_GRAVE}, {243, 'o', ACCENT_ACUTE}, {244, 'o', ACCENT_CIRCUMFLEX}, {245, 'o', ACCENT_TILDE},
    {246, 'o', ACCENT_DIAERESIS},
    {249, 'u', ACCENT_GRAVE}, {250, 'u', ACCENT_ACUTE}, {251, 'u', ACCENT_CIRCUMFLEX}, {252, 'u', ACCENT_DIAERESIS},
    {253, 'y', ACCENT_ACUTE}, {255, 'y', ACCENT_DIAERESIS},
};

using TCellBits = std::array<uint8_t, FONT_CELL_HEIGHT>;  // bit 7 is the cell's left column

constexpr int RowLength(const char* row) {
    int n = 0;
    while (row && row[n]) n++;
    return n;
}

constexpr uint8_t RowBits(const char* row) {
    uint8_t bits = 0;
    for (int x = 0; x < RowLength(row); x++)
        if (row[x] == '#') bits = static_cast<uint8_t>(bits | (0x80 >> x));
    return bits;
}

constexpr TCellBits CellOf(const TGlyphArt& art) {
    TCellBits cell{};
    for (int r = 0; r < FONT_ART_ROWS; r++) cell[static_cast<size_t>(FONT_ART_TOP + r)] = RowBits(art.rows[static_cast<size_t>(r)]);
    return cell;
}

constexpr bool IsBlankCode(int code) { return code < 32 || code == 160; }

constexpr std::array<TCellBits, 256> MakeFontBits() {
    std::array<TCellBits, 256> bits{};
    for (int code = 0; code < 256; code++)
        if (!IsBlankCode(code)) bits[static_cast<size_t>(code)] = CellOf(BOX_ART);
    for (const TGlyphArt& art : GLYPH_ART) bits[static_cast<size_t>(art.code)] = CellOf(art);
    for (const TAccented& letter : ACCENTED) {
        TCellBits cell = bits[static_cast<size_t>(static_cast<unsigned char>(letter.base))];
        const auto& mark = ACCENT_ART[letter.accent];
        bool small = letter.base >= 'a' && letter.base <= 'z';
        if (letter.accent == ACCENT_CEDILLA) {
            for (size_t r = 0; r < 2; r++) cell[FONT_ART_TOP + 7 + r] |= RowBits(mark[r]);
        } else if (!small) {
            for (size_t r = 0; r < 2; r++) cell[r] |= RowBits(mark[r]);
        } else {
            // What sits above the x-height (the dot of the i) makes way.
            cell[FONT_ART_TOP] = cell[FONT_ART_TOP + 1] = 0;
            if (letter.accent == ACCENT_RING) {
                for (size_t r = 0; r < 3; r++) cell[r] = RowBits(SMALL_RING_ART[r]);
            } else {
                for (size_t r = 0; r < 2; r++) cell[1 + r] = RowBits(mark[r]);
            }
        }
        bits[static_cast<size_t>(letter.code)] = cell;
    }
    return bits;
}

// Catches a slip in the art at compile time: stray characters, rows too wide,
// a code drawn twice or a printable code left without a shape.
constexpr bool ArtIsSound() {
    std::array<int, 256> seen{};
    for (const TGlyphArt& art : GLYPH_ART) {
        if (art.code < 32 || art.code > 255 || seen[static_cast<size_t>(art.code)]++) return false;
        for (const char* row : art.rows) {
            if (RowLength(row) > FONT_ART_WIDTH) return false;
            for (int x = 0; x < RowLength(row); x++)
                if (row[x] != '#' && row[x] != '.') return false;
        }
    }
    for (const TAccented& letter : ACCENTED)
        if (seen[static_cast<size_t>(letter.code)]++) return false;
    for (int code = 32; code <= 126; code++)
        if (!seen[static_cast<size_t>(code)]) return false;
    return true;
}
static_assert(ArtIsSound(), "built-in font art is malformed");

constexpr std::array<TCellBits, 256> FONT_BITS = MakeFontBits();

constexpr std::array<TGlyph, 256> MakeGlyphs() {
    std::array<TGlyph, 256> glyphs{};
    for (int code = 0; code < 256; code++) {
        TGlyph& g = glyphs[static_cast<size_t>(code)];
        bool empty = true;
        for (uint8_t row : FONT_BITS[static_cast<size_t>(code)])
            if (row) empty = false;
        // Empty cells get no quad at all; the pen still moves.
        if (!empty) {
            // One pixel of gutter surrounds the whole atlas, as around every image frame.
            g.x = 1 + (code % FONT_ATLAS_COLUMNS) * FONT_CELL_PITCH_X;
            g.y = 1 + (code / FONT_ATLAS_COLUMNS) * FONT_CELL_PITCH_Y;
            // Only the art's columns: the quad never reaches the next character's.
            g.w = FONT_ART_WIDTH;
            g.h = FONT_CELL_HEIGHT;
        }
        g.advance = static_cast<float>(FONT_ADVANCE);
    }
    return glyphs;
}

constexpr std::array<TGlyph, 256> FONT_GLYPHS = MakeGlyphs();

}  // namespace

// The bit rows of a character's cell, top to bottom, bit 7 the left column.
const uint8_t* BuiltinFontBits(int code, int& width, int& height) {
    width = FONT_CELL_WIDTH;
    height = FONT_CELL_HEIGHT;
    return FONT_BITS[static_cast<size_t>(code & 255)].data();
}

int BuiltinFontAtlas() {
    if (Media.builtinFontAtlas && ImageAt(Media.builtinFontAtlas)) return Media.builtinFontAtlas;
    TImage atlas;
    atlas.width = FONT_ATLAS_COLUMNS * FONT_CELL_PITCH_X;
    atlas.height = (256 / FONT_ATLAS_COLUMNS) * FONT_CELL_PITCH_Y;
    atlas.frames = 1;
    atlas.columns = 1;
    atlas.texWidth = atlas.width + 2;
    atlas.texHeight = atlas.height + 2;
    atlas.flags = 0;
    atlas.rgba.assign(static_cast<size_t>(atlas.texWidth) * static_cast<size_t>(atlas.texHeight) * 4, 0);
    for (int code = 0; code < 256; code++) {
        const TGlyph& g = FONT_GLYPHS[static_cast<size_t>(code)];
        if (g.w == 0) continue;
        const TCellBits& cell = FONT_BITS[static_cast<size_t>(code)];
        for (int y = 0; y < FONT_CELL_HEIGHT; y++) {
            for (int x = 0; x < FONT_CELL_WIDTH; x++) {
                if (!(cell[static_cast<size_t>(y)] & (0x80 >> x))) continue;
                size_t at = (static_cast<size_t>(g.y + y) * static_cast<size_t>(atlas.texWidth) + static_cast<size_t>(g.x + x)) * 4;
                atlas.rgba[at] = atlas.rgba[at + 1] = atlas.rgba[at + 2] = atlas.rgba[at + 3] = 255;
            }
        }
    }
    atlas.used = true;
    Media.builtinFontAtlas = AddImage(std::move(atlas));
    return Media.builtinFontAtlas;
}

const TGlyph& BuiltinGlyph(int code) { return FONT_GLYPHS[static_cast<size_t>(code & 255)]; }

int BuiltinFontLineHeight() { return FONT_CELL_HEIGHT; }
