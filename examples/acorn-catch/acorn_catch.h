// Acorn Catch: a squirrel under an oak catches the acorns that fall, five
// points for a golden one, and keeps clear of the pine cones. A missed acorn
// or a caught cone costs one of three lives. The game stands on the
// framework alone: it fills the game table, and its play routine ends every
// frame with the framework's EndFrame.
#pragma once

#include <vector>

// What falls.
constexpr int FALLING_ACORN = 0;
constexpr int FALLING_GOLDEN = 1;
constexpr int FALLING_CONE = 2;

// Cells of sprites.png (64 x 64) and squirrel.png (128 x 128).
constexpr int SPRITE_ACORN = 0;
constexpr int SPRITE_GOLDEN = 1;
constexpr int SPRITE_CONE = 2;
constexpr int SPRITE_HEART = 3;
constexpr int SPRITE_LEAF = 4;
constexpr int SPRITE_GRASS = 5;
constexpr int SQUIRREL_RIGHT = 0;
constexpr int SQUIRREL_LEFT = 1;
constexpr int SQUIRREL_HURT = 2;

// Effect slots of the game folder's 001.wav ... 004.wav.
constexpr int SOUND_CATCH = 1;
constexpr int SOUND_GOLDEN = 2;
constexpr int SOUND_HURT = 3;
constexpr int SOUND_GAME_OVER = 4;

constexpr int ORCHARD_LIVES = 3;
constexpr int ORCHARD_ACORN_POINTS = 1;
constexpr int ORCHARD_GOLDEN_POINTS = 5;
// The squirrel's cell is 128 wide; it stands on the grass, 64 high.
constexpr int ORCHARD_SQUIRREL_SIZE = 128;
constexpr int ORCHARD_GROUND = 64;
// Units the squirrel moves a frame while Left or Right is held.
constexpr int ORCHARD_STEP = 12;
// The first acorn falls from above the squirrel's start after this many frames.
constexpr int ORCHARD_FIRST_DROP = 40;
// Frames the squirrel stays hurt, and "Game Over" stays on screen.
constexpr int ORCHARD_HURT_FRAMES = 30;
constexpr int ORCHARD_GAME_OVER_FRAMES = 120;
// Why a game ended.
constexpr int ORCHARD_END_LIVES = 1;
constexpr int ORCHARD_END_QUIT = 2;

// One thing falling: its kind, the top-left of its cell and its speed a frame.
struct FallingThing {
    int kind = FALLING_ACORN;
    float x = 0;
    float y = 0;
    float speed = 0;
};

struct OrchardState {
    int Score = 0;
    int Lives = ORCHARD_LIVES;
    int Caught = 0;
    // The squirrel's left edge in the virtual area, and the way it faces.
    int SquirrelX = 0;
    bool FacingLeft = false;
    int HurtFrames = 0;
    std::vector<FallingThing> Falling;
    // Frames until the next drop, and frames played this game.
    int NextDrop = ORCHARD_FIRST_DROP;
    int Frames = 0;
    int EndReason = 0;
    // The game's pictures, loaded with each display.
    int Sprites = 0;
    int Squirrel = 0;
    int Logo = 0;
};

extern OrchardState Orchard;

// Fills the game table: Acorn Catch's names, entries and routines.
void DescribeAcornCatch();

// Loads the pictures from the game folder (the game table's LoadAssets).
void LoadOrchardAssets();

// Plays one game from the title screen: the frames until the last life goes
// or the player quits from the pause menu, then "Game Over".
void PlayOrchard();

// After a game: the run waits for its name, the name entry, then the run
// joins the local hiscores and the score file is saved.
void FinishOrchardRun();

// The game table's PlayGame: PlayOrchard, then FinishOrchardRun.
void PlayAcornCatch();

// One frame of play: moves the squirrel by the controls held, drops, moves
// and catches what falls. True while the game goes on.
bool OrchardStep();
