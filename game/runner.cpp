// The runner game. The course is generated from the difficulty's seed, so the
// exact order and number of random draws below is part of the game: change it
// and every stored course changes. One pass of the game loop is one frame of
// the frame routine; all speeds are per frame.
#include "game/runner.h"

#include "audio/sound_effects.h"
#include "controls/bindings.h"
#include "frame/assets.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "frame/frame.h"
#include "frame/pause_menu.h"
#include "game/game_assets.h"
#include "game/ores.h"
#include "media/media.h"
#include "scores/name_entry.h"
#include "scores/score_file.h"
#include "shell/title.h"

#include <algorithm>
#include <string>

RunnerState Runner;

namespace {

// Per difficulty: the odds of a hazard attempt and how much the gaps shrink.
constexpr int RUNNER_HAZARD_CHANCE[3] = {16, 14, 12};
constexpr int RUNNER_HAZARD_GAP_CUT[3] = {0, 3, 6};
constexpr int RUNNER_HAZARD_ATTEMPTS = 5;
// Per attempt: the tile the attempt starts after, and the base of its gap.
constexpr int RUNNER_ATTEMPT_MIN_TILE[RUNNER_HAZARD_ATTEMPTS] = {20, 400, 800, 1600, 2400};
constexpr int RUNNER_ATTEMPT_GAP[RUNNER_HAZARD_ATTEMPTS] = {32, 25, 20, 15, 10};

// Sprite cells of gfx.png.
constexpr int RUNNER_FRAME_DEAD = 9;
constexpr int RUNNER_FRAME_EARTH_EVEN = 10;
constexpr int RUNNER_FRAME_GROUND = 14;
constexpr int RUNNER_FRAME_EARTH_ODD = 20;
constexpr int RUNNER_FRAME_HAZARD = 30;
constexpr int RUNNER_FRAME_PRIZE = 32;
constexpr int RUNNER_FRAME_PILLAR_TOP = 33;
constexpr int RUNNER_FRAME_STREAK = 40;
constexpr int RUNNER_FRAME_BONUS = 42;

// The death animation's phase grows this much a frame; past the end the run is over.
constexpr int RUNNER_DEATH_STEP = 4;
constexpr int RUNNER_DEATH_END = 180;

// Sound-effect slots.
constexpr int RUNNER_SFX_BONUS = 1;
constexpr int RUNNER_SFX_DEATH = 2;
constexpr int RUNNER_SFX_PRIZE = 3;

int ClampedDifficulty() { return std::clamp(Title.Difficulty, 0, 2); }

bool RunHeld() { return ControlDown(CONTROL_RIGHT, 1) != 0; }

bool JumpHeld() {
    return ControlDown(CONTROL_UP, 1) != 0 || ControlDown(CONTROL_BUTTON1, 1) != 0 ||
           ControlDown(CONTROL_BUTTON2, 1) != 0;
}

void Sprite(float x, float y, int frame, int category) {
    DrawSprite(GameAssets.GameSprites, x, y, frame, category);
}

// Draws tile n's own sprites at x and tests it against the runner.
void DrawAndCollideTile(int n, int x) {
    RunnerPlay& play = Runner.Play;
    int halfH = Display.VirtualHeight / 2;
    int& tile = Runner.LevelTiles[n];
    switch (tile) {
        case TILE_HAZARD_LEFT:
        case TILE_HAZARD_RIGHT:
            Sprite(x, halfH - 64, RUNNER_FRAME_HAZARD + tile - TILE_HAZARD_LEFT, SPRITES_MAIN);
            break;
        case TILE_PILLAR:
        case TILE_PILLAR_HIGH_PRIZE:
        case TILE_PILLAR_LOW_PRIZE:
            for (int part = 0; part < 4; part++)
                Sprite(x, halfH - 48 - 64 * part, RUNNER_FRAME_PILLAR_TOP + 3 - part, SPRITES_MAIN);
            if (tile == TILE_PILLAR_HIGH_PRIZE) Sprite(x, halfH - 192, RUNNER_FRAME_PRIZE, SPRITES_MAIN);
            if (tile == TILE_PILLAR_LOW_PRIZE) Sprite(x, halfH - 128, RUNNER_FRAME_PRIZE, SPRITES_MAIN);
            break;
        case TILE_BONUS:
            Sprite(x, halfH - 192, RUNNER_FRAME_BONUS + play.animTick / 3, SPRITES_MAIN);
            break;
        default:
            break;
    }

    // The runner's sprite spans x = 100 to 164; only tiles overlapping it count.
    if (x <= 54 || x >= 138) return;
    int y = play.playerY;
    switch (tile) {
        case TILE_HAZARD_LEFT:
        case TILE_HAZARD_RIGHT:
            if (y > halfH - 112 && play.deathPhase == 0) play.deathPhase = 1;
            break;
        case TILE_BONUS:
            if (y > halfH - 208 && y < halfH - 112) {
                tile = TILE_EMPTY;
                AddOre(10, 132, y - 32, 255, 255, 0);
                play.bonusPoints += 10;
                PlaySound(RUNNER_SFX_BONUS, 1.0f, 1.0f, 0.0f);
            }
            break;
        case TILE_PILLAR_HIGH_PRIZE:
        case TILE_PILLAR_LOW_PRIZE: {
            bool high = tile == TILE_PILLAR_HIGH_PRIZE;
            int low = high ? halfH - 208 : halfH - 144;
            int top = high ? halfH - 112 : halfH - 64;
            if (y > low && y < top) {
                tile = TILE_PILLAR;
                AddOre(5, 132, y - 32, 255, 255, 0);
                play.bonusPoints += 5;
                PlaySound(RUNNER_SFX_PRIZE, 1.0f, 1.0f, 0.0f);
            }
            break;
        }
        default:
            break;
    }
}

void DrawGroundColumn(int n, int x) {
    int halfH = Display.VirtualHeight / 2;
    int parity = n % 2;
    Sprite(x, halfH, RUNNER_FRAME_GROUND + parity, SPRITES_GLOW);
    for (int cell = 1; cell <= 7; cell++) {
        int frame = (cell % 2 == 1 ? RUNNER_FRAME_EARTH_ODD : RUNNER_FRAME_EARTH_EVEN) + parity;
        Sprite(x, halfH + 64 * cell, frame, SPRITES_GLOW);
    }
}

void DrawTiles() {
    RunnerPlay& play = Runner.Play;
    for (int n = 0; n <= RUNNER_LAST_TILE; n++) {
        int x = RUNNER_TILE_SIZE * n - (play.scrollX - RUNNER_X);
        if (x <= -RUNNER_TILE_SIZE || x >= Display.VirtualWidth + RUNNER_TILE_SIZE) continue;
        if (x < 12) play.leftTile = n;
        DrawAndCollideTile(n, x);
        DrawGroundColumn(n, x);
    }
}

void DrawInstructions() {
    int halfH = Display.VirtualHeight / 2;
    int textX = Runner.Play.textX;
    static const char* const lines[3] = {"Hold Right to Run", "Tap Up or Jump to Jump", "Don't Stop Running!"};
    static const int lineY[3] = {-190, -130, -64};
    SelectFont(1, 4);
    SetColourAlpha(0, 0, 0);
    for (int i = 0; i < 3; i++) PrintText(textX + 2, halfH + lineY[i] + 2, lines[i], 1, 1);
    SetColourAlpha(255, 255, 255);
    for (int i = 0; i < 3; i++) PrintText(textX, halfH + lineY[i], lines[i], 1, 1);
    ResetDrawState();
}

void RunnerStep() {
    RunnerPlay& play = Runner.Play;
    int halfH = Display.VirtualHeight / 2;
    int h = Trunc(SinDeg(static_cast<float>(play.jumpPhase)) * 240.0);
    SetAngle(0);
    if (play.jumpPhase > 0) {
        play.runFrame = 16;
        SetAngle(static_cast<float>(play.jumpPhase * 8));
    }
    Sprite(RUNNER_X, halfH - 64 - h, play.runFrame / 2, SPRITES_MAIN);
    play.playerY = halfH - 64 - h;
    SetAngle(0);

    bool run = RunHeld();
    if (Runner.CurrentScore > 1 && !run) play.deathPhase = 1;
    if (!run) play.runFrame = 0;
    if (run) {
        if (play.tuneStarted == 0) PlayTune(GameAssets.GameTune);
        play.tuneStarted = 1;
        int speed = ClampedDifficulty() * 4 + 40;
        if (play.textX > -1200) play.textX -= speed;
        play.scrollX += speed;
        play.runFrame += 1;
        if (play.runFrame > 15) play.runFrame = 2;
        SetBlendKind(BLEND_KIND_LIGHT);
        SetColourAlpha(255, 255, 255, 0.5f);
        Sprite(60, halfH - 64 - h, RUNNER_FRAME_STREAK, SPRITES_MAIN);
        Sprite(124, halfH - 64 - h, RUNNER_FRAME_STREAK + 1, SPRITES_MAIN);
        SetBlendKind(BLEND_KIND_ALPHA);
        SetColourAlpha(255, 255, 255, 1.0f);
    }

    bool jump = JumpHeld();
    if (jump && play.jumpPhase == 0 && play.jumpLatch == 0) {
        play.jumpLatch = 1;
        play.jumpPhase = 6;
    }
    if (!jump) play.jumpLatch = 0;
    if (play.jumpPhase > 0) {
        play.jumpPhase += 6;
        if (play.jumpPhase >= 180) play.jumpPhase = 0;
    }
}

void DeathStep() {
    RunnerPlay& play = Runner.Play;
    if (play.deathPhase == 1) {
        if (Runner.DeathFrame == 0) Runner.DeathFrame = Runner.FramesPlayed;
        // The death sound belongs to the tune: with no tune playing the death is silent.
        if (TunePlaying()) {
            StopTune();
            PlaySound(RUNNER_SFX_DEATH, 1.0f, 1.0f, 0.0f);
        }
    }
    play.deathPhase += RUNNER_DEATH_STEP;
    play.playerY += 8;
    Sprite(RUNNER_X, Trunc(play.playerY - SinDeg(static_cast<float>(play.deathPhase)) * 500.0), RUNNER_FRAME_DEAD,
           SPRITES_MAIN);
    if (play.deathPhase > RUNNER_DEATH_END) play.endReason = RUNNER_END_DEATH;
}

void DrawScoreLine() {
    SelectFont(1, 4);
    PrintText(Display.VirtualWidth / 2, 10, "Score " + Right("000000000" + Str(Runner.CurrentScore), 8), 1, 0);
}

void ShowGameOver() {
    int halfW = Display.VirtualWidth / 2;
    int halfH = Display.VirtualHeight / 2;
    Flip(-1);
    auto outline = [&](int reach, float grey) {
        for (int dx = -reach; dx <= reach; dx++)
            for (int dy = -reach; dy <= reach; dy++) {
                ResetDrawState();
                SetColourAlpha(grey, grey, grey, 1);
                SetDrawFont(Assets.Fonts[FONT_HUGE]);
                PrintText(halfW + dx, halfH + dy, "Game Over", 1, 1);
            }
    };
    outline(3, 255);
    outline(2, 8);
    ResetDrawState();
    SetColourAlpha(255, 255, 0, 1);
    SetDrawFont(Assets.Fonts[FONT_HUGE]);
    PrintText(halfW, halfH, "Game Over", 1, 1);
    Flip(-1);
}

// The finished run's record but for its name and time, which it gets once
// the name entry is over (or is cut short by the program closing).
void HoldFinishedRun() {
    Scores record;
    record.Score = Runner.CurrentScore;
    record.Badges = Runner.CurrentBadges;
    for (int slot = 1; slot < RUNNER_BEST_SLOTS; slot++) record.Best[slot] = Runner.GameBest[slot];
    record.Level = Title.CurrentLevel;
    record.GameMode = Title.Difficulty;
    record.GameFlags = Title.CurrentGameFlags;
    record.Quit = Runner.Play.endReason == RUNNER_END_QUIT ? 1 : 0;
    ScoreFile.PendingRun = record;
}

}  // namespace

void GenerateLevel() {
    int difficulty = ClampedDifficulty();
    // Easy seeds with 0, which the generator takes as its default seed.
    SeedRandom(difficulty * 73);
    std::vector<int>& tiles = Runner.LevelTiles;
    if (tiles.size() <= RUNNER_LAST_TILE) tiles.assign(RUNNER_STRIP_SIZE, 0);
    int chance = RUNNER_HAZARD_CHANCE[difficulty];
    int sinceHazard = 0;
    for (int n = 0; n <= RUNNER_LAST_TILE; n++) {
        tiles[n] = TILE_EMPTY;
        if (n > 8) {
            if (RandRange(0, 8) == 1) {
                tiles[n] = TILE_PILLAR;
                int b = RandRange(0, 8);
                if (b == 2) tiles[n] = TILE_PILLAR_HIGH_PRIZE;
                if (b == 3) tiles[n] = TILE_PILLAR_LOW_PRIZE;
            }
            if (RandRange(0, 4) == 1) tiles[n] = TILE_BONUS;
        }
        if (n == 16) {
            tiles[16] = TILE_HAZARD_RIGHT;
            tiles[15] = TILE_HAZARD_LEFT;
        }
        if (n > 20) {
            int cut = RUNNER_HAZARD_GAP_CUT[difficulty];
            for (int attempt = 0; attempt < RUNNER_HAZARD_ATTEMPTS; attempt++) {
                // Every attempt draws, even one that cannot succeed, so the course stays fixed.
                int r = RandRange(0, chance);
                if (r == 1 && n > RUNNER_ATTEMPT_MIN_TILE[attempt] && sinceHazard > RUNNER_ATTEMPT_GAP[attempt] - cut) {
                    tiles[n] = TILE_HAZARD_RIGHT;
                    tiles[n - 1] = TILE_HAZARD_LEFT;
                    sinceHazard = 0;
                }
                if (attempt >= 1 && attempt <= 3) cut /= 2;
            }
        }
        if (n >= RUNNER_WALL_TILE) tiles[n] = TILE_HAZARD_LEFT;
        if (tiles[n] != TILE_HAZARD_LEFT) sinceHazard += 1;
    }
}

void RunGame() {
    Runner.CurrentScore = 0;
    Runner.CurrentBadges = 0;
    for (int slot = 1; slot < RUNNER_BEST_SLOTS; slot++) Runner.GameBest[slot] = 0;
    GenerateLevel();
    Runner.Play = RunnerPlay{};
    Runner.Play.textX = Display.VirtualWidth / 2;
    Runner.FramesPlayed = 0;
    Runner.DeathFrame = 0;
    RunnerPlay& play = Runner.Play;

    while (play.endReason == 0) {
        Runner.FramesPlayed += 1;
        // The frame the death ends in stays on screen under "Game Over", so
        // its sprites are drawn even when a slow system skips the frame.
        Draw.DrawHiddenFrame = play.deathPhase > 0 && play.deathPhase + RUNNER_DEATH_STEP > RUNNER_DEATH_END;
        BeginFrame(1);
        Draw.BackgroundTarget = {0.8f, 1.8f, 2.1f};
        ResetDrawState();
        DrawBackground();
        play.animTick += 1;
        if (play.animTick > 8) play.animTick = 0;
        DrawTiles();
        DrawInstructions();
        if (play.deathPhase == 0) RunnerStep();
        if (play.deathPhase > 0) DeathStep();
        Runner.CurrentScore = play.leftTile + play.bonusPoints;
        DrawScoreLine();
        Draw.DrawHiddenFrame = false;
        if (EndFrame(0) == PAUSE_RESULT_QUIT) play.endReason = RUNNER_END_QUIT;
        if (play.endReason != 0) ShowGameOver();
    }

    if (TunePlaying()) StopTune();
    SleepMs(1500);
    Frame.GameState = GAME_STATE_TITLE;
    HoldFinishedRun();
    EnterName();
    AddPendingRun();
    // Written at once so that a crash later never loses a finished run.
    SaveScores();
}
