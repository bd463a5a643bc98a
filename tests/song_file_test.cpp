// Song files and note letters: group headers, STRETCH lines, quoted patterns,
// the 998-pattern limit, a missing file, the whole note-letter table, and the
// sample variants found in music/.
#include "music_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Fixture for song files: music modules are reset before each test and the media layer after it,
// and MusicFolder supplies the music/ files.
class SongFileTest : public testing::Test {
protected:
    void SetUp() override { ResetMusicModules(); }
    void TearDown() override { ResetMedia(); }

    // Reads the lines as music/test.ini.
    bool Read(std::initializer_list<std::string> lines) {
        // SongText joins the lines into a file body. ReadSongFile returns false when the file is
        // missing.
        folder.WriteSong("test", SongText(lines));
        return ReadSongFile("music/test.ini");
    }

    MusicFolder folder;
};

// PatternTable is one flat array in which each group owns MUSIC_GROUP_STRIDE slots. Pattern k of
// group g, counted from 1 in these tests, sits at g * stride + k.
const std::string& Pattern(int group, int k) {
    return Patterns.PatternTable[static_cast<size_t>(group * MUSIC_GROUP_STRIDE + k)];
}

// As the cases show, a header is trimmed, upper-cased and stripped of every ']' before it is
// compared whole. "[Bass] extra" and "[ drums ]" therefore match no group, and the pattern after
// them is stored nowhere.
TEST_F(SongFileTest, HeadersChooseTheGroupByTheirUpperCaseFormWithoutClosingBrackets) {
    struct Case {
        const char* what;
        std::string header;
        int group;  // -1: the pattern after it is not stored
    } cases[] = {
        {"lower case", "[drums]", MUSIC_GROUP_DRUMS},
        {"as written", "[Chords]", MUSIC_GROUP_CHORDS},
        {"upper case", "[BASS]", MUSIC_GROUP_BASS},
        {"no closing bracket", "[Melody", MUSIC_GROUP_MELODY},
        {"brackets anywhere", "[Acc]ompany]]", MUSIC_GROUP_ACCOMPANY},
        {"trimmed first", " \t[drums]\x01 ", MUSIC_GROUP_DRUMS},
        {"a word after it", "[Bass] extra", -1},
        {"spaces inside", "[ drums ]", -1},
        {"an unknown group", "[Lead]", -1},
        {"not at the start", "x[drums]", -1},
    };
    for (const Case& c : cases) {
        // Every group's count must be exactly 0 or 1 on each pass, so each read must clear the
        // counts the previous case left.
        EXPECT_TRUE(Read({c.header, "\"1 2\""})) << c.what;
        for (int g = 0; g < MUSIC_GROUPS; g++) {
            EXPECT_EQ(Patterns.PatternCount[static_cast<size_t>(g)], g == c.group ? 1 : 0) << c.what << ", group " << g;
        }
        if (c.group >= 0) {
            EXPECT_EQ(Pattern(c.group, 1), "1 2") << c.what;
        }
    }
}

TEST_F(SongFileTest, LinesOutsideAKnownGroupAreIgnoredAndUnknownHeadersKeepTheGroup) {
    // The quoted line and the STRETCH before any header are ignored. [Percussion] matches nothing
    // and leaves Bass current, so "w" becomes bass pattern 2. The unquoted "q e t" is not stored.
    Read({"\"before any header\"", "STRETCH FALSE", "; a comment", "[Bass]", "\"q\"", "[Percussion]", "\"w\"",
          "Stretch = Double", "", "q e t", "[Melody]", "\"e\""});
    EXPECT_EQ(Patterns.PatternCount, (std::array<int, 5>{0, 0, 2, 1, 0}));
    EXPECT_EQ(Pattern(MUSIC_GROUP_BASS, 1), "q");
    EXPECT_EQ(Pattern(MUSIC_GROUP_BASS, 2), "w") << "[Percussion] left bass the current group";
    EXPECT_EQ(Pattern(MUSIC_GROUP_MELODY, 1), "e");
    // -1 is what every group holds after the store is emptied; the later Stretch = Double line
    // gives bass -2.
    EXPECT_EQ(Patterns.StretchMode, (std::array<int, 5>{-1, -1, -2, -1, -1})) << "the early STRETCH has no group";
}

// The rule depends on how the line ends: RANDOM+, RANDOM, FALSE and DOUBLE each set one rule. A
// line with any other ending changes nothing, which is why False followed by True stays never.
// "STRETC" is not a stretch line at all.
TEST_F(SongFileTest, StretchLinesSetTheRuleByTheirEndingAndTheLastLineWins) {
    struct Case {
        std::vector<std::string> lines;
        int rule;
    } cases[] = {
        {{"STRETCH RANDOM+"}, STRETCH_SOMETIMES_TWICE},
        {{"STRETCH=RANDOM"}, STRETCH_SOMETIMES_ONCE},
        {{"stretch false"}, STRETCH_NEVER},
        {{"Stretch = Double"}, STRETCH_ALWAYS_TWICE},
        {{"STRETCHFALSE"}, STRETCH_NEVER},
        {{"  stretch: random  "}, STRETCH_SOMETIMES_ONCE},
        {{"STRETCH TRUE"}, STRETCH_ALWAYS_ONCE},
        {{"STRETCH"}, STRETCH_ALWAYS_ONCE},
        {{"STRETC FALSE"}, STRETCH_ALWAYS_ONCE},
        {{"Stretch = False", "Stretch = True"}, STRETCH_NEVER},
        {{"Stretch = Random", "Stretch = Double"}, STRETCH_ALWAYS_TWICE},
        {{"Stretch = Double", "Stretch = False"}, STRETCH_NEVER},
    };
    for (const Case& c : cases) {
        // Chords is set to never first and Accompany made current. Chords must stay never and
        // Drums at its reset rule.
        std::string text = SongText({"[Chords]", "stretch false", "[Accompany]"});
        for (const std::string& line : c.lines) text += line + "\n";
        folder.WriteSong("stretch", text);
        ReadSongFile("music/stretch.ini");
        EXPECT_EQ(Patterns.StretchMode[MUSIC_GROUP_ACCOMPANY], c.rule) << c.lines[0];
        EXPECT_EQ(Patterns.StretchMode[MUSIC_GROUP_CHORDS], STRETCH_NEVER) << c.lines[0];
        EXPECT_EQ(Patterns.StretchMode[MUSIC_GROUP_DRUMS], STRETCH_ALWAYS_ONCE) << c.lines[0];
    }
}

// The line is trimmed first, then every quote is removed; the spaces between the quotes stay. "\"x
// " loses its trailing blanks before the quote goes, giving "x". A lone quote still stores an
// empty pattern.
TEST_F(SongFileTest, QuotesKeepTheSpacesOfAPatternAndAreAllRemoved) {
    struct Case {
        std::string line;
        std::string pattern;
    } cases[] = {
        {"\"  5 5 \"", "  5 5 "},
        {"   \"q w\"   ", "q w"},
        {"\"a\"b\"c\"", "abc"},
        {"\"", ""},
        {"\"\"", ""},
        {"\"x  ", "x"},
    };
    for (const Case& c : cases) {
        Read({"[Drums]", c.line});
        ASSERT_EQ(Patterns.PatternCount[MUSIC_GROUP_DRUMS], 1) << c.line;
        EXPECT_EQ(Pattern(MUSIC_GROUP_DRUMS, 1), c.pattern) << c.line;
    }
    // Confirms the expected text has six characters: two leading spaces and one trailing.
    EXPECT_EQ(std::string("  5 5 ").size(), 6u);
}

TEST_F(SongFileTest, AGroupKeepsAtMost998PatternsAndCountsOnlyThose) {
    // Planted after SetUp's reset. Reading does not clear pattern texts, so this slot shows
    // whether pattern 999 overwrote it.
    Patterns.PatternTable[MUSIC_GROUP_MELODY * MUSIC_GROUP_STRIDE + 999] = "older song";
    std::string text = "[Melody]\n";
    for (int i = 1; i <= 1200; i++) text += "\"" + std::to_string(i) + "\"\n";
    text += "[Bass]\n\"q\"\n";
    folder.WriteSong("many", text);
    ReadSongFile("music/many.ini");
    // 1200 quoted lines, but the count stops at the limit and lines from 999 on are dropped. The
    // later [Bass] group still reads normally.
    EXPECT_EQ(Patterns.PatternCount[MUSIC_GROUP_MELODY], MUSIC_GROUP_PATTERNS);
    EXPECT_EQ(Pattern(MUSIC_GROUP_MELODY, 998), "998");
    EXPECT_EQ(Pattern(MUSIC_GROUP_MELODY, 999), "older song") << "nothing spills past the group";
    EXPECT_EQ(Patterns.PatternCount[MUSIC_GROUP_BASS], 1);
    EXPECT_EQ(Pattern(MUSIC_GROUP_BASS, 1), "q");
}

TEST_F(SongFileTest, AMissingFileEmptiesTheStoreButLeavesTheTexts) {
    Read({"[Drums]", "stretch double", "\"1\"", "[Bass]", "\"q\""});
    ASSERT_EQ(Patterns.PatternCount[MUSIC_GROUP_BASS], 1);
    EXPECT_FALSE(ReadSongFile("music/none.ini"));
    // The counts and stretch rules are emptied, while the bass text read earlier stays in its
    // slot.
    EXPECT_EQ(Patterns.PatternCount, (std::array<int, 5>{}));
    EXPECT_EQ(Patterns.StretchMode, (std::array<int, 5>{-1, -1, -1, -1, -1}));
    EXPECT_EQ(Pattern(MUSIC_GROUP_BASS, 1), "q");
}

TEST_F(SongFileTest, LineEndsOfEitherKindAndZeroBytesEndLines) {
    // Appending the char '\0' embeds a zero byte, which ends the "w" line. The lone CR between "e"
    // and "r" is dropped, joining them.
    folder.WriteSong("ends", std::string("[Bass]\n\"q\"\r\n\"w\"") + '\0' + "\"e\"\r\"r\"");
    ReadSongFile("music/ends.ini");
    ASSERT_EQ(Patterns.PatternCount[MUSIC_GROUP_BASS], 3);
    EXPECT_EQ(Pattern(MUSIC_GROUP_BASS, 1), "q");
    EXPECT_EQ(Pattern(MUSIC_GROUP_BASS, 2), "w");
    EXPECT_EQ(Pattern(MUSIC_GROUP_BASS, 3), "er") << "a lone CR is dropped, not a line end";
}

TEST(NoteRate, EveryLetterOfTheTableInEitherCaseAndNothingElse) {
    struct Letter {
        char letter;
        float rate;
    } table[] = {
        {'z', 0.0f},    {'s', 0.5295f}, {'x', 0.561f},  {'d', 0.5945f}, {'c', 0.63f},   {'v', 0.6675f},
        {'g', 0.707f},  {'b', 0.749f},  {'h', 0.7935f}, {'n', 0.841f},  {'j', 0.891f},  {'m', 0.944f},
        {'q', 1.0f},    {'2', 1.059f},  {'w', 1.122f},  {'3', 1.189f},  {'e', 1.26f},   {'r', 1.335f},
        {'5', 1.414f},  {'t', 1.498f},  {'6', 1.587f},  {'y', 1.682f},  {'7', 1.782f},  {'u', 1.888f},
        {'i', 2.0f},    {'9', 2.118f},  {'o', 2.244f},  {'0', 2.378f},  {'p', 2.52f},   {'[', 2.67f},
        {'=', 2.828f},  {']', 2.996f},
    };
    std::string known;
    for (const Letter& l : table) {
        known += l.letter;
        EXPECT_EQ(NoteRate(std::string(1, l.letter)), l.rate) << l.letter;
        // Letters are upper-cased by hand. Digits and symbols map to themselves and are simply
        // checked twice.
        const char upper = l.letter >= 'a' && l.letter <= 'z' ? static_cast<char>(l.letter - 'a' + 'A') : l.letter;
        EXPECT_EQ(NoteRate(std::string(1, upper)), l.rate) << upper;
    }
    EXPECT_EQ(NoteRate("Q"), 1.0f);
    // Every one of the 256 char values whose lower-case form is not in the table must give 0.
    for (int code = 0; code < 256; code++) {
        const char c = static_cast<char>(code);
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (known.find(lower) == std::string::npos) {
            EXPECT_EQ(NoteRate(std::string(1, c)), 0.0f) << code;
        }
    }
    EXPECT_EQ(NoteRate(""), 0.0f);
    // Only a string of exactly one known character has a rate.
    EXPECT_EQ(NoteRate("qq"), 0.0f) << "one letter, not the first of several";
    EXPECT_EQ(NoteRate("q "), 0.0f);
}

TEST_F(SongFileTest, VariantsCountToTheHighestFileAndAGapLeavesItsSlotEmpty) {
    folder.WriteSample("bass1.wav", 10);
    folder.WriteSample("bass3.wav", 10);
    folder.WriteSample("accompany1.wav", 10);
    folder.WriteSample("d1-1.wav", 10);
    folder.WriteSample("d2-8.wav", 10);
    LoadMusicSamples();
    // bass1 and bass3 make a count of 3 even though bass2 is missing. Slot 22, between the two
    // filled slots, stays 0 for the gap.
    EXPECT_EQ(SampleBank.SampleVariants, (std::array<int, 4>{0, 3, 0, 1}));
    const auto& slots = SampleBank.MusicSamples;
    EXPECT_NE(slots[21], 0);
    EXPECT_EQ(slots[22], 0);
    EXPECT_NE(slots[23], 0);
    EXPECT_NE(slots[41], 0);
    EXPECT_NE(slots[1], 0);
    EXPECT_NE(slots[18], 0);
    EXPECT_EQ(slots[2], 0);
    EXPECT_EQ(slots[31], 0);
}

}  // namespace
