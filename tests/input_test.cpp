// Input through scripted records: the same path SDL events take.
#include "media/media.h"

#include <gtest/gtest.h>

namespace {

class InputTest : public testing::Test {
protected:
    // Headless media is chosen first, then reset, then a 640 by 480 display at 60 Hz opens, so
    // each test starts with no keys, hits, characters or flips; TearDown resets again so nothing
    // carries into the next test.
    void SetUp() override {
        UseHeadlessMedia();
        ResetMedia();
        ASSERT_TRUE(OpenDisplay(640, 480, 0, 60));
    }
    void TearDown() override { ResetMedia(); }
};

TEST_F(InputTest, KeyHitsCountUntilReadAndDownFollowsTheKey) {
    // As these tests show, a frame-stamped record arrives at the Flip that brings FlipCount to its
    // stamp, with stamps 0 and 1 both at the first; down, up, down gives two hits and ends held,
    // and the release waits for the third Flip.
    ScriptInput({{0, INPUT_KEY_DOWN, KEY_LEFT}, {0, INPUT_KEY_UP, KEY_LEFT}, {0, INPUT_KEY_DOWN, KEY_LEFT},
                 {3, INPUT_KEY_UP, KEY_LEFT}});
    EXPECT_EQ(KeyHitCount(KEY_LEFT), 0) << "nothing arrives before the first Flip";
    Flip(0);
    EXPECT_TRUE(KeyIsDown(KEY_LEFT));
    // Reading the hit count clears it, so the second read gives 0.
    EXPECT_EQ(KeyHitCount(KEY_LEFT), 2);
    EXPECT_EQ(KeyHitCount(KEY_LEFT), 0);
    Flip(0);
    EXPECT_TRUE(KeyIsDown(KEY_LEFT)) << "the release is stamped for frame 3";
    Flip(0);
    EXPECT_FALSE(KeyIsDown(KEY_LEFT));
    // Codes outside 0 to 255 read as never hit.
    EXPECT_EQ(KeyHitCount(-1), 0);
    EXPECT_EQ(KeyHitCount(256), 0);
}

// A wait that draws no frames still pumps events as it sleeps: the clock
// script reaches it, in order, each record once the virtual clock reads its time.
TEST_F(InputTest, ClockStampedRecordsArriveByTheVirtualClockWithoutAFlip) {
    // SleepMs moves the virtual clock: 1000 + 49 is still short of 1050, and one more millisecond
    // delivers both 1050 records, while 'b' at 1200 stays queued.
    SetHeadlessClock(1000);
    ScriptInputByClock({{1000, {0, INPUT_KEY_DOWN, KEY_ESCAPE}},
                        {1050, {0, INPUT_KEY_UP, KEY_ESCAPE}},
                        {1050, {0, INPUT_CHAR, 'a'}},
                        {1200, {0, INPUT_CHAR, 'b'}}});
    EXPECT_FALSE(KeyIsDown(KEY_ESCAPE)) << "nothing arrives before a pump";
    PumpEvents();
    EXPECT_TRUE(KeyIsDown(KEY_ESCAPE));
    SleepMs(49);
    PumpEvents();
    EXPECT_TRUE(KeyIsDown(KEY_ESCAPE)) << "one millisecond early";
    SleepMs(1);
    PumpEvents();
    EXPECT_FALSE(KeyIsDown(KEY_ESCAPE));
    EXPECT_EQ(NextChar(), 'a');
    EXPECT_EQ(NextChar(), 0);
    // Frame-stamped and clock-stamped scripts run side by side.
    ScriptInput({{FlipCount() + 1, INPUT_CHAR, 'f'}});
    SleepMs(500);
    Flip(0);
    EXPECT_EQ(NextChar(), 'f');
    EXPECT_EQ(NextChar(), 'b');
    // Sleeps and pumps draw no frames, so only the one Flip counts.
    EXPECT_EQ(FlipCount(), 1);
}

// A tap shorter than a frame arrives as a press and a release in one pump;
// polling code must still see it held for one frame.
TEST_F(InputTest, ATapWithinOneFrameReadsAsHeldForThatFrame) {
    // Every press and release here is stamped frame 1, so all reach the same Flip.
    ScriptInput({{1, INPUT_KEY_DOWN, KEY_DOWN}, {1, INPUT_KEY_UP, KEY_DOWN}, {1, INPUT_MOUSE_DOWN, 1},
                 {1, INPUT_MOUSE_UP, 1}, {1, INPUT_KEY_DOWN, KEY_LSHIFT}, {1, INPUT_KEY_UP, KEY_LSHIFT},
                 {3, INPUT_KEY_DOWN, 'A'}, {4, INPUT_KEY_UP, 'A'}});
    Flip(0);
    EXPECT_TRUE(KeyIsDown(KEY_DOWN));
    EXPECT_EQ(KeyHitCount(KEY_DOWN), 1);
    EXPECT_TRUE(MouseIsDown(1));
    // A left shift held for that frame also holds the plain KEY_SHIFT.
    EXPECT_TRUE(KeyIsDown(KEY_SHIFT));
    Flip(0);
    EXPECT_FALSE(KeyIsDown(KEY_DOWN)) << "released at the next frame";
    EXPECT_FALSE(MouseIsDown(1));
    EXPECT_FALSE(KeyIsDown(KEY_LSHIFT));
    EXPECT_FALSE(KeyIsDown(KEY_SHIFT));
    // A press that was already seen is released as soon as it is let go.
    Flip(0);
    EXPECT_TRUE(KeyIsDown('A'));
    Flip(0);
    EXPECT_FALSE(KeyIsDown('A'));
}

// PostInput applies a record at once, with no Flip needed.
TEST_F(InputTest, SidedModifiersAlsoHoldThePlainCode) {
    PostInput({0, INPUT_KEY_DOWN, KEY_LSHIFT});
    PostInput({0, INPUT_KEY_DOWN, KEY_RSHIFT});
    EXPECT_TRUE(KeyIsDown(KEY_SHIFT));
    PostInput({0, INPUT_KEY_UP, KEY_LSHIFT});
    EXPECT_TRUE(KeyIsDown(KEY_SHIFT)) << "the right shift is still held";
    PostInput({0, INPUT_KEY_UP, KEY_RSHIFT});
    EXPECT_FALSE(KeyIsDown(KEY_SHIFT));
    PostInput({0, INPUT_KEY_DOWN, KEY_RALT});
    EXPECT_TRUE(KeyIsDown(KEY_ALT));
    EXPECT_TRUE(KeyIsDown(KEY_RALT));
}

TEST_F(InputTest, TypedCharactersQueueInOrderAndTheOldestGoWhenFull) {
    // 233 fits in Latin-1 and is kept; 0x263A does not and is dropped.
    for (int c : {int{'H'}, int{'i'}, 233}) PostInput({0, INPUT_CHAR, c});
    PostInput({0, INPUT_CHAR, 0x263A});  // beyond Latin-1: dropped
    EXPECT_EQ(NextChar(), 'H');
    EXPECT_EQ(NextChar(), 'i');
    EXPECT_EQ(NextChar(), 233);
    EXPECT_EQ(NextChar(), 0);
    // With 300 posted and 255 or 256 kept, the oldest survivor is i = 44 or 45, giving 76 or 77
    // rather than 32.
    for (int i = 0; i < 300; i++) PostInput({0, INPUT_CHAR, 32 + i % 90});
    int count = 0;
    int first = NextChar();
    for (int c = first; c; c = NextChar()) count++;
    EXPECT_GE(count, 255);
    EXPECT_LE(count, 256);
    EXPECT_NE(first, 32) << "the oldest characters were overwritten";
}

// Losing focus clears held keys, pending key hits and typed characters, while the mouse button
// stays held with its hit.
TEST_F(InputTest, FocusChangesFlushKeysButNotMouseButtons) {
    PostInput({0, INPUT_KEY_DOWN, 'A'});
    PostInput({0, INPUT_CHAR, 'a'});
    PostInput({0, INPUT_MOUSE_DOWN, 1});
    PostInput({0, INPUT_FOCUS_LOST});
    EXPECT_FALSE(KeyIsDown('A'));
    EXPECT_EQ(KeyHitCount('A'), 0);
    EXPECT_EQ(NextChar(), 0);
    EXPECT_TRUE(MouseIsDown(1));
    EXPECT_EQ(MouseHitCount(1), 1);
    EXPECT_EQ(MouseHitCount(1), 0);
    EXPECT_EQ(MouseHitCount(4), 0);
}

TEST_F(InputTest, CloseRequestIsReportedOnce) {
    ScriptInput({{0, INPUT_CLOSE}});
    Flip(0);
    EXPECT_TRUE(CloseRequested());
    EXPECT_FALSE(CloseRequested());
}

// The 1280 by 960 area is twice the 640 by 480 window, so 320, 240 reads as 640, 480; 101, 51
// becomes 50.5, 25.5 window pixels, truncated to 50, 25 and read back doubled as 100, 50.
TEST_F(InputTest, PointerIsScaledToTheVirtualArea) {
    SetVirtualArea(1280, 960);
    PostInput({0, INPUT_MOUSE_MOVE, 0, 320, 240});
    EXPECT_FLOAT_EQ(VirtualPointerX(), 640);
    EXPECT_FLOAT_EQ(VirtualPointerY(), 480);
    MoveVirtualPointer(101, 51);  // 50.5, 25.5 window pixels, truncated
    EXPECT_FLOAT_EQ(VirtualPointerX(), 100);
    EXPECT_FLOAT_EQ(VirtualPointerY(), 50);
}

TEST_F(InputTest, ScriptedJoysticksReportAxesButtonsAndHat) {
    // A pad's button mask sets its low bits, one per button: 10 buttons give 1023 and 2 give 3,
    // and an absent port gives 0; the hat reads -1 until a record sets it.
    SetHeadlessJoysticks({{"Pad One", 10, 4}, {"Pad Two", 2, 2}});
    ASSERT_EQ(JoyCount(), 2);
    EXPECT_EQ(JoyName(0), "Pad One");
    EXPECT_EQ(JoyButtonMask(0), 1023);
    EXPECT_EQ(JoyButtonMask(1), 3);
    EXPECT_EQ(JoyButtonMask(7), 0);
    EXPECT_EQ(JoyHat(0), -1.0f);
    // The last field picks the port: axis 0 on port 1 reads as JoyAxisX(1), axis 5 on port 0 as
    // JoyAxisV(0).
    ScriptInput({{0, INPUT_JOY_AXIS, 0, -1.0f, 0, 1}, {0, INPUT_JOY_AXIS, 5, 0.5f, 0, 0},
                 {0, INPUT_JOY_BUTTON_DOWN, 3, 0, 0, 0}, {0, INPUT_JOY_HAT, 0, 0.25f, 0, 0},
                 {0, INPUT_JOY_AXIS, 0, 1.0f, 0, 9}});
    Flip(0);
    EXPECT_EQ(JoyAxisX(1), -1.0f);
    EXPECT_EQ(JoyAxisV(0), 0.5f);
    EXPECT_TRUE(JoyButtonDown(3, 0));
    EXPECT_FALSE(JoyButtonDown(3, 1));
    EXPECT_EQ(JoyHat(0), 0.25f);
    EXPECT_EQ(JoyAxisX(9), 0.0f) << "records for absent ports are ignored";
}

TEST_F(InputTest, FlipPacesTheWindowToItsHertzOnTheVirtualClock) {
    // Ten frames at 60 Hz take 166 ms; the start 0xFFFFFFF0 makes the clock wrap mid-loop, and the
    // unsigned difference still gives 166.
    for (uint32_t start : {1000u, 0xFFFFFFF0u}) {
        SetHeadlessClock(start);
        ASSERT_TRUE(OpenDisplay(64, 64, 0, 60));
        int t0 = Millis();
        for (int i = 0; i < 10; i++) Flip(-1);
        EXPECT_EQ(static_cast<uint32_t>(Millis() - t0), 166u) << "start " << start;
    }
}

TEST_F(InputTest, FlipCatchesUpAfterASlowFrameInsteadOfRushing) {
    // After a 100 ms frame the next Flip does not wait, and the one after waits a full 20 ms
    // instead of shortening to make up time.
    ASSERT_TRUE(OpenDisplay(64, 64, 0, 50));  // 20 ms frames
    int t0 = Millis();
    SleepMs(100);  // a frame that took far too long
    Flip(-1);
    EXPECT_EQ(Millis() - t0, 100);
    Flip(-1);
    EXPECT_EQ(Millis() - t0, 120) << "the next frame waits a whole period again";
}

TEST_F(InputTest, DisplayModesComeFromThePlatform) {
    // Index 3 is past the three modes and returns a zero width; a zero in DisplayModeExists
    // matches any value, so 0 by 600 finds 800 by 600.
    SetHeadlessDisplayModes({{800, 600, 32, 60}, {1920, 1080, 32, 60}, {1920, 1080, 32, 144}});
    EXPECT_EQ(CountDisplayModes(), 3);
    EXPECT_EQ(GetDisplayMode(1).width, 1920);
    EXPECT_EQ(GetDisplayMode(3).width, 0);
    EXPECT_TRUE(DisplayModeExists(1920, 1080, 0, 144));
    EXPECT_TRUE(DisplayModeExists(0, 600, 0, 0));
    EXPECT_FALSE(DisplayModeExists(1024, 768, 0, 0));
}

TEST_F(InputTest, DateAndTimeTexts) {
    // Day, hour, minute and second are padded to two digits, and the month shows as a three-letter
    // name.
    SetHeadlessDateTime(2026, 3, 5, 14, 3, 9);
    EXPECT_EQ(CurrentDateText(), "05 Mar 2026");
    EXPECT_EQ(CurrentTimeText(), "14:03:09");
}

}  // namespace
