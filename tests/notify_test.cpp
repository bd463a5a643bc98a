// Notifications: rows from the bottom-left corner, newest on top, the two
// looks, the 180 frames each message lives, and the first drawing in the
// frame that queued it.
#include "audio/settings.h"
#include "frame/display_modes.h"
#include "frame_test_support.h"

namespace {

class Notifications : public FrameWorld {
protected:
    // Where each message was drawn in the last drawing step, by message.
    std::vector<DrawnText> Step() {
        ClearHeadlessTexts();
        DrawNotifications();
        return FrameTestTexts();
    }
};

TEST_F(Notifications, RowsStackUpwardFromTheBottomAndLeaveTogether) {
    Notify("first", 1);
    Notify("second", 1);
    Notify("third", 1);
    const int bottom = Display.VirtualHeight - 16;
    for (int frame = 1; frame <= 180; frame++) {
        std::vector<DrawnText> drawn = Step();
        ASSERT_EQ(drawn.size(), 3u) << "frame " << frame;
        EXPECT_EQ(drawn[0].text, "first");
        EXPECT_EQ(drawn[0].y, bottom);
        EXPECT_EQ(drawn[1].y, bottom - 14);
        EXPECT_EQ(drawn[2].y, bottom - 28);
        EXPECT_EQ(drawn[2].x, 0);
    }
    EXPECT_TRUE(Notices.Notifications.empty());
    EXPECT_TRUE(Step().empty());
}

TEST_F(Notifications, BlackOnYellowFirstThenWhiteOnBlack) {
    Notify("look", 1);
    struct Case {
        int frame;
        int textRed;  // the text is black or white
    };
    const Case cases[] = {{1, 0}, {59, 0}, {60, 255}, {180, 255}};
    int frame = 0;
    for (const Case& c : cases) {
        std::vector<DrawnText> drawn;
        while (frame < c.frame) {
            drawn = Step();
            frame++;
        }
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].r, c.textRed) << "frame " << c.frame;
        EXPECT_EQ(drawn[0].b, c.textRed);
        EXPECT_EQ(drawn[0].alpha, 1.0f);
    }
}

TEST_F(Notifications, TheBoxUnderTheTextHasTheTextsSize) {
    // A visible font, so the box has a size and colour to read back.
    Assets.Fonts[3] = LoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16);
    ASSERT_NE(Assets.Fonts[3], 0);
    SetDrawFont(Assets.Fonts[3]);
    int width = TextWidthOf("Saved Screenshot");
    SetVirtualArea(800, 600);
    Display.VirtualHeight = 600;
    Notify("Saved Screenshot", 1);
    SetClsColor(0, 0, 255);
    Cls();
    ResetDrawState();  // as the frame routine leaves it: alpha blending
    DrawNotifications();
    // Yellow at 0.7 over blue, inside the box but clear of the letters'
    // bottom edge; nothing just right of the box.
    TPixmap inBox = GrabPixmap(1, 600 - 16 + 1, 1, 1);
    TPixmap right = GrabPixmap(width + 1, 600 - 16 + 1, 1, 1);
    ASSERT_EQ(inBox.width, 1);
    EXPECT_NEAR(inBox.pixels[0], 178, 2);
    EXPECT_NEAR(inBox.pixels[2], 77, 2);
    EXPECT_EQ(right.pixels[2], 255);
}

TEST_F(Notifications, WhenTheOldestLeavesTheOthersMoveDown) {
    Notify("old", 1);
    for (int frame = 1; frame <= 100; frame++) Step();
    Notify("new", 1);
    Notify("", 1);  // an empty message still takes a row
    for (int frame = 101; frame < 180; frame++) Step();
    std::vector<DrawnText> last = Step();  // the old one's 180th frame
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last[1].text, "new");
    EXPECT_EQ(last[1].y, Display.VirtualHeight - 30);
    EXPECT_EQ(last[2].y, Display.VirtualHeight - 44);

    std::vector<DrawnText> next = Step();
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0].text, "new");
    EXPECT_EQ(next[0].y, Display.VirtualHeight - 16);
    EXPECT_EQ(next[1].text, "");
    EXPECT_EQ(next[1].y, Display.VirtualHeight - 30);
    EXPECT_EQ(Notices.Notifications.front().tick, 81);
    EXPECT_EQ(Notices.Notifications.back().c, 1);
}

TEST_F(Notifications, AMessageQueuedDuringAFrameIsDrawnInThatFrame) {
    Notify("now", 1);
    EndFrame(0);
    ASSERT_EQ(TextsNamed("now").size(), 1u);
    EXPECT_EQ(Notices.Notifications.front().tick, 1);
    // Frames that are not presented age the messages too.
    Config.Settings[SETTING_SLOW_SYSTEM] = 1;
    for (int frame = 2; frame <= 180; frame++) EndFrame(0);
    EXPECT_TRUE(Notices.Notifications.empty());
}

}  // namespace
