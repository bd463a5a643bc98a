// A short soak: the monkey plays 20,000 frames of random input through the
// title, runs, name entries, the pause menu, the settings panel and closings
// on the headless back end, with the built assets. Nothing may crash (the
// sanitizers run it too), every screen must have been reached, the media
// layer's memory must not grow, and the score file must hold every run the
// program still has, within what the hiscore rules keep.
#include "monkey.h"

#include "scores/codec.h"
#include "scores/hiscores.h"
#include "temp_tree.h"
#include "program_records.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

constexpr int SOAK_FRAMES = 20000;
// By then every screen has been drawn, and every image has its texture.
constexpr int SOAK_WARM_UP_FRAMES = 2000;
constexpr uint64_t SOAK_SEED = 14;
// What the media layer's tables may grow by after the warm-up: the pause
// menu's picture of the screen caught half-way, no more.
constexpr int64_t SOAK_MEMORY_SLACK = 4 * 1024 * 1024;

TEST(Soak, TwentyThousandFramesOfRandomInput) {
    TempTree tree("");
    MonkeyTree(tree.Root(), SHREW_DATA_DIR);
    ClearProgramRecords();
    const MonkeyCounts counts = RunMonkey(tree.Root(), SOAK_FRAMES, SOAK_WARM_UP_FRAMES, SOAK_SEED);
    const int64_t memoryAtStart = Monkey.afterWarmUp.tables;
    const int64_t memoryAtEnd = MemoryInUse();
    const std::vector<Scores> inMemory = ScoreFile.LocalScores;
    CloseDebugLog();
    ResetMedia();

    EXPECT_EQ(counts.frames, SOAK_FRAMES);
    EXPECT_GT(counts.titleFrames, 0);
    EXPECT_GT(counts.playingFrames, 0);
    EXPECT_GT(counts.pausedFrames, 0);
    EXPECT_GT(counts.nameEntryFrames, 0);
    EXPECT_GT(counts.panelFrames, 0);
    EXPECT_GT(counts.runs, 1);
    EXPECT_GT(counts.closings, 0);
    EXPECT_LE(memoryAtEnd, memoryAtStart + SOAK_MEMORY_SLACK) << "start " << memoryAtStart << ", end " << memoryAtEnd;

    // Every run the program still holds is on disk (the shown table may have
    // pruned the program's copy since its last save, never the other way).
    ASSERT_TRUE(ChangeDirectory(tree.Game()));
    ScoreFile = ScoreFileState{};
    LoadScores();
    EXPECT_FALSE(ScoreFile.FileUnreadable);
    EXPECT_LE(ScoreFile.LocalScores.size(), 3u * (HISCORE_KEPT_RUNS + HISCORE_TABLE_ROWS));
    std::map<std::string, int> onDisk;
    for (const Scores& run : ScoreFile.LocalScores) onDisk[ScoreLine(run)]++;
    for (const Scores& run : inMemory)
        EXPECT_GT(onDisk[ScoreLine(run)]--, 0) << "not on disk: " << ScoreLine(run);
    ClearProgramRecords();
}

}  // namespace
