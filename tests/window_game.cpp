// Runs in the real program: start with Z, hold Right until the shrew dies,
// then at the name entry either type a name and press Return and leave, or
// close the program with Alt+F4 while the name is half typed. Either way the
// score file must hold the run, under the name typed, on the Easy difficulty.
#include "window_support.h"

#include "scores/codec.h"
#include "scores/score_file.h"
#include "media/media.h"

namespace {

using namespace window_support;

// Starts the program of a fresh tree and plays one run up to the name entry.
pid_t PlayToTheNameEntry(const fs::path& root) {
    const fs::path files = root / "Files";
    pid_t child = StartProgram(root);
    if (child < 0) return child;
    EXPECT_TRUE(WaitFor(120, [&] { return ReadAll(files / "Debug.txt").find("Finished Loading") != std::string::npos; }));
    std::this_thread::sleep_for(std::chrono::seconds(4));

    Press("z");
    // Held Right runs the shrew into the first hazard within a second or two.
    Shell("xdotool keydown Right && sleep 8 && xdotool keyup Right");
    // "Game Over" stays 1.5 s, then the name entry.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return child;
}

// Waits for the program to end with status 0, then reads the score file as
// the program's next start would: it must hold the one run, on Easy, under
// `name`. The tree goes afterwards.
void ExpectTheRunStoredAs(pid_t child, const fs::path& root, const std::string& name) {
    EXPECT_EQ(WaitForExit(child, 30), 0);
    const std::string here = CurrentDirectory();
    EXPECT_TRUE(ChangeDirectory((root / "Files" / "266").string()));
    BuildDefaultKey();
    ScoreFile = ScoreFileState{};
    LoadScores();
    ChangeDirectory(here);
    const std::vector<Scores>& runs = ScoreFile.LocalScores;
    EXPECT_EQ(runs.size(), 1u) << "the run was not stored, or stored twice";
    if (!runs.empty()) {
        EXPECT_EQ(runs[0].Name, name);
        EXPECT_EQ(runs[0].GameMode, 0);
        EXPECT_GT(runs[0].Score, 0);
    }
    fs::remove_all(root);
}

TEST(WindowGame, ARunEndsInTheScoreFileUnderTheNameTyped) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (!Shell("command -v xdotool >/dev/null")) GTEST_SKIP() << "no xdotool";

    fs::path root = MakeProgramTree("shrew-game");
    fs::path files = root / "Files";
    pid_t child = PlayToTheNameEntry(root);
    ASSERT_GE(child, 0);
    // Clear the offered name, type ours.
    Shell("xdotool key --delay 120 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
    Shell("xdotool type --delay 120 Shrew");
    Press("Return");
    EXPECT_TRUE(WaitFor(20, [&] { return fs::exists(files / "266" / "nuscores.dat"); })) << "no score file after the run";
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Press("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Press("space");
    ExpectTheRunStoredAs(child, root, "Shrew");
}

TEST(WindowGame, AltF4DuringTheNameEntryStoresTheRunBeforeClosing) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (!Shell("command -v xdotool >/dev/null")) GTEST_SKIP() << "no xdotool";

    fs::path root = MakeProgramTree("shrew-close");
    pid_t child = PlayToTheNameEntry(root);
    ASSERT_GE(child, 0);
    // Half a name after the offered one, then Alt+F4 with the entry still open.
    Shell("xdotool type --delay 120 Ab");
    Shell("xdotool keydown alt+F4 && sleep 0.3 && xdotool keyup alt+F4");
    // The closing screen waits for the keys to be let go, then for a press.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    Press("space");
    ExpectTheRunStoredAs(child, root, "PlayerAb");
}

}  // namespace
