// The text-field editor: which characters join a field, one Backspace per
// frame, a character and a Backspace in the same frame cancelling out, a
// refused text never completed, and queued characters arriving one per frame.
#include "controls/text_field.h"

#include "media/media.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Posts one character event. It stays queued until an EditLine call takes it, and each call takes
// only one.
void Type(int code) { PostInput({0, INPUT_CHAR, code, 0, 0, 0}); }
// Posts a full press and release. Several cases post more than one in a row to show that one frame
// removes at most one character.
void Backspace() {
    PostInput({0, INPUT_KEY_DOWN, KEY_BACKSPACE, 0, 0, 0});
    PostInput({0, INPUT_KEY_UP, KEY_BACKSPACE, 0, 0, 0});
}

// One row of the table. Rows that give no sixth value still pass a refused text to EditLine, the
// empty default.
struct EditCase {
    const char* what;
    std::string text;
    std::vector<int> typed;  // typed character codes, posted first
    int backspaces = 0;
    std::string expected;
    std::string refused = "";  // the text the field may not come to hold
};

class EditLineRule : public testing::Test {
protected:
    // Headless media plus a reset, so no input queued by another test is still waiting when this
    // one posts its own.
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
        {"Tab is not a field character", "Ann", {9}, 0, "Ann"},
        {"Return is not a field character", "Ann", {13}, 0, "Ann"},
        {"Escape is not a field character", "Ann", {27}, 0, "Ann"},
        {"a bar would split the stored record", "Ann", {'|'}, 0, "Ann"},
        {"a refused character still takes the frame's turn", "Ann", {'|', 'x'}, 0, "Ann"},
        {"nothing typed", "Ann", {}, 0, "Ann"},
        {"the character that would complete the refused text", "Ann;]", {'*'}, 0, "Ann;]", ";]*"},
        {"the refused text's first characters are fine", "Ann", {';'}, 0, "Ann;", ";]*"},
        {"another character after them too", "Ann;]", {'x'}, 0, "Ann;]x", ";]*"},
        {"refused and a Backspace in one frame", "Ann;]", {'*'}, 1, "Ann;", ";]*"},
    };
    // Each case starts from an empty queue. Otherwise an unread second character, such as the 'y'
    // of the one-per-frame case, would be taken by the next case's frame.
    for (const EditCase& c : cases) {
        ResetMedia();
        for (int code : c.typed) Type(code);
        for (int i = 0; i < c.backspaces; i++) Backspace();
        // All the events posted above belong to this one EditLine call. Example: "Ann;]" plus '*'
        // would end in ";]*", so the text is kept as it is; with a Backspace as well, the result
        // is "Ann;".
        EXPECT_EQ(EditLine(c.text, c.refused), c.expected) << c.what;
    }
}

// Two characters are queued and read over three frames: the first call adds x, the second adds y,
// and the third finds nothing, leaving "Axy".
TEST_F(EditLineRule, QueuedCharactersArriveOnePerFrame) {
    Type('x');
    Type('y');
    std::string text = EditLine("A");
    text = EditLine(text);
    text = EditLine(text);
    EXPECT_EQ(text, "Axy");
}

// Codes 32 to 255 are accepted except the bar, 124. Its neighbours '{' and '}' pass, while 31,
// 256, a wide code and -1 fail.
TEST(FieldCharacters, AcceptedRange) {
    EXPECT_FALSE(FieldCharAccepted(31));
    EXPECT_TRUE(FieldCharAccepted(32));
    EXPECT_TRUE(FieldCharAccepted('{'));
    EXPECT_FALSE(FieldCharAccepted('|'));
    EXPECT_TRUE(FieldCharAccepted('}'));
    EXPECT_TRUE(FieldCharAccepted(255));
    EXPECT_FALSE(FieldCharAccepted(256));
    EXPECT_FALSE(FieldCharAccepted(0x263A));
    EXPECT_FALSE(FieldCharAccepted(-1));
}

}  // namespace
