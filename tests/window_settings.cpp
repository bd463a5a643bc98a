// The settings panel in the real program, driven by xdotool as a player would:
// Tab opens it, the pointer on player 1's Up and a key rebind it, Backspace on
// Left unbinds it, the Master slider dragged to its left end gives 0, and Tab
// writes all of it to the setup file. Then another renderer and Apply reopen
// the display with it, F11 shows the game still draws, OpenGL comes back the
// same way, and the program closes with status 0.
#include "window_support.h"

#include "media/media.h"

namespace {

using namespace window_support;

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
    return count;
}

TEST(WindowSettings, ThePanelRebindsUnbindsSetsVolumesAndSwitchesRenderers) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (!Shell("command -v xdotool >/dev/null")) GTEST_SKIP() << "no xdotool";

    fs::path root = MakeProgramTree("shrew-settings");
    fs::path files = root / "Files";
    pid_t child = StartProgram(root);
    ASSERT_GE(child, 0);
    auto log = [&] { return ReadAll(files / "Debug.txt"); };
    ASSERT_TRUE(WaitFor(120, [&] { return log().find("Finished Loading") != std::string::npos; }));
    std::this_thread::sleep_for(std::chrono::seconds(4));

    // 1. Tab opens the panel (ten frames, a frame in two on a slow machine).
    Press("Tab");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // 2. Player 1's Up button stands at (300, 30): the pointer on it and Q.
    PointAt(324, 54);
    Press("q");
    // 3. Player 1's Left button at (250, 80): the pointer on it and Backspace.
    PointAt(274, 104);
    Press("BackSpace");
    // 4. The Master slider's box starts at (998, 86): drag from its middle to its left end.
    PointAt(1048, 98);
    Shell("xdotool mousedown 1 && sleep 0.3");
    PointAt(1000, 98);
    Shell("sleep 0.3 && xdotool mouseup 1 && sleep 0.3");
    // 5. Tab closes the panel and writes the setup file.
    PointAt(640, 800);
    Press("Tab");
    ASSERT_TRUE(WaitFor(10, [&] { return ReadAll(files / "Setup.ini").find("Master = 0") != std::string::npos; }))
        << ReadAll(files / "Setup.ini");
    const std::string setup = ReadAll(files / "Setup.ini");
    EXPECT_NE(setup.find("\r\nKey=0,81\r\n"), std::string::npos) << setup;
    EXPECT_EQ(setup.find("\r\nKey=3,"), std::string::npos) << "the unbound Left has no line\n" << setup;
    EXPECT_NE(setup.find("\r\nKey=5,39\r\n"), std::string::npos) << setup;

    // 6. Reopened, the renderer row steps to DirectX 9, and Apply opens the display with it.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Press("Tab");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ClickAt(36, 220);
    ClickAt(30, 290);
    EXPECT_TRUE(WaitFor(120, [&] {
        const std::string text = log();
        return text.find("\tUsing DirectX 9 Driver") != std::string::npos && Count(text, "Test Complete") >= 2;
    })) << log();
    EXPECT_NE(log().find("\tChanged Graphics Mode ingame."), std::string::npos);
    EXPECT_NE(ReadAll(files / "Setup.ini").find("GFX Engine = DX9"), std::string::npos);
    std::this_thread::sleep_for(std::chrono::seconds(2));

    // The game still draws: F11 saves a picture that is not one flat colour.
    Press("F11");
    ASSERT_TRUE(WaitFor(30, [&] { return !Screenshots(files).empty(); }));
    TPixmap shot;
    WaitFor(10, [&] {
        shot = LoadPixmap(Screenshots(files).front().string());
        return shot.width > 0;
    });
    ASSERT_EQ(shot.width, 800);
    int differing = 0;
    for (size_t i = 4; i + 3 < shot.pixels.size(); i += 4)
        if (shot.pixels[i] != shot.pixels[0] || shot.pixels[i + 1] != shot.pixels[1]) differing++;
    EXPECT_GT(differing, 10000) << "the new renderer draws the title";

    // Back to OpenGL: two more steps of the row (DirectX 7, then OpenGL) and Apply.
    Press("Tab");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ClickAt(36, 220);
    ClickAt(36, 220);
    ClickAt(30, 290);
    EXPECT_TRUE(WaitFor(120, [&] { return Count(log(), "Test Complete") >= 3; })) << log();
    const std::string after = log();
    EXPECT_NE(after.rfind("\tUsing OpenGL Driver"), std::string::npos);
    EXPECT_GT(after.rfind("\tUsing OpenGL Driver"), after.find("\tUsing DirectX 9 Driver"));
    EXPECT_NE(ReadAll(files / "Setup.ini").find("GFX Engine = OpenGL"), std::string::npos);
    std::this_thread::sleep_for(std::chrono::seconds(2));

    Press("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Press("space");
    EXPECT_EQ(WaitForExit(child, 30), 0) << log();
    fs::remove_all(root);
}

}  // namespace
