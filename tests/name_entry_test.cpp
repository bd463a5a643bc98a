// The name entry: the one-frame editing rule (which characters join a name,
// one Backspace per frame, a character and a Backspace in the same frame
// cancelling out) and the screen around it (the ways to finish, the waits
// for held keys, the blinking cursor, the reseeded generator).
#include "frame_test_support.h"

#include "scores/name_entry.h"

#include <string>
#include <vector>

namespace {

void Type(int code) { PostInput({0, INPUT_CHAR, code, 0, 0, 0}); }
void Backspace() {
    PostInput({0, INPUT_KEY_DOWN, KEY_BACKSPACE, 0, 0, 0});
    PostInput({0, INPUT_KEY_UP, KEY_BACKSPACE, 0, 0, 0});
}

struct EditCase {
    const char* what;
    std::string text;
    std::vector<int> typed;  // typed character codes, posted first
    int backspaces = 0;
    std::string expected;
};

class EditLineRule : public testing::Test {
protected:
    void SetUp() override {
        UseHeadlessMedia();
        ResetMedia();
    }
    void TearDown() override { ResetMedia(); }
};

TEST_F(EditLineRule, OneFrameOfEditing) {
    const EditCase cases[] = {
        {"a character is appended", "Ann", {'x'}, 0, "Annx"},
        {"a blank is a character", "Ann", {' '}, 0, "Ann "},
        {"the top of the byte range", "Ann", {255}, 0, "Ann\xFF"},
        {"only one character per frame", "Ann", {'x', 'y'}, 0, "Annx"},
        {"Backspace removes the last character", "Ann", {}, 1, "An"},
        {"only one removal per frame", "Ann", {}, 3, "An"},
        {"Backspace on one character leaves nothing", "A", {}, 1, ""},
        {"Backspace on nothing does nothing", "", {}, 1, ""},
        {"typed then removed in one frame", "Ann", {'x'}, 1, "Ann"},
        {"Tab is not a name character", "Ann", {9}, 0, "Ann"},
        {"Return is not a name character", "Ann", {13}, 0, "Ann"},
        {"Escape is not a name character", "Ann", {27}, 0, "Ann"},
        {"a bar would split the stored record", "Ann", {'|'}, 0, "Ann"},
        {"a refused character still takes the frame's turn", "Ann", {'|', 'x'}, 0, "Ann"},
        {"nothing typed", "Ann", {}, 0, "Ann"},
    };
    for (const EditCase& c : cases) {
        ResetMedia();
        for (int code : c.typed) Type(code);
        for (int i = 0; i < c.backspaces; i++) Backspace();
        EXPECT_EQ(EditLine(c.text), c.expected) << c.what;
    }
}

TEST_F(EditLineRule, QueuedCharactersArriveOnePerFrame) {
    Type('x');
    Type('y');
    std::string text = EditLine("A");
    text = EditLine(text);
    text = EditLine(text);
    EXPECT_EQ(text, "Axy");
}

TEST(NameCharacters, AcceptedRange) {
    EXPECT_FALSE(NameCharAccepted(31));
    EXPECT_TRUE(NameCharAccepted(32));
    EXPECT_TRUE(NameCharAccepted('{'));
    EXPECT_FALSE(NameCharAccepted('|'));
    EXPECT_TRUE(NameCharAccepted('}'));
    EXPECT_TRUE(NameCharAccepted(255));
    EXPECT_FALSE(NameCharAccepted(256));
    EXPECT_FALSE(NameCharAccepted(0x263A));
    EXPECT_FALSE(NameCharAccepted(-1));
}

// The screen. Input for the frames comes from scripts stamped with Flip
// counts; the waits before and after the entry draw nothing, so input there
// is delivered by the poll hook below.
struct PollScript {
    int polls = 0;
    int releaseAt = 0;  // poll on which every held finishing input is let go
    std::vector<TInputEvent> atFirstPoll;
};
PollScript Polls;

void ScriptedPoll() {
    Polls.polls++;
    if (Polls.polls == 1)
        for (const TInputEvent& e : Polls.atFirstPoll) PostInput(e);
    if (Polls.polls == Polls.releaseAt) {
        PostInput({0, INPUT_KEY_UP, KEY_ESCAPE, 0, 0, 0});
        PostInput({0, INPUT_KEY_UP, KEY_RETURN, 0, 0, 0});
        PostInput({0, INPUT_MOUSE_UP, 1, 0, 0, 0});
    }
    PumpEvents();
}

class NameEntryScreen : public FrameWorld {
protected:
    void SetUp() override {
        FrameWorld::SetUp();
        NameEntry = NameEntryState{};
        NameEntry.PollInput = ScriptedPoll;
        Polls = PollScript{};
        Polls.releaseAt = -1;
    }
    void TearDown() override {
        NameEntry = NameEntryState{};
        FrameWorld::TearDown();
    }
    // A record arriving `frames` Flips from now.
    static TInputEvent In(int frames, int kind, int code) { return {FlipCount() + frames, kind, code, 0, 0, 0}; }
};

TEST_F(NameEntryScreen, EditsTheNameUntilReturn) {
    Program.PlayerName = "Ann";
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
    EXPECT_EQ(Program.PlayerName, "Anni");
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
        Polls = PollScript{};
        Polls.releaseAt = 3;
        Program.PlayerName = "Bo";
        ScriptInput({In(1, INPUT_CHAR, 'b'), In(3, c.kind, c.code)});
        const int start = FlipCount();
        EnterName();
        EXPECT_EQ(Program.PlayerName, "Bob") << c.what;
        EXPECT_EQ(FlipCount() - start, 4) << c.what;
        // The finishing input was still held: the entry waited for its release.
        EXPECT_GE(Polls.polls, 3) << c.what;
        EXPECT_FALSE(KeyIsDown(KEY_ESCAPE) || KeyIsDown(KEY_RETURN) || MouseIsDown(1)) << c.what;
    }
}

TEST_F(NameEntryScreen, HeldEscapeAtTheStartDoesNotEndTheEntry) {
    // Escape (which may have opened the way here) is still down when the
    // entry starts, and is let go only after a few polls.
    Polls.atFirstPoll = {{0, INPUT_KEY_DOWN, KEY_ESCAPE, 0, 0, 0}};
    Polls.releaseAt = 5;
    Program.PlayerName = "Cy";
    const int start = FlipCount();
    ScriptInput({In(3, INPUT_CHAR, 'd'), In(5, INPUT_KEY_DOWN, KEY_RETURN), In(5, INPUT_KEY_UP, KEY_RETURN)});
    EnterName();
    EXPECT_GE(Polls.polls, 5);
    EXPECT_EQ(Program.PlayerName, "Cyd");
    EXPECT_EQ(FlipCount() - start, 6);
}

TEST_F(NameEntryScreen, EmptyNameIsKept) {
    Program.PlayerName = "Q";
    ScriptInput({In(1, INPUT_KEY_DOWN, KEY_BACKSPACE), In(1, INPUT_KEY_UP, KEY_BACKSPACE),
                 In(2, INPUT_KEY_DOWN, KEY_BACKSPACE), In(2, INPUT_KEY_UP, KEY_BACKSPACE),
                 In(3, INPUT_KEY_DOWN, KEY_RETURN), In(3, INPUT_KEY_UP, KEY_RETURN)});
    EnterName();
    EXPECT_EQ(Program.PlayerName, "");
}

TEST_F(NameEntryScreen, CursorBlinksByTheClockAndTheBareNameStaysCentred) {
    struct Case {
        uint32_t clock;
        const char* shown;
    };
    const Case cases[] = {{1200, "Player_"}, {1499, "Player_"}, {1500, "Player "}, {1799, "Player "}, {1800, "Player_"}};
    for (const Case& c : cases) {
        FrameTestTexts().clear();
        Program.PlayerName = "Player";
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
