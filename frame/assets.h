// The assets every game of the series shares: fonts in three families sized by
// the display width, the icon sheet (smooth and crisp), the two logos, the
// badge sound and badge sheet, and the numbered sound effects of the game
// folder (kept in the sound-effect tables of audio/sound_effects.h). They
// belong to the display and are loaded again whenever it opens.
#pragma once

#include <array>
#include <string>

constexpr int ASSETS_FONT_SLOTS = 14;        // Fonts[1..13]
constexpr int ASSETS_SIZED_FONT_SLOTS = 30;  // SizedFonts[(family - 1) * 10 + size]
constexpr int ASSETS_ICON_POINTER = 63;      // the pointer's cell of the icon sheet

// Fonts slots by what they draw; sizes follow the display width (FontSlotSpec).
constexpr int FONT_TEXT = 1;     // family A 24: the overlay's frame rate, score details
constexpr int FONT_PANEL = 2;    // family A 16: the debug overlay, the settings panel
constexpr int FONT_SMALL = 3;    // family A 16: notifications, floating score texts, score rows
constexpr int FONT_DETAIL = 4;   // family A 20: score details
constexpr int FONT_HUGE = 5;     // family B 96: "Game Over", the typed name, the screenshot notice
constexpr int FONT_LARGE = 6;    // family B 72: "Enter Your Name", the screenshot notice
constexpr int FONT_MENU = 7;     // family B 32: the start prompt, the pause menu

struct AssetState {
    std::array<int, ASSETS_FONT_SLOTS> Fonts{};
    std::array<int, ASSETS_SIZED_FONT_SLOTS> SizedFonts{};
    int IconsSmooth = 0;    // icons.png, 64 cells of 16 x 16, masked and filtered
    int IconsCrisp = 0;     // the same cells, masked only
    int FrameworkLogo = 0;  // Common/logo.png
    int SiteLogo = 0;       // Common/Vantrel.png
    int BadgeSound = 0;     // Common/open.ogg, the start-up jingle
    int BadgesImage = 0;    // badges.png of the game folder, 16 cells of 64 x 64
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
