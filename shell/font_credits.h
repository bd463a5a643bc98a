// The About tab's font credits: one line for each font file the build copies
// into Common/ (in the loader's order SVBasicManual, November, Blue Highway,
// Acknowledge TT), naming the font we actually ship and its designer. Each
// line fits the About panel at the sizes the title screen uses.
#pragma once

#include <array>

inline constexpr std::array<const char*, 4> FONT_CREDIT_LINES = {
    "Font : Comic Neue by Craig Rozynski",      // SVBasicManual.ttf: Comic Neue Bold
    "Font : Roboto by Christian Robertson",     // November.ttf: Roboto Medium
    "Font : Yanone Kaffeesatz by Jan Gerner",   // Blue Highway.ttf: Yanone Kaffeesatz Bold
    "Font : League Spartan by Micah Rich",      // Acknowledge TT BRK.ttf: League Spartan Black
};
