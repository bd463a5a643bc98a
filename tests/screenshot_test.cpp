// Screenshots: the sanitised name with date and time, the picture in real
// display pixels in "Files/", the log lines, the notification, and a folder
// that cannot take the file.
#include "frame/game_info.h"
#include "frame_test_support.h"

#include "frame/screenshot.h"

#include <filesystem>

namespace {

// The third case holds exactly the twelve characters to be dropped and must come out empty, while
// the fifth holds other punctuation that must survive untouched, so together they pin the set from
// both sides.
TEST(ScreenshotName, SanitisingRemovesExactlyTheTwelveCharacters) {
    struct Case {
        std::string text;
        std::string name;
    };
    const Case cases[] = {
        {"a:b.c/d", "abcd"},
        {"x (y)", "x (y)"},
        {"#',`.\\/:|*?\"", ""},
        {"Ultra Merry Nimble Shrew (Screenshot_05 Nov 2010_14:03:22)",
         "Ultra Merry Nimble Shrew (Screenshot_05 Nov 2010_140322)"},
        {"keep-_+=[]{}<>!~@$%^&()", "keep-_+=[]{}<>!~@$%^&()"},
        {"", ""},
    };
    // Streaming the input labels any failing case with the text it came from.
    for (const Case& c : cases) EXPECT_EQ(SanitiseFileName(c.text), c.name) << c.text;
}

using Screenshots = FrameWorld;

// The second title shows the two title lines joined by a space, with the dot, apostrophe and hash
// dropped, and day and hour padded to two digits.
TEST_F(Screenshots, FileNameCarriesTheTitleDateAndTime) {
    SetHeadlessDateTime(2010, 11, 5, 14, 3, 22);
    EXPECT_EQ(ScreenshotFileName(), "Ultra Merry Nimble Shrew (Screenshot_05 Nov 2010_140322).png");
    GameInfo.TitleLine1 = "Dr. Who's";
    GameInfo.TitleLine2 = "Game #2";
    SetHeadlessDateTime(2026, 1, 9, 7, 0, 5);
    EXPECT_EQ(ScreenshotFileName(), "Dr Whos Game 2 (Screenshot_09 Jan 2026_070005).png");
}

TEST_F(Screenshots, SavesTheWholeDisplayInRealPixelsBeforeTheNotice) {
    SetHeadlessDateTime(2010, 11, 5, 14, 3, 22);
    const std::string name = "Ultra Merry Nimble Shrew (Screenshot_05 Nov 2010_140322).png";
    SetClsColor(10, 20, 30);
    Cls();
    TakeScreenshot();

    // The picture is written into Files, yet the working directory must be back at the game folder
    // afterwards.
    EXPECT_EQ(CurrentDirectory(), tree.Game());
    TPixmap picture = LoadPixmap(tree.Files() + name);
    ASSERT_EQ(picture.width, 800);
    EXPECT_EQ(picture.height, 600);
    // The centre, where the notice is written, holds the frame as it was.
    size_t centre = (300 * 800 + 400) * 4;
    EXPECT_EQ(picture.pixels[centre], 10);
    EXPECT_EQ(picture.pixels[centre + 1], 20);
    EXPECT_EQ(picture.pixels[centre + 2], 30);

    EXPECT_EQ(TextsNamed("Saving Screenshot").size(), 1u);
    EXPECT_EQ(TextsNamed("Sometimes, this takes a while!").size(), 1u);
    ASSERT_EQ(Notices.Notifications.size(), 1u);
    EXPECT_EQ(Notices.Notifications.front().txt, "Saved Screenshot");
    EXPECT_EQ(Notices.Notifications.front().c, 1);

    // The log opens and closes with a blank line, and the last step ends with 1 for a file that
    // was saved.
    const std::vector<std::string> want = {"",
                                           "\tScreenshot",
                                           "\tGrabbing Screenshot",
                                           "\tSaving Screenshot : " + name,
                                           "\tSaved Screenshot 1",
                                           ""};
    EXPECT_EQ(LogLines(), want);
}

TEST_F(Screenshots, AFolderThatTakesNoFileIsLoggedAndNotifiedAsNotSaved) {
    SetHeadlessDateTime(2010, 11, 5, 14, 3, 22);
    const std::string name = "Ultra Merry Nimble Shrew (Screenshot_05 Nov 2010_140322).png";
    // A folder in the file's place stops the write even where permissions
    // would not (tests may run as root); the folder is read-only as well.
    std::filesystem::create_directory(tree.Files() + name);
    std::filesystem::permissions(tree.Files(), std::filesystem::perms::owner_write |
                                                   std::filesystem::perms::group_write |
                                                   std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    TakeScreenshot();
    std::vector<std::string> lines = LogLines();
    // A failed save logs the same six lines as a good one, with the fifth ending in 0.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], "\tSaved Screenshot 0");
    ASSERT_EQ(Notices.Notifications.size(), 1u);
    EXPECT_EQ(Notices.Notifications.front().txt, "Screenshot not saved");
    EXPECT_EQ(CurrentDirectory(), tree.Game());
}

// With the display closed, the shot still goes through the whole log and gives exactly one
// notification.
TEST_F(Screenshots, NoDisplayGivesNoPictureAndNoCrash) {
    CloseDisplay();
    TakeScreenshot();
    EXPECT_EQ(LogLines().at(4), "\tSaved Screenshot 0");
    EXPECT_EQ(Notices.Notifications.size(), 1u);
}

}  // namespace
