// What belongs to this game on the display: the title logo, the sprite sheet,
// the tune and the music instruments.
#pragma once

constexpr int GAME_SPRITE_CELL = 64;    // gfx.png cells are 64 x 64
constexpr int GAME_SPRITE_CELLS = 100;  // numbered 0-99 from the top-left

struct GameAssetState {
    int GameLogo = 0;     // logo.png of the game folder
    int GameSprites = 0;  // gfx.png, 100 cells
    int GameTune = 0;     // mewzik.ogg, played once per game
};

extern GameAssetState GameAssets;

// Loads the music samples, the logo, the sprite
// sheet and the tune from the game folder. Missing files leave empty handles.
void LoadGameAssets();
