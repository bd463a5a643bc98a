// A short run in the real program: start with Z, hold Right until the shrew
// dies, type a name and press Return, then leave; the score file must hold one
// record that decodes, with that name and the Easy difficulty.
#include "window_support.h"

#include "scores/codec.h"
#include "scores/score_file.h"
#include "media/media.h"

namespace {

using namespace window_support;

TEST(WindowGame, ARunEndsInTheScoreFileUnderTheNameTyped) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (!Shell("command -v xdotool >/dev/null")) GTEST_SKIP() << "no xdotool";

    fs::path root = MakeProgramTree("shrew-game");
    fs::path files = root / "Files";
    pid_t child = StartProgram(root);
    ASSERT_GE(child, 0);
    ASSERT_TRUE(WaitFor(120, [&] { return ReadAll(files / "Debug.txt").find("Finished Loading") != std::string::npos; }));
    std::this_thread::sleep_for(std::chrono::seconds(4));

    Press("z");
    // Held Right runs the shrew into the first hazard within a second or two.
    Shell("xdotool keydown Right && sleep 8 && xdotool keyup Right");
    // "Game Over" stays 1.5 s, then the name entry: clear the offered name, type ours.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Shell("xdotool key --delay 120 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
    Shell("xdotool type --delay 120 Shrew");
    Press("Return");
    EXPECT_TRUE(WaitFor(20, [&] { return fs::exists(files / "266" / "nuscores.dat"); })) << "no score file after the run";
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Press("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Press("space");
    EXPECT_EQ(WaitForExit(child, 30), 0);

    // Read the file back as the program would at its next start.
    const std::string here = CurrentDirectory();
    ASSERT_TRUE(ChangeDirectory((files / "266").string()));
    BuildDefaultKey();
    ScoreFile = ScoreFileState{};
    LoadScores();
    ASSERT_EQ(ScoreFile.LocalScores.size(), 1u);
    EXPECT_EQ(ScoreFile.LocalScores[0].Name, "Shrew");
    EXPECT_EQ(ScoreFile.LocalScores[0].GameMode, 0);
    EXPECT_GT(ScoreFile.LocalScores[0].Score, 0);
    ChangeDirectory(here);
    fs::remove_all(root);
}

}  // namespace
