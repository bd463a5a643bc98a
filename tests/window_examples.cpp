// The example games as their builds leave them, in a real window: each starts
// from its build folder's data tree (copied into a folder of the test's own),
// shows its title, starts a game, and a SIGTERM in the game saves its
// settings and scores and ends it with status 0.
#include "window_support.h"

#include <csignal>

namespace {

using namespace window_support;

TEST(WindowExamples, AcornCatchStartsAGameAndEndsWithStatusZeroOnSigterm) {
#ifndef ACORN_CATCH_PROGRAM
    GTEST_SKIP() << "Acorn Catch is not part of this build";
#else
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (!Shell("command -v xdotool >/dev/null")) GTEST_SKIP() << "no xdotool";
    const fs::path built = fs::path(ACORN_CATCH_PROGRAM).parent_path();
    const fs::path root = ScratchFolder::Of("acorn-catch");
    fs::remove_all(root);
    fs::create_directories(root / "Files");
    fs::copy(built / "acorn-catch", root / "acorn-catch");
    for (const char* folder : {"Common", "301"}) fs::copy(built / "Files" / folder, root / "Files" / folder);
    for (const char* written : {"Setup.ini", "Debug.txt"}) fs::remove(root / "Files" / written);
    fs::remove(root / "Files" / "301" / "nuscores.dat");
    const fs::path files = root / "Files";

    const pid_t child = StartCommand((root / "acorn-catch").string());
    ASSERT_GE(child, 0);
    ASSERT_TRUE(WaitFor(120, [&] { return ReadAll(files / "Debug.txt").find("Finished Loading") != std::string::npos; }));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Press("z", "Acorn Catch");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    kill(child, SIGTERM);
    EXPECT_EQ(WaitForExit(child, 20), 0);
    EXPECT_TRUE(fs::exists(files / "Setup.ini"));
    const std::string log = ReadAll(files / "Debug.txt");
    EXPECT_NE(log.find("#301 : Acorn Catch"), std::string::npos) << log;
    EXPECT_NE(log.find("Bye!"), std::string::npos) << log;
    fs::remove_all(root);
#endif
}

}  // namespace
