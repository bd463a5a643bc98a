// The soak: the monkey plays 200,000 frames of random input through the
// title, runs, name entries, the pause menu, the settings panel and closings
// on the headless back end with the built assets, in a data tree of its own.
// Prints the frames per second of the whole soak, what the monkey reached,
// and the memory (the process's resident set and the media layer's own
// tables) right after the first start, after 5,000 frames, when every screen
// has been drawn and every image given its texture, and at the end: from the
// warm-up on it must stay flat. The monkey's display is 16 x 12 pixels, so
// the frame rate is the program's own cost, not the software rasteriser's.
#include "tests/monkey.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int SOAK_FRAMES = 200000;
// By then every screen has been drawn, and every image has its texture.
constexpr int SOAK_WARM_UP_FRAMES = 5000;
constexpr uint64_t SOAK_SEED = 266;

double Megabytes(int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

}  // namespace

int main() {
    char root[] = "/tmp/shrew-soak-XXXXXX";
    if (mkdtemp(root) == nullptr) return 1;
    const std::string home = std::string(root) + "/";
    MonkeyTree(home, SHREW_DATA_DIR);

    const auto start = std::chrono::steady_clock::now();
    const MonkeyCounts counts = RunMonkey(home, SOAK_FRAMES, SOAK_WARM_UP_FRAMES, SOAK_SEED);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const MonkeyMemory atEnd = MonkeyMemoryNow();
    const size_t runsKept = ScoreFile.LocalScores.size();
    CloseDebugLog();
    ResetMedia();

    std::printf("Soak: %d frames of random input on the headless back end, seed %llu\n", counts.frames,
                static_cast<unsigned long long>(SOAK_SEED));
    std::printf("  %.0f frames per second (%.1f s)\n", counts.frames / seconds, seconds);
    std::printf("  frames: title %d, playing %d, paused %d, name entry %d, settings panel open %d\n",
                counts.titleFrames, counts.playingFrames, counts.pausedFrames, counts.nameEntryFrames,
                counts.panelFrames);
    std::printf("  runs %d, closings and fresh starts %d, runs in the history at the end %zu\n", counts.runs,
                counts.closings, runsKept);
    auto printMemory = [](const char* when, const MonkeyMemory& memory) {
        std::printf("  memory %-26s resident %6.1f MB, media tables %6.1f MB\n", when, Megabytes(memory.resident),
                    Megabytes(memory.tables));
    };
    printMemory("at start:", Monkey.atStart);
    printMemory("after the warm-up frames:", Monkey.afterWarmUp);
    printMemory("at end:", atEnd);

    std::error_code error;
    std::filesystem::remove_all(root, error);
    return 0;
}
