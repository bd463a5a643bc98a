// The section generator: the same seed gives the same music section after
// section whatever else draws random numbers between; the seeds and the order
// of the draws of a pick and of a new progression; drum patterns restarting
// every section and melodic ones running on through a progression; chord
// lines of different lengths; and groups without usable patterns giving
// silent tracks instead of a division by zero or an earlier song's pattern.
#include "music_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class MusicGeneratorTest : public testing::Test {
protected:
    // ResetMusicModules puts every music record back to its start on headless media with the clock
    // at 0, so patterns, song state and samples from the previous test cannot leak into this one.
    void SetUp() override { ResetMusicModules(); }
    void TearDown() override { ResetMedia(); }

    // Constructed fresh for each test, it creates a music/ folder in a temporary game folder and
    // makes that folder current, so LoadSong and LoadMusicSamples read only the files a test
    // writes.
    MusicFolder folder;
};

// Everything a section decides.
struct SectionSnapshot {
    int bar = 0;
    int count = 0;
    std::string chords;
    std::array<int, 4> variants{};
    std::array<int, MUSIC_TRACK_FLAGS> muted{};
    std::array<float, MUSIC_STEP_TABLE_SIZE> steps{};
    // The defaulted comparison checks every field, the whole float step table included, so two
    // sections match only if every step is exactly equal.
    bool operator==(const SectionSnapshot&) const = default;
};

// Values are taken in the struct's member order; reordering SectionSnapshot's fields without
// reordering this list would pair them wrongly.
SectionSnapshot Snapshot() {
    return {Song.SongBar, Song.SectionCount, Song.ChordLine, Song.VariantChoice, Song.TrackMuted, Song.StepTable};
}

// Track rows lie MUSIC_STEP_ROW floats apart in the flat step table, so track t starts at t *
// MUSIC_STEP_ROW; only the first MUSIC_SECTION_STEPS values of the row are returned.
std::vector<float> Row(int track) {
    const float* row = Song.StepTable.data() + track * MUSIC_STEP_ROW;
    return std::vector<float>(row, row + MUSIC_SECTION_STEPS);
}

// A song with something in every group and every stretch rule in use.
const std::string MIXED_SONG = SongText({
    "[Drums]", "stretch random", "\"1 2 3 4 \"", "\"8   5   \"", "\"1111222233334444\"",
    "[Chords]", "\"qqqqrrrr\"", "\"wwww\"", "\"qwe\"", "\"tttttttttttttttt\"",
    "[Bass]", "stretch random+", "\"q q e r\"", "\"s x d c v g\"", "\"q\"",
    "[Melody]", "stretch double", "\"i o p\"", "\"q w e r t y\"",
    "[Accompany]", "\"e t i\"", "\"q   \"",
});

TEST_F(MusicGeneratorTest, TheSameSeedGivesTheSameSectionsWhateverDrawsComeBetween) {
    folder.WriteSong("mixed", MIXED_SONG);
    for (const char* file : {"bass1.wav", "bass2.wav", "lead1.wav", "lead2.wav", "lead3.wav", "accompany1.wav"})
        folder.WriteSample(file, 10);
    LoadMusicSamples();
    // Section 0 is the one LoadSong itself generates, which is why GenerateSection is called only
    // from the second pass on.
    auto play = [](int seed, bool drawBetween) {
        std::vector<SectionSnapshot> sections;
        LoadSong("mixed", seed, 250);
        for (int s = 0; s < 50; s++) {
            if (s > 0) GenerateSection();
            sections.push_back(Snapshot());
            // Burns s + 3 draws of the shared generator between sections, a different number each
            // time, so any section that depended on leftover generator state would differ from the
            // undisturbed run.
            if (drawBetween)
                for (int i = 0; i < s + 3; i++) RandRange(0, 99);
        }
        return sections;
    };
    const std::vector<SectionSnapshot> first = play(42, false);
    // Moves the shared generator somewhere else before the second run as well, so even the first
    // section cannot lean on the state the first run left behind.
    SeedRandom(999);
    const std::vector<SectionSnapshot> second = play(42, true);
    ASSERT_EQ(first.size(), 50u);
    for (size_t s = 0; s < first.size(); s++) EXPECT_TRUE(first[s] == second[s]) << "section " << s;
    // Compares all 50 sections at once: one different section out of the 50 is enough to pass.
    EXPECT_FALSE(play(43, false) == first) << "another seed, other music";
}

TEST_F(MusicGeneratorTest, AUnstretchedDrumPatternRepeatsInEverySection) {
    folder.WriteSong("beat", SongText({"[Drums]", "stretch false", "\"1 2 \"", "[Chords]", "\"qqqqqqqq\"", "[Bass]",
                                       "\"q\""}));
    LoadSong("beat", 5, 250);
    for (int s = 0; s < 3; s++) {
        if (s > 0) GenerateSection();
        for (int track : {MUSIC_TRACK_DRUMS_A, MUSIC_TRACK_DRUMS_B}) {
            const std::vector<float> row = Row(track);
            for (int k = 0; k < MUSIC_SECTION_STEPS; k++) {
                // The four-character pattern "1 2 " laid over the steps: k = 0, 4, 8 give 1, k =
                // 2, 6 give 2, and odd steps give 0. Both drum tracks are checked, so both must
                // play the same unstretched pattern.
                const float want = k % 4 == 0 ? 1.0f : (k % 4 == 2 ? 2.0f : 0.0f);
                ASSERT_EQ(row[static_cast<size_t>(k)], want)
                    << "section " << s << ", track " << track << ", step " << k;
            }
        }
    }
}

// The expected bars follow chord line length / 4 in integer division, with anything under 4
// counted as one: 8 letters give 2 sections (bars 1, 2, 1, 2), 3 letters give 3 / 4 = 0, so every
// section is bar 1, 11 letters give 2, and 16 give 4.
TEST_F(MusicGeneratorTest, AProgressionLastsAQuarterOfItsChordLineInSections) {
    struct Case {
        const char* chords;
        std::vector<int> bars;  // SongBar of sections 0, 1, 2, ...
    } cases[] = {
        {"\"qwertyui\"", {1, 2, 1, 2, 1, 2}},
        {"\"qwe\"", {1, 1, 1, 1, 1, 1}},
        {"\"qwer\"", {1, 1, 1, 1}},
        {"\"qqqqwwwweeeerrrr\"", {1, 2, 3, 4, 1, 2}},
        {"\"qqqqqqqqqqq\"", {1, 2, 1, 2}},
    };
    for (const Case& c : cases) {
        folder.WriteSong("chords", SongText({"[Chords]", c.chords, "[Drums]", "\"1\""}));
        LoadSong("chords", 9, 250);
        for (size_t s = 0; s < c.bars.size(); s++) {
            if (s > 0) GenerateSection();
            // SectionCount keeps counting from 0 across progressions, unlike SongBar, which
            // restarts at 1.
            EXPECT_EQ(Song.SectionCount, static_cast<int>(s)) << c.chords;
            EXPECT_EQ(Song.SongBar, c.bars[s]) << c.chords << ", section " << s;
        }
    }
}

TEST_F(MusicGeneratorTest, MelodicPatternsRunOnThroughTheProgressionAndRestartWithTheNext) {
    // 100 steps of every letter in turn, with a rest at every seventh.
    const std::string letters = "sxdcvgbhnjmq2w3er5t6y7ui9o0p[=]";
    std::string bass;
    // The letters string is 31 characters long. Every seventh character is a space, so i = 6 is a
    // rest and i = 7 takes letters[7].
    for (size_t i = 0; i < 100; i++) bass += i % 7 == 6 ? ' ' : letters[i % letters.size()];
    folder.WriteSong("long", SongText({"[Chords]", "\"qqqqqqqq\"", "[Bass]", "stretch false", "\"" + bass + "\"",
                                       "[Drums]", "\"1\""}));
    // An eight-letter chord line makes each progression two sections long, so sections 0 and 1
    // form one progression and 2 and 3 the next.
    LoadSong("long", 3, 250);
    for (int s = 0; s < 4; s++) {
        if (s > 0) GenerateSection();
        // The second section of a progression carries on from character 64 instead of starting
        // over. The first section of each new progression goes back to character 0.
        const size_t start = s % 2 == 0 ? 0 : 64;
        const std::vector<float> row = Row(MUSIC_TRACK_BASS);
        for (size_t k = 0; k < 64; k++) {
            // The pattern is only 100 characters long, so later steps wrap: section 1, step 40
            // reads character (64 + 40) % 100 = 4.
            const char c = bass[(start + k) % bass.size()];
            ASSERT_EQ(row[k], c == ' ' ? 0.0f : NoteRate(std::string(1, c))) << "section " << s << ", step " << k;
        }
    }
    // These make sections 4 and 5, the first and second of the third progression. The sixth
    // section should therefore begin at index 64 again, the 65th character.
    GenerateSection();
    GenerateSection();
    EXPECT_EQ(Row(MUSIC_TRACK_BASS)[0], NoteRate(std::string(1, bass[64]))) << "section 6 plays character 65";
}

// The pick the generator must make, drawn here step by step.
std::string ExpectedPick(int seed, int bar, int count, int salt, int group, int rule) {
    // Traced: seed 1, bar 1, count 0, salt 3 seeds 1024 + 1 + 0 + 3 = 1028. The sum is taken in 64
    // bits and cut to 32, so seeds such as 2000000000 wrap instead of overflowing.
    SeedRandom(static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(seed) * 1024 + bar + count + salt)));
    // Discards count * 4 + salt draws first. For count 5 and salt 19 that is 39 draws.
    for (int i = 0; i < count * 4 + salt; i++) RandRange(0, 1000);
    // Patterns are numbered from 1 within a group's stride, so slot 0 of a group is never picked.
    const int k = RandRange(1, Patterns.PatternCount[static_cast<size_t>(group)]);
    std::string pattern = Patterns.PatternTable[static_cast<size_t>(group * MUSIC_GROUP_STRIDE + k)];
    // The stretch draw is made whatever the rule, so the draws that follow do not depend on the
    // group's stretch mode.
    const int f = RandRange(0, 2);
    int stretches = 0;
    if (rule < 0) stretches = -rule;
    // A negative rule stretches exactly -rule times. A positive rule stretches not at all when f
    // is 0; otherwise rule 2 stretches f times (1 or 2) and rule 1 stretches once.
    if (rule > 0) stretches = f == 0 ? 0 : (rule == 2 ? f : 1);
    for (int n = 0; n < stretches; n++) {
        std::string slow;
        // Each stretch puts a space after every character and doubles the length: "ab" becomes "a
        // b ", then "a   b   ".
        for (char c : pattern) slow += std::string(1, c) + " ";
        pattern = slow;
    }
    return pattern;
}

TEST_F(MusicGeneratorTest, APickSeedsFromThePlaceSkipsDrawsThenDrawsItsPatternAndStretch) {
    // Fills the pattern store directly instead of loading a song, so the counts and entries are
    // known exactly.
    Patterns.PatternCount[MUSIC_GROUP_MELODY] = 6;
    Patterns.PatternCount[MUSIC_GROUP_CHORDS] = 6;
    // Each entry is distinct ("m1x" to "m6x", "c1q" to "c6q"), so a wrong index k shows up as a
    // wrong string.
    for (int k = 1; k <= 6; k++) {
        Patterns.PatternTable[static_cast<size_t>(MUSIC_GROUP_MELODY * MUSIC_GROUP_STRIDE + k)] =
            "m" + std::to_string(k) + "x";
        Patterns.PatternTable[static_cast<size_t>(MUSIC_GROUP_CHORDS * MUSIC_GROUP_STRIDE + k)] =
            "c" + std::to_string(k) + "q";
    }
    struct Case {
        int seed, bar, count, salt;
    } places[] = {{1, 1, 0, 3}, {77, 2, 5, 19}, {-5, 3, 40, 29}, {2000000000, 1, 12, 7}, {-2147483647 - 1, 2, 3, 13}};
    for (int rule : {-2, -1, 0, 1, 2}) {
        Patterns.StretchMode[MUSIC_GROUP_MELODY] = rule;
        Patterns.StretchMode[MUSIC_GROUP_CHORDS] = rule;
        for (const Case& p : places) {
            Song.SongSeed = p.seed;
            Song.SongBar = p.bar;
            Song.SectionCount = p.count;
            const std::string want = ExpectedPick(p.seed, p.bar, p.count, p.salt, MUSIC_GROUP_MELODY, rule);
            EXPECT_EQ(PickPattern(MUSIC_GROUP_MELODY, p.salt), want) << "rule " << rule << ", seed " << p.seed;
            // The chord expectation always uses rule 0, even though StretchMode for the chord
            // group is set to the rule being tried.
            const std::string chords = ExpectedPick(p.seed, p.bar, p.count, p.salt, MUSIC_GROUP_CHORDS, 0);
            EXPECT_EQ(PickChordLine(p.salt), chords) << "chord lines are never stretched, rule " << rule;
        }
    }
}

TEST_F(MusicGeneratorTest, ANewProgressionDrawsVariantsChordsAndSilentTracksInOrder) {
    folder.WriteSong("order", SongText({"[Chords]", "\"qqqq\"", "\"wwww\"", "\"eeeeeeee\"", "[Drums]", "\"1\"",
                                        "[Bass]", "\"q\""}));
    // Variant counts 8, 3 and 5 for groups 1 to 3 make the variant draws below RandRange(1, 8),
    // RandRange(1, 3) and RandRange(1, 5); group 0 draws none.
    SampleBank.SampleVariants = {0, 8, 3, 5};
    int drumsRescued = 0, tunesRescued = 0;
    for (int seed = 1; seed <= 120; seed++) {
        LoadSong("order", seed, 250);
        // LoadSong's own draws, then those of its first GenerateSection.
        SeedRandom(seed * 1024);
        std::array<int, MUSIC_TRACK_FLAGS> next{}, muted{}, fill{};
        // One 0/1 draw per track flag gives the next-progression mute flags. The first section
        // then turns these into the current ones.
        for (int& n : next) n = RandRange(0, 1);
        // Variants are drawn from their own seed, two below the song seed times 1024.
        SeedRandom(seed * 1024 - 2);
        const std::array<int, 4> variants = {0, RandRange(1, 8), RandRange(1, 3), RandRange(1, 5)};
        // Bar 1, section count 0 and salt 13 in the pick formula. With count 0, the 13 skipped
        // draws are just the salt.
        SeedRandom(seed * 1024 + 1 + 0 + 13);
        for (int i = 0; i < 13; i++) RandRange(0, 1000);
        const std::string chords[] = {"qqqq", "wwww", "eeeeeeee"};
        // RandRange(1, 3) numbers the three chord lines from 1, so 1 picks "qqqq" and 3 picks
        // "eeeeeeee".
        const std::string chordLine = chords[RandRange(1, 3) - 1];
        // For each track in turn: the previous next flag becomes the current mute, then a new next
        // flag and a fill of 1 or 2 are drawn. The draws interleave track by track.
        for (size_t k = 0; k < MUSIC_TRACK_FLAGS; k++) {
            muted[k] = next[k];
            next[k] = RandRange(0, 1);
            fill[k] = RandRange(1, 2);
        }
        // When both drum tracks would be silent, one more draw chooses which of tracks 0 and 1
        // plays.
        if (muted[0] == 1 && muted[1] == 1) {
            muted[static_cast<size_t>(RandRange(0, 1))] = 0;
            drumsRescued++;
        }
        // The same rescue for tracks 2 and 3, drawn only after the drum rescue, which shifts the
        // generator when that one happened.
        if (muted[2] == 1 && muted[3] == 1) {
            muted[static_cast<size_t>(RandRange(2, 3))] = 0;
            tunesRescued++;
        }
        EXPECT_EQ(Song.VariantChoice, variants) << seed;
        EXPECT_EQ(Song.ChordLine, chordLine) << seed;
        EXPECT_EQ(Song.TrackMuted, muted) << seed;
        EXPECT_EQ(Song.TrackMutedNext, next) << seed;
        EXPECT_EQ(Song.TrackFill, fill) << seed;
        EXPECT_FALSE(Song.TrackMuted[0] == 1 && Song.TrackMuted[1] == 1) << seed;
        EXPECT_FALSE(Song.TrackMuted[2] == 1 && Song.TrackMuted[3] == 1) << seed;
    }
    // Confirms the 120 seeds actually reach both rescue branches, so their draws were checked and
    // not just skipped.
    EXPECT_GT(drumsRescued, 0) << "some seed silenced both drum tracks";
    EXPECT_GT(tunesRescued, 0) << "some seed silenced bass and melody";
}

TEST_F(MusicGeneratorTest, GroupsWithoutUsablePatternsGiveSilentTracks) {
    struct Case {
        const char* what;
        std::string song;
        std::vector<int> silent;
    } cases[] = {
        {"no drum group", SongText({"[Chords]", "\"qqqq\"", "[Bass]", "\"q w\""}), {0, 1, 3, 4}},
        {"no bass group", SongText({"[Chords]", "\"qqqq\"", "[Drums]", "\"1\"", "[Melody]", "\"e\""}), {2, 4}},
        {"only empty melodies",
         SongText({"[Chords]", "\"qq\"", "[Drums]", "\"1\"", "[Bass]", "\"q\"", "[Melody]", "\"\"", "\"\"",
                   "[Accompany]", "\"e\""}),
         {3}},
        {"no chord lines",
         SongText({"[Drums]", "\"12\"", "[Bass]", "\"q\"", "[Melody]", "\"e\"", "[Accompany]", "\"t\""}),
         {}},
        {"an empty file", "", {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        folder.WriteSong("gaps", c.song);
        LoadSong("gaps", 11, 250);
        // Even a song with no usable groups, or an empty file, still leaves the player running.
        ASSERT_EQ(MusicPlayer.SongPlaying, 1) << c.what;
        for (int s = 0; s < 8; s++) {
            if (s > 0) GenerateSection();
            // Every step of each listed track must be zero in all eight sections, not just the
            // first.
            for (int track : c.silent) {
                const std::vector<float> row = Row(track);
                for (float value : row) ASSERT_EQ(value, 0.0f) << c.what << ", section " << s << ", track " << track;
            }
            // Chord lines of 0 to 3 letters give no whole quarter, and each section is then a
            // progression of its own, so SongBar stays 1.
            if (Song.ChordLine.size() < 4) {
                EXPECT_EQ(Song.SongBar, 1) << c.what << ": every section is a progression";
            }
        }
    }
}

TEST_F(MusicGeneratorTest, AGroupTheSongLacksNeverPlaysAnEarlierSongsPattern) {
    folder.WriteSong("first",
                     SongText({"[Chords]", "\"qqqq\"", "[Drums]", "\"1\"", "[Bass]", "\"q\"", "[Melody]", "\"e\""}));
    folder.WriteSong("second", SongText({"[Chords]", "\"qqqq\"", "[Drums]", "\"1\"", "[Melody]", "\"e\""}));
    LoadSong("first", 1, 250);
    // The first song's bass sounds at step 0, so its "q" really was in use before the second song
    // loads.
    ASSERT_EQ(Row(MUSIC_TRACK_BASS)[0], 1.0f);
    // Twenty seeds give the generator many chances to land on the stale slot if the bass group's
    // count were not emptied.
    for (int seed = 1; seed <= 20; seed++) {
        LoadSong("second", seed, 250);
        // The second song leaves the old bass entry in its table slot, so only the group's count
        // can keep it from being picked.
        EXPECT_EQ(Patterns.PatternTable[MUSIC_GROUP_BASS * MUSIC_GROUP_STRIDE + 1], "q") << "still in its slot";
        EXPECT_EQ(Song.BassLine, "") << seed;
        EXPECT_EQ(Row(MUSIC_TRACK_BASS), std::vector<float>(64, 0.0f)) << seed;
    }
}

}  // namespace
