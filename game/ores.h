// Floating score texts: collected points rise from the spot as a small number
// that fades out over two seconds, drawn by the frame routine on any screen.
#pragma once

#include <list>

// One floating score text.
struct ore {
    int n = 0;    // points shown
    float x = 0;  // centre in the virtual area
    float y = 0;
    int t = 0;    // frames left to live
    int r = 0;    // colour 0-255
    int g = 0;
    int b = 0;
};

// Frames a floating score text lives.
constexpr int ORE_LIFE = 120;
// Units a floating score text rises per frame.
constexpr float ORE_RISE = 0.25f;

struct OreState {
    // Live texts in creation order.
    std::list<ore> OreList;
};

extern OreState Ores;

// Adds n to the runner's score and starts a text showing n centred at (x, y).
void AddOre(int n, int x, int y, int r, int g, int b);

// Moves, fades, draws and retires the live texts (start of every EndFrame).
void UpdateOres();
