// The game's own display assets. They are loaded after the common assets and
// the engine test each time a display opens.
#include "game/game_assets.h"

#include "audio/music_samples.h"
#include "media/media.h"

GameAssetState GameAssets;

void LoadGameAssets() {
    LoadMusicSamples();
    GameAssets.GameLogo = LoadImageFile("logo.png", IMAGE_MASKED | IMAGE_FILTERED);
    GameAssets.GameSprites = LoadAnimImageFile("gfx.png", GAME_SPRITE_CELL, GAME_SPRITE_CELL, 0, GAME_SPRITE_CELLS,
                                               IMAGE_MASKED | IMAGE_FILTERED);
    GameAssets.GameTune = LoadSoundFile("mewzik.ogg", 0);
}
