// The engine test: a short benchmark run whenever the display opens. It slides
// the two framework logos in, then draws ever more invisible sprites per frame
// until the frame rate drops, and sets the per-frame sprite budgets from the
// largest load the machine carried.
#pragma once

constexpr int ENGINE_TEST_SLIDE_FRAMES = 30;
constexpr int ENGINE_TEST_FRAMES_PER_LEVEL = 8;
constexpr int ENGINE_TEST_LEVEL_STEP = 500;
constexpr int ENGINE_TEST_MAX_LOAD = 20000;

struct EngineTestState {
    // The frame rate aimed for: 60, or 30 on a slow system.
    int TargetFps = 0;
};

extern EngineTestState EngineTestData;

// Whether a level whose frames ran at `fps` holds for the target (within two
// of it), and whether the test goes on to the next level (more than two
// above the floor): a rate of exactly target - 2 holds and stops.
bool EngineLevelHolds(int fps, int target);
bool EngineTestGoesOn(int fps, int target);

// Runs the test at targetFps (30 on a slow system) with the test sprites drawn
// at zoom particleScale, and sets SpriteLimit[1..3].
void EngineTest(int targetFps, int particleScale);
