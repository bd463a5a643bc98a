// The real program in a real window: it starts with a data tree of its own,
// reaches the title, takes a screenshot on F11, writes its setup file on Tab
// and leaves through the closing screen on Escape and a key, with status 0.
// Driven by xdotool; skipped when there is no display.
#include "window_support.h"

namespace {

using namespace window_support;

TEST(WindowProgram, StartsDrawsSavesAndClosesWithStatusZero) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (!Shell("command -v xdotool >/dev/null")) GTEST_SKIP() << "no xdotool";

    // The program works in the folder that holds it: give it a tree of its own.
    fs::path root = MakeProgramTree("shrew-window");
    fs::path files = root / "Files";
    pid_t child = StartProgram(root);
    ASSERT_GE(child, 0);

    // The title appears once loading has finished and its 2.5 s minimum passed.
    bool loaded = WaitFor(120, [&] { return ReadAll(files / "Debug.txt").find("Finished Loading") != std::string::npos; });
    std::this_thread::sleep_for(std::chrono::seconds(4));
    EXPECT_TRUE(loaded) << ReadAll(files / "Debug.txt");

    Press("F11");
    EXPECT_TRUE(WaitFor(30, [&] { return !Screenshots(files).empty(); })) << "F11 saved no picture";
    if (!Screenshots(files).empty()) {
        fs::path shot = Screenshots(files).front();
        EXPECT_NE(shot.filename().string().find("Ultra Merry Nimble Shrew (Screenshot_"), std::string::npos);
        // The PNG header holds the size at bytes 16-23, big-endian.
        std::string png;
        WaitFor(10, [&] { png = ReadAll(shot); return png.size() > 24; });
        ASSERT_GT(png.size(), 24u);
        auto be32 = [&](size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
        };
        EXPECT_EQ(be32(16), 800);
        EXPECT_EQ(be32(20), 600);
    }

    Press("Tab");
    EXPECT_TRUE(WaitFor(10, [&] { return fs::exists(files / "Setup.ini"); })) << "Tab wrote no setup file";
    Press("Tab");

    Press("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Press("space");

    EXPECT_EQ(WaitForExit(child, 30), 0) << "the program did not leave with status 0";
    std::string log = ReadAll(files / "Debug.txt");
    const std::string closing = "Closing Up\r\n\r\nBye!\r\n\r\nPlay again, soon!!\r\n";
    ASSERT_GE(log.size(), closing.size());
    EXPECT_EQ(log.substr(log.size() - closing.size()), closing) << log;
    fs::remove_all(root);
}

}  // namespace
