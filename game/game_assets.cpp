// The game's own display assets. They are loaded after the common assets each
// time a display opens; the engine test runs first so that the sprite budgets
// fit the display just opened.
#include "game/game_assets.h"

#include "audio/music_samples.h"
#include "frame/engine_test.h"
#include "media/media.h"

GameAssetState GameAssets;

void LoadGameAssets() {
    EngineTest(60, 2);
    LoadMusicSamples();
    GameAssets.GameLogo = LoadImageFile("logo.png", IMAGE_MASKED | IMAGE_FILTERED);
    GameAssets.GameSprites = LoadAnimImageFile("gfx.png", GAME_SPRITE_CELL, GAME_SPRITE_CELL, 0, GAME_SPRITE_CELLS,
                                               IMAGE_MASKED | IMAGE_FILTERED);
    GameAssets.GameTune = LoadSoundFile("mewzik.ogg", 0);
}
