// Acorn Catch's play: one screen under the oak. Each frame moves the
// squirrel by the player's bound controls, drops acorns and cones from the
// leaves at a pace that quickens with every catch, draws the scene and ends
// with the framework's EndFrame, which also runs the pause menu, the
// settings panel and screenshots. A finished game goes to the framework's
// name entry and into its local hiscores.
#include "acorn_catch.h"

#include "audio/sound_effects.h"
#include "controls/bindings.h"
#include "frame/assets.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "frame/frame.h"
#include "frame/pause_menu.h"
#include "media/media.h"
#include "scores/name_entry.h"
#include "scores/score_file.h"
#include "shell/title.h"

#include <algorithm>
#include <cmath>
#include <string>

OrchardState Orchard;

namespace {

// Per title entry (Easy, Medium, Hard): frames between drops at the start,
// the fastest it gets, the falling speed at the start, and the chance in 10
// that a drop is a cone.
constexpr int DROP_INTERVAL[3] = {70, 55, 42};
constexpr int DROP_INTERVAL_MIN[3] = {30, 24, 18};
constexpr float FALL_SPEED[3] = {4.0f, 5.0f, 6.0f};
constexpr int CONE_CHANCE[3] = {2, 3, 4};
constexpr int SPRITE_SIZE = 64;

int Entry() { return std::clamp(Title.Difficulty, 0, 2); }

int GroundY() { return Display.VirtualHeight - ORCHARD_GROUND; }

void DropOne() {
    const int entry = Entry();
    FallingThing thing;
    const int roll = RandRange(0, 9);
    if (roll == 0) thing.kind = FALLING_GOLDEN;
    else if (roll <= CONE_CHANCE[entry]) thing.kind = FALLING_CONE;
    thing.x = static_cast<float>(RandRange(SPRITE_SIZE, Display.VirtualWidth - 2 * SPRITE_SIZE));
    thing.y = -SPRITE_SIZE;
    // Every ten catches the fall gets a unit faster.
    thing.speed = FALL_SPEED[entry] + static_cast<float>(Orchard.Caught / 10);
    if (thing.kind == FALLING_GOLDEN) thing.speed *= 1.5f;
    Orchard.Falling.push_back(thing);
    Orchard.NextDrop = std::max(DROP_INTERVAL_MIN[entry], DROP_INTERVAL[entry] - Orchard.Caught);
}

void LoseLife() {
    Orchard.Lives -= 1;
    Orchard.HurtFrames = ORCHARD_HURT_FRAMES;
    PlaySound(SOUND_HURT);
}

// A thing is caught when its centre reaches the squirrel's raised paws.
bool InPaws(const FallingThing& thing) {
    const float centreX = thing.x + SPRITE_SIZE / 2.0f;
    const float pawsX = static_cast<float>(Orchard.SquirrelX + ORCHARD_SQUIRREL_SIZE / 2);
    const float bottom = thing.y + SPRITE_SIZE;
    const int top = GroundY() - ORCHARD_SQUIRREL_SIZE + 24;
    return std::abs(centreX - pawsX) < 56 && bottom > static_cast<float>(top) &&
           bottom < static_cast<float>(top + 72);
}

void Catch(const FallingThing& thing) {
    if (thing.kind == FALLING_CONE) {
        LoseLife();
        return;
    }
    const bool golden = thing.kind == FALLING_GOLDEN;
    Orchard.Score += golden ? ORCHARD_GOLDEN_POINTS : ORCHARD_ACORN_POINTS;
    Orchard.Caught += 1;
    PlaySound(golden ? SOUND_GOLDEN : SOUND_CATCH, 1.0f + static_cast<float>(Orchard.Caught % 5) * 0.05f);
}

void MoveFalling() {
    std::vector<FallingThing>& falling = Orchard.Falling;
    for (auto it = falling.begin(); it != falling.end();) {
        it->y += it->speed;
        if (Orchard.Lives > 0 && InPaws(*it)) {
            Catch(*it);
            it = falling.erase(it);
        } else if (it->y > static_cast<float>(GroundY())) {
            // An acorn lost in the grass costs a life; cones and golden ones do not.
            if (it->kind == FALLING_ACORN && Orchard.Lives > 0) LoseLife();
            it = falling.erase(it);
        } else {
            ++it;
        }
    }
}

void DrawScene() {
    BeginFrame(1);
    Draw.BackgroundTarget = {0.3f, 1.4f, 0.6f};
    ResetDrawState();
    DrawBackground();
    // The oak's leaves along the top, the grass along the bottom.
    for (int x = -16, n = 0; x < Display.VirtualWidth; x += 40, n++) {
        SetAngle(static_cast<float>((n * 47) % 360));
        DrawSprite(Orchard.Sprites, static_cast<float>(x), static_cast<float>(-24 + (n % 3) * 14), SPRITE_LEAF,
                   SPRITES_GLOW);
    }
    SetAngle(0);
    for (int x = 0; x < Display.VirtualWidth; x += SPRITE_SIZE)
        DrawSprite(Orchard.Sprites, static_cast<float>(x), static_cast<float>(GroundY()), SPRITE_GRASS, SPRITES_GLOW);

    for (const FallingThing& thing : Orchard.Falling) {
        const int cell = thing.kind == FALLING_GOLDEN ? SPRITE_GOLDEN : thing.kind == FALLING_CONE ? SPRITE_CONE
                                                                                                  : SPRITE_ACORN;
        DrawSprite(Orchard.Sprites, thing.x, thing.y, cell, SPRITES_MAIN);
    }
    int pose = Orchard.FacingLeft ? SQUIRREL_LEFT : SQUIRREL_RIGHT;
    if (Orchard.HurtFrames > 0) pose = SQUIRREL_HURT;
    // A hurt squirrel blinks.
    if (Orchard.HurtFrames == 0 || (Orchard.HurtFrames / 4) % 2 == 0)
        DrawSprite(Orchard.Squirrel, static_cast<float>(Orchard.SquirrelX),
                   static_cast<float>(GroundY() - ORCHARD_SQUIRREL_SIZE + 8), pose, SPRITES_MAIN);

    // The score at the top left, a heart for every life at the top right.
    SelectFont(1, 4);
    SetColourAlpha(40, 20, 0);
    PrintText(22, 62, "Score " + std::to_string(Orchard.Score), 0, 1);
    SetColourAlpha(255, 240, 200);
    PrintText(20, 60, "Score " + std::to_string(Orchard.Score), 0, 1);
    ResetDrawState();
    for (int life = 0; life < Orchard.Lives; life++)
        DrawSprite(Orchard.Sprites, static_cast<float>(Display.VirtualWidth - 80 - life * 64), 28, SPRITE_HEART,
                   SPRITES_MAIN);
}

void DrawGameOver() {
    SetDrawFont(Assets.Fonts[FONT_HUGE]);
    SetColourAlpha(40, 20, 0, 1);
    PrintText(Display.VirtualWidth / 2 + 4, Display.VirtualHeight / 2 + 4, "Game Over", 1, 1);
    SetColourAlpha(255, 210, 80, 1);
    PrintText(Display.VirtualWidth / 2, Display.VirtualHeight / 2, "Game Over", 1, 1);
    ResetDrawState();
}

}  // namespace

bool OrchardStep() {
    Orchard.Frames += 1;
    const bool left = ControlDown(CONTROL_LEFT, 1);
    const bool right = ControlDown(CONTROL_RIGHT, 1);
    if (left && !right) {
        Orchard.SquirrelX -= ORCHARD_STEP;
        Orchard.FacingLeft = true;
    }
    if (right && !left) {
        Orchard.SquirrelX += ORCHARD_STEP;
        Orchard.FacingLeft = false;
    }
    Orchard.SquirrelX = std::clamp(Orchard.SquirrelX, 0, Display.VirtualWidth - ORCHARD_SQUIRREL_SIZE);
    if (Orchard.HurtFrames > 0) Orchard.HurtFrames -= 1;

    // The first acorn always falls straight to the squirrel's paws.
    if (Orchard.Frames == ORCHARD_FIRST_DROP) {
        FallingThing first;
        first.x = static_cast<float>(Display.VirtualWidth / 2 - SPRITE_SIZE / 2);
        first.y = -SPRITE_SIZE;
        first.speed = FALL_SPEED[Entry()];
        Orchard.Falling.push_back(first);
        Orchard.NextDrop = DROP_INTERVAL[Entry()];
    } else if (Orchard.Frames > ORCHARD_FIRST_DROP && --Orchard.NextDrop <= 0) {
        DropOne();
    }
    MoveFalling();
    return Orchard.Lives > 0;
}

void PlayOrchard() {
    const OrchardState kept = Orchard;
    Orchard = OrchardState{};
    Orchard.Sprites = kept.Sprites;
    Orchard.Squirrel = kept.Squirrel;
    Orchard.Logo = kept.Logo;
    Orchard.SquirrelX = Display.VirtualWidth / 2 - ORCHARD_SQUIRREL_SIZE / 2;
    SeedRandom(Millis());

    while (Orchard.EndReason == 0) {
        const bool goesOn = OrchardStep();
        DrawScene();
        if (EndFrame(0) == PAUSE_RESULT_QUIT) Orchard.EndReason = ORCHARD_END_QUIT;
        else if (!goesOn) Orchard.EndReason = ORCHARD_END_LIVES;
    }
    // What is still falling goes on falling under "Game Over".
    PlaySound(SOUND_GAME_OVER);
    for (int frame = 0; frame < ORCHARD_GAME_OVER_FRAMES; frame++) {
        MoveFalling();
        DrawScene();
        DrawGameOver();
        if (EndFrame(0) == PAUSE_RESULT_QUIT) break;
    }
    Frame.GameState = GAME_STATE_TITLE;
}

void FinishOrchardRun() {
    // The run waits for its name; if the program closes during the name
    // entry, the closing screen stores it with the name typed so far.
    Scores run;
    run.Score = Orchard.Score;
    run.GameMode = Title.Difficulty;
    run.Level = Title.CurrentLevel;
    run.GameFlags = Title.CurrentGameFlags;
    run.Quit = Orchard.EndReason == ORCHARD_END_QUIT ? 1 : 0;
    ScoreFile.PendingRun = run;
    EnterName();
    AddPendingRun();
    // Saved at once, so that nothing later loses the run.
    SaveScores();
}

void PlayAcornCatch() {
    PlayOrchard();
    FinishOrchardRun();
}
