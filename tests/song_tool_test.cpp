// shrew-song on the game's own song: `arrange` prints exactly what the
// framework's generator makes for the seed, `render` writes the same WAV
// bytes every time with the song where the player puts it, and faults on the
// command line end in one line on stderr and a non-zero exit.
#include "music_test_support.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

#ifdef SHREW_SONG_TOOL
// Without the build define, TOOL stays empty and SetUp skips every test in this file.
const std::string TOOL = SHREW_SONG_TOOL;
#else
const std::string TOOL;
#endif
const std::string GAME_SONG = std::string(SHREW_DATA_DIR) + "/266/music/meadow.ini";

// Holds the exit code, or -1 when the process did not end through a normal exit, plus the bytes
// the run wrote to stdout and stderr.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the tool through the shell with stdin from /dev/null, so it can never wait on input, and
// with stdout and stderr sent to two scratch files. Each run overwrites those same two files, so
// both are read back here before returning. Arguments are pasted in as they are, so callers wrap
// paths in Quoted.
ToolRun RunTool(const std::string& arguments) {
    const std::string out = ScratchFolder::Of("tool.out");
    const std::string err = ScratchFolder::Of("tool.err");
    const std::string command = "'" + TOOL + "' " + arguments + " >'" + out + "' 2>'" + err + "' </dev/null";
    const int raw = std::system(command.c_str());
    ToolRun run;
    // std::system returns a wait status, and WIFEXITED/WEXITSTATUS turn it into the process's own
    // exit code.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = TempTree::ReadBytes(out);
    run.err = TempTree::ReadBytes(err);
    return run;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Restores the working folder in TearDown because the arrange test changes into the data tree to
// replay the song in this process.
class SongToolTest : public testing::Test {
protected:
    void SetUp() override {
        if (TOOL.empty()) GTEST_SKIP() << "shrew-song is not built";
        previous = CurrentDirectory();
    }
    void TearDown() override {
        ChangeDirectory(previous);
        ResetMedia();
    }
    std::string previous;
};

// The block arrange prints for the generator's current section.
std::string SectionBlock() {
    // Holds one formatted step value; snprintf cuts anything longer to fit the buffer.
    char number[32];
    std::string text = "section " + std::to_string(Song.SectionCount) + " bar " + std::to_string(Song.SongBar) +
                       " chords " + Song.ChordLine + "\nmuted";
    // One flag per track on the "muted" line, in track order.
    for (int t = 0; t < MUSIC_TRACKS; t++) text += " " + std::to_string(Song.TrackMuted[static_cast<size_t>(t)]);
    // Prints only VariantChoice[1] to [3]; index 0 is never part of the block.
    text += "\nvariants " + std::to_string(Song.VariantChoice[1]) + " " + std::to_string(Song.VariantChoice[2]) + " " +
            std::to_string(Song.VariantChoice[3]) + "\n";
    for (int t = 0; t < MUSIC_TRACKS; t++) {
        text += "track " + std::to_string(t) + ":";
        for (int k = 0; k < MUSIC_SECTION_STEPS; k++) {
            // Step k of track t sits at t * MUSIC_STEP_ROW + k, and only the first
            // MUSIC_SECTION_STEPS entries of each row are printed.
            const float value = Song.StepTable[static_cast<size_t>(t * MUSIC_STEP_ROW + k)];
            // Tracks up to and including MUSIC_TRACK_DRUMS_B print as integers, truncated by the
            // cast. Later tracks print with four decimals. The text must match the tool's output
            // byte for byte.
            if (t <= MUSIC_TRACK_DRUMS_B) {
                std::snprintf(number, sizeof number, " %d", static_cast<int>(value));
            } else {
                std::snprintf(number, sizeof number, " %.4f", static_cast<double>(value));
            }
            text += number;
        }
        text += "\n";
    }
    return text;
}

TEST_F(SongToolTest, ArrangePrintsTheSectionsTheGeneratorMakes) {
    const ToolRun run = RunTool("arrange " + Quoted(GAME_SONG) + " --seed 7 --sections 6");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");

    // Replays the same song with seed 7 in this process, so the tool's stdout can be compared with
    // what the generator itself makes.
    ResetMusicModules();
    ASSERT_TRUE(ChangeDirectory(std::string(SHREW_DATA_DIR) + "/266/"));
    LoadMusicSamples();
    // With only one variant to choose from, the comparison would pass without checking which
    // variant the seed picks.
    ASSERT_GT(SampleBank.SampleVariants[1], 1) << "the game's song has variants to choose from";
    LoadSong("meadow", 7, 250);
    std::string want;
    // LoadSong makes the first section, and GenerateSection runs before each of the other five,
    // giving the six blocks that --sections 6 asks for.
    for (int s = 0; s < 6; s++) {
        if (s > 0) GenerateSection();
        want += SectionBlock();
    }
    EXPECT_EQ(run.out, want);
}

// Reads a little-endian unsigned field of `size` bytes, from the highest byte down. For example,
// bytes 44 AC 00 00 at offset 24 give 0xAC44 = 44100.
uint32_t Field(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; i--)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

// Reads the index-th signed 16-bit sample after the 44-byte header. In stereo, indexes 2f and 2f+1
// are the two channels of frame f.
int16_t Sample(const std::string& bytes, size_t index) { return static_cast<int16_t>(Field(bytes, 44 + index * 2, 2)); }

TEST_F(SongToolTest, RenderWritesTheSameWavEveryTimeWithTheSongWhereThePlayerPutsIt) {
    const std::string first = ScratchFolder::Of("first.wav");
    const std::string second = ScratchFolder::Of("second.wav");
    const std::string args = "render " + Quoted(GAME_SONG) + " --seed 3 --step-time 200 --seconds 10.5 --sections 1";
    ASSERT_EQ(RunTool(args + " --out " + Quoted(first)).status, 0);
    const ToolRun again = RunTool(args + " --out " + Quoted(second));
    ASSERT_EQ(again.status, 0);
    // A successful render prints nothing on either stream.
    EXPECT_EQ(again.out + again.err, "");
    const std::string bytes = TempTree::ReadBytes(first);
    EXPECT_EQ(bytes, TempTree::ReadBytes(second)) << "the same arguments give the same bytes";

    // 10.5 s at 44100 Hz is 441000 + 22050 = 463050 frames. At 4 bytes a frame (two 16-bit
    // channels), the file is 44 + 1852200 bytes.
    const uint32_t frames = 10 * 44100 + 44100 / 2;
    ASSERT_EQ(bytes.size(), 44 + frames * 4);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    // Offsets in the canonical WAV header: 22 is the channel count, 24 the sample rate, 34 the
    // bits per sample and 40 the data chunk size.
    EXPECT_EQ(Field(bytes, 22, 2), 2u) << "stereo";
    EXPECT_EQ(Field(bytes, 24, 4), 44100u);
    EXPECT_EQ(Field(bytes, 34, 2), 16u);
    EXPECT_EQ(Field(bytes, 40, 4), frames * 4);

    // The first step sounds in the first frame past 250 ms: frame 16, at 735
    // sound frames a frame. Section 2's first step (frame 16 + 64 x 6) closes
    // the song, and its notes have rung out well before the end.
    size_t firstSound = 0, lastSound = 0;
    int peak = 0;
    // Walks both channels of every frame, and i / 2 turns a sample index into its frame. A sound
    // in frame 0 would leave firstSound at 0 and then fail the check below.
    for (size_t i = 0; i < 2 * static_cast<size_t>(frames); i++) {
        const int s = Sample(bytes, i);
        if (s != 0 && firstSound == 0) firstSound = i / 2;
        if (s != 0) lastSound = i / 2;
        peak = std::max(peak, std::abs(s));
    }
    // 16 × 735 = 11760 and 17 × 735 = 12495 bracket the first sounding frame.
    EXPECT_GE(firstSound, 16u * 735u) << "silent until then";
    EXPECT_LT(firstSound, 17u * 735u);
    // The last sound must come after frame (16 + 384) × 735 = 294000 and before 463050 − 22050 =
    // 441000, the start of the final half second.
    EXPECT_GT(lastSound, (16u + 64u * 6u) * 735u);
    EXPECT_LT(lastSound, frames - 44100u / 2u);
    EXPECT_LT(peak, 32767) << "nothing clips at the game's default volumes";
}

TEST_F(SongToolTest, FaultsEndInOneLineAndANonZeroExit) {
    const std::string song = Quoted(GAME_SONG);
    // Status 2 marks a bad command line and 1 a file that is missing or cannot be written. `says`
    // is a fragment the stderr line must contain.
    struct Case {
        std::string arguments;
        int status;
        const char* says;
    } cases[] = {
        {"", 2, "no command"},
        {"compose " + song, 2, "unknown command"},
        {"arrange", 2, "no song file given"},
        {"arrange " + Quoted(ScratchFolder::Of("none.ini")), 1, "no song file at"},
        {"play " + Quoted(ScratchFolder::Of("none.ini")), 1, "no song file at"},
        {"arrange " + song + " --seed 12x", 2, "bad value for --seed"},
        {"arrange " + song + " --seed 99999999999", 2, "bad value for --seed"},
        {"arrange " + song + " --sections 0", 2, "bad value for --sections"},
        {"render " + song + " --step-time -4 --out x.wav", 2, "bad value for --step-time"},
        {"render " + song + " --seconds nan --out x.wav", 2, "bad value for --seconds"},
        {"arrange " + song + " --seed", 2, "--seed needs a value"},
        {"arrange " + song + " --loud 3", 2, "unknown option --loud"},
        {"render " + song + " --seconds 2", 2, "render needs --out"},
        {"arrange " + song + " --out x.wav", 2, "--out and --seconds belong to render"},
        {"render " + song + " --seconds 1 --out " + Quoted(ScratchFolder::Of("no-folder/x.wav")), 1, "cannot write"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_EQ(run.err.rfind("shrew-song: ", 0), 0u) << c.arguments << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.arguments << ": " << run.err;
        // The first newline must be the last character. An empty stderr would also pass this line,
        // since size() − 1 wraps to npos, but then the prefix check above fails.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.arguments << ": one line";
        EXPECT_EQ(run.out, "") << c.arguments;
    }
    // The write that fails must not create the missing folder either.
    EXPECT_FALSE(TempTree::Exists(ScratchFolder::Of("no-folder")));

    // --help after a command succeeds and prints its usage on stdout only.
    const ToolRun help = RunTool("render --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: shrew-song", 0), 0u);
    EXPECT_EQ(help.err, "");
}

}  // namespace
