// The runner game: one run from the first frame to "Game Over", then the name
// entry and the new record in the local score history. The course is built
// from a seed that depends only on the difficulty.
#pragma once

#include <array>
#include <vector>

// Tile kinds of the level strip.
constexpr int TILE_EMPTY = 0;
constexpr int TILE_HAZARD_LEFT = 1;
constexpr int TILE_HAZARD_RIGHT = 2;
constexpr int TILE_PILLAR = 3;
constexpr int TILE_BONUS = 4;
constexpr int TILE_PILLAR_HIGH_PRIZE = 5;
constexpr int TILE_PILLAR_LOW_PRIZE = 6;

// Tiles of one course (indices 0..RUNNER_LAST_TILE) and of the strip allocated once.
constexpr int RUNNER_LAST_TILE = 25000;
constexpr int RUNNER_STRIP_SIZE = 500000;
// Width of one tile in virtual units.
constexpr int RUNNER_TILE_SIZE = 64;
// From this tile on every tile is a hazard, so no run passes it alive.
constexpr int RUNNER_WALL_TILE = 24568;
// The runner's sprite stands at this x.
constexpr int RUNNER_X = 100;
// Slots of the best-values table; slot 0 is never used.
constexpr int RUNNER_BEST_SLOTS = 31;
// endReason values: the runner died, or the player quit from the pause menu.
constexpr int RUNNER_END_DEATH = 1;
constexpr int RUNNER_END_QUIT = 99;

// What one game keeps while it runs. Start values are those of a new game.
struct RunnerPlay {
    int scrollX = 100;
    int bonusPoints = 0;
    int jumpPhase = 0;
    int jumpLatch = 0;
    int deathPhase = 0;
    int playerY = 0;
    int runFrame = 0;
    int textX = 0;
    int animTick = 0;
    int leftTile = 0;
    int tuneStarted = 0;
    int endReason = 0;
};

struct RunnerState {
    // The running (or last) game's score: the distance plus the pickups.
    int CurrentScore = 0;
    int CurrentBadges = 0;
    std::array<int, RUNNER_BEST_SLOTS> GameBest{};
    // The level strip; a game regenerates indices 0..RUNNER_LAST_TILE.
    std::vector<int> LevelTiles = std::vector<int>(RUNNER_STRIP_SIZE, 0);
    // The running (or last) game's per-game values.
    RunnerPlay Play;
    // Frames of the game loop run so far in the current game.
    int FramesPlayed = 0;
    // Game-loop frame (counted from 1) in which the runner died, 0 if it did not.
    int DeathFrame = 0;
};

extern RunnerState Runner;

// Builds the course of the difficulty picked on the title (Title.Difficulty) into Runner.LevelTiles
// (seeds the generator first).
void GenerateLevel();

// Plays one game: loop of frames, "Game Over", the name entry and the record.
// Precondition: display open, assets loaded, Title.Difficulty set, GameState 1.
void RunGame();
