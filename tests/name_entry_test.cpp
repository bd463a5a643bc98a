// The name entry screen: the ways to finish, the waits for held keys, the
// blinking cursor and the reseeded generator (the editing rule itself is the
// text-field editor's).
#include "frame_test_support.h"

#include "scores/name_entry.h"

#include <string>
#include <vector>

namespace {

// Input for the entry's frames comes from scripts stamped with Flip counts;
// the waits before and after the entry draw nothing but pump events as they
// sleep, so input there comes from the clock script.
class NameEntryScreen : public FrameWorld {
protected:
    void SetUp() override {
        FrameWorld::SetUp();
        NameEntry = NameEntryState{};
    }
    void TearDown() override {
        NameEntry = NameEntryState{};
        FrameWorld::TearDown();
    }
    // A record arriving `frames` Flips from now.
    static TInputEvent In(int frames, int kind, int code) { return {FlipCount() + frames, kind, code, 0, 0, 0}; }
    // A record of the clock script arriving `ms` milliseconds from now.
    static TTimedInput After(int ms, int kind, int code) {
        return {static_cast<uint32_t>(Millis() + ms), {0, kind, code, 0, 0, 0}};
    }
};

TEST_F(NameEntryScreen, EditsTheNameUntilReturn) {
    NameEntry.PlayerName = "Ann";
    ScriptInput({
        In(2, INPUT_CHAR, 'e'),
        In(4, INPUT_KEY_DOWN, KEY_BACKSPACE),
        In(4, INPUT_KEY_UP, KEY_BACKSPACE),
        In(6, INPUT_CHAR, 'i'),
        In(7, INPUT_CHAR, '|'),
        In(9, INPUT_KEY_DOWN, KEY_RETURN),
        In(9, INPUT_KEY_UP, KEY_RETURN),
        // After the entry has ended nothing more is read.
        In(12, INPUT_CHAR, 'z'),
    });
    const int start = FlipCount();
    EnterName();
    EXPECT_EQ(NameEntry.PlayerName, "Anni");
    // A record stamped for Flip n is first seen by the pass after that Flip.
    EXPECT_EQ(FlipCount() - start, 10);

    std::vector<DrawnText> titles = TextsNamed("Enter Your Name");
    ASSERT_EQ(titles.size(), 10u);
    EXPECT_EQ(titles[0].r, 0);
    EXPECT_EQ(titles[0].g, 255);
    EXPECT_EQ(titles[0].b, 0);
    SetDrawFont(0);
    EXPECT_EQ(titles[0].x, 640 - TextWidthOf("Enter Your Name") / 2);
}

TEST_F(NameEntryScreen, EveryFinishingInputKeepsTheEditedName) {
    struct Case {
        const char* what;
        int kind;
        int code;
    };
    const Case cases[] = {
        {"Return", INPUT_KEY_DOWN, KEY_RETURN},
        {"Escape held", INPUT_KEY_DOWN, KEY_ESCAPE},
        {"mouse button 1 held", INPUT_MOUSE_DOWN, 1},
    };
    for (const Case& c : cases) {
        NameEntry.PlayerName = "Bo";
        ScriptInput({In(1, INPUT_CHAR, 'b'), In(3, c.kind, c.code)});
        // Let go well after the entry's last frame.
        const int releaseAt = Millis() + 5000;
        ScriptInputByClock({After(5000, INPUT_KEY_UP, KEY_ESCAPE), After(5000, INPUT_KEY_UP, KEY_RETURN),
                            After(5000, INPUT_MOUSE_UP, 1)});
        const int start = FlipCount();
        EnterName();
        EXPECT_EQ(NameEntry.PlayerName, "Bob") << c.what;
        EXPECT_EQ(FlipCount() - start, 4) << c.what;
        // The finishing input was still held: the entry waited for its release.
        EXPECT_GE(Millis(), releaseAt) << c.what;
        EXPECT_FALSE(KeyIsDown(KEY_ESCAPE) || KeyIsDown(KEY_RETURN) || MouseIsDown(1)) << c.what;
    }
}

TEST_F(NameEntryScreen, HeldEscapeAtTheStartDoesNotEndTheEntry) {
    // Escape (which may have opened the way here) is still down when the
    // entry starts, and is let go only 40 ms later.
    const int releaseAt = Millis() + 40;
    ScriptInputByClock({After(0, INPUT_KEY_DOWN, KEY_ESCAPE), After(40, INPUT_KEY_UP, KEY_ESCAPE)});
    NameEntry.PlayerName = "Cy";
    const int start = FlipCount();
    ScriptInput({In(3, INPUT_CHAR, 'd'), In(5, INPUT_KEY_DOWN, KEY_RETURN), In(5, INPUT_KEY_UP, KEY_RETURN)});
    EnterName();
    EXPECT_GE(Millis(), releaseAt);
    EXPECT_EQ(NameEntry.PlayerName, "Cyd");
    EXPECT_EQ(FlipCount() - start, 6);
}

TEST_F(NameEntryScreen, TheRecordSeparatorCannotBeTyped) {
    // The separator typed whole after the name, then one more character.
    const std::string typed = SCORE_BEST_SEPARATOR + "x";
    NameEntry.PlayerName = "Ann";
    std::vector<TInputEvent> script;
    for (size_t i = 0; i < typed.size(); i++)
        script.push_back(In(1 + static_cast<int>(i), INPUT_CHAR, static_cast<unsigned char>(typed[i])));
    const int end = 2 + static_cast<int>(typed.size());
    script.push_back(In(end, INPUT_KEY_DOWN, KEY_RETURN));
    script.push_back(In(end, INPUT_KEY_UP, KEY_RETURN));
    ScriptInput(script);
    EnterName();
    const std::string kept = SCORE_BEST_SEPARATOR.substr(0, SCORE_BEST_SEPARATOR.size() - 1);
    EXPECT_EQ(NameEntry.PlayerName, "Ann" + kept + "x");
    EXPECT_EQ(NameEntry.PlayerName.find(SCORE_BEST_SEPARATOR), std::string::npos);
    // So the run reads back under the name it was given.
    Scores run;
    run.Name = NameEntry.PlayerName;
    run.Timestamp = 12345;
    Scores read;
    ASSERT_TRUE(ParseScoreLine(ScoreLine(run), read));
    EXPECT_EQ(read.Name, run.Name);
    EXPECT_EQ(read.Timestamp, 12345);
}

TEST_F(NameEntryScreen, EmptyNameIsKept) {
    NameEntry.PlayerName = "Q";
    ScriptInput({In(1, INPUT_KEY_DOWN, KEY_BACKSPACE), In(1, INPUT_KEY_UP, KEY_BACKSPACE),
                 In(2, INPUT_KEY_DOWN, KEY_BACKSPACE), In(2, INPUT_KEY_UP, KEY_BACKSPACE),
                 In(3, INPUT_KEY_DOWN, KEY_RETURN), In(3, INPUT_KEY_UP, KEY_RETURN)});
    EnterName();
    EXPECT_EQ(NameEntry.PlayerName, "");
}

TEST_F(NameEntryScreen, CursorBlinksByTheClockAndTheBareNameStaysCentred) {
    struct Case {
        uint32_t clock;
        const char* shown;
    };
    const Case cases[] = {{1200, "Player_"}, {1499, "Player_"}, {1500, "Player "}, {1799, "Player "}, {1800, "Player_"}};
    for (const Case& c : cases) {
        ClearHeadlessTexts();
        NameEntry.PlayerName = "Player";
        SetHeadlessClock(c.clock);
        ScriptInput({In(1, INPUT_KEY_DOWN, KEY_RETURN), In(1, INPUT_KEY_UP, KEY_RETURN)});
        EnterName();
        // The first pass draws at the clock reading set here.
        std::vector<DrawnText> names;
        for (const DrawnText& t : FrameTestTexts())
            if (t.text.rfind("Player", 0) == 0) names.push_back(t);
        ASSERT_FALSE(names.empty()) << c.clock;
        EXPECT_EQ(names[0].text, c.shown) << c.clock;
        SetDrawFont(0);
        EXPECT_EQ(names[0].x, 640 - TextWidthOf("Player") / 2) << c.clock;
    }
}

TEST_F(NameEntryScreen, ReseedsTheGeneratorFromTheClock) {
    ScriptInput({In(1, INPUT_KEY_DOWN, KEY_RETURN), In(1, INPUT_KEY_UP, KEY_RETURN)});
    EnterName();
    // Nothing was held at the end, so the clock has not moved since the reseed.
    const int seed = Millis();
    std::vector<int> drawn;
    for (int i = 0; i < 5; i++) drawn.push_back(RandRange(0, 1000000));
    SeedRandom(seed);
    for (int i = 0; i < 5; i++) EXPECT_EQ(RandRange(0, 1000000), drawn[static_cast<size_t>(i)]);
}

}  // namespace
