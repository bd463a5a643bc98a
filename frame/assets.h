// The assets every game of the series shares: fonts in three families sized by
// the display width, the icon sheet (smooth and crisp), the two logos, the
// badge sound and badge sheet, and the numbered sound effects of the game
// folder. They belong to the display and are loaded again whenever it opens.
#pragma once

#include <array>
#include <string>

constexpr int ASSETS_FONT_SLOTS = 14;        // Fonts[1..13]
constexpr int ASSETS_SIZED_FONT_SLOTS = 30;  // SizedFonts[(family - 1) * 10 + size]
constexpr int ASSETS_SFX_SLOTS = 201;        // SfxSounds[1..200]
constexpr int ASSETS_CHANNEL_SLOTS = 260;    // SfxChannels[0..259]
constexpr int ASSETS_JINGLE_CHANNEL = 256;   // the start-up jingle's channel slot
constexpr int ASSETS_ICON_POINTER = 63;      // the pointer's cell of the icon sheet

struct AssetState {
    std::array<int, ASSETS_FONT_SLOTS> Fonts{};
    std::array<int, ASSETS_SIZED_FONT_SLOTS> SizedFonts{};
    int IconsSmooth = 0;    // icons.png, 64 cells of 16 x 16, masked and filtered
    int IconsCrisp = 0;     // the same cells, masked only
    int FrameworkLogo = 0;  // Common/logo.png
    int SiteLogo = 0;       // Common/Vantrel.png
    int BadgeSound = 0;     // Common/open.ogg, the start-up jingle
    int BadgesImage = 0;    // badges.png of the game folder, 16 cells of 64 x 64
    std::array<int, ASSETS_SFX_SLOTS> SfxSounds{};        // 001.wav ... 200.wav
    std::array<int, ASSETS_CHANNEL_SLOTS> SfxChannels{};  // channel handles of the sound ring
};

extern AssetState Assets;

// Font family files: A depends on the display width, B and C are fixed.
inline const char* const ASSETS_FONT_A_SMALL = "SVBasicManual.ttf";  // displays up to 800 wide
inline const char* const ASSETS_FONT_A_LARGE = "November.ttf";
inline const char* const ASSETS_FONT_B = "Blue Highway.ttf";
inline const char* const ASSETS_FONT_C = "Acknowledge TT BRK.ttf";

// A font file and the pixel size to load it at.
struct FontSpec {
    std::string file;
    int size = 0;
};

// Fonts[slot] (slot 1..13) for a display width; an empty file for other slots.
FontSpec FontSlotSpec(int slot, int displayWidth);

// SizedFonts[(family - 1) * 10 + size] (family 1..3, size 0..8) for a display
// width; an empty file outside those ranges.
FontSpec SizedFontSpec(int family, int size, int displayWidth);

// Loads the common assets from "Common/" and the game folder, shows the
// start-up splash with the jingle on the first display of the run, and loads
// the stored scores once. Starts and ends in the game folder.
void LoadCommonAssets();
