// shrew-song: hear and inspect a song file without writing code. Everything
// goes through the framework's own song-file reader, section generator, step
// player and software mixer, so what it shows and plays is what the game's
// sequencer does with the same seed.
//
//   shrew-song arrange SONG.ini [--seed N] [--sections K]
//   shrew-song render SONG.ini [--seed N] [--step-time MS] [--seconds S] [--sections K] --out FILE.wav
//   shrew-song play SONG.ini [--seed N] [--step-time MS]
//
// The instrument samples come from music/ in the folder above the song
// file's own (the game folder holds music/, which holds the songs).
#include "audio/music_generator.h"
#include "audio/music_player.h"
#include "audio/music_samples.h"
#include "audio/settings.h"
#include "audio/song_file.h"
#include "media/media.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int RENDER_RATE = 44100;       // frames per second of a rendered WAV
constexpr int RENDER_FPS = 60;           // the frame routine's rate, which ticks the player
constexpr int PLAY_FRAME_MS = 16;        // a live frame's wait
constexpr int MAX_SECTIONS = 1000;       // each pick skips draws in proportion to the sections made
constexpr int MAX_STEP_TIME = 60000;
constexpr double MAX_SECONDS = 3600.0;
constexpr int EXIT_FAILED = 1;           // the song or the output let us down
constexpr int EXIT_USAGE = 2;            // the command line is wrong

const char* const USAGE =
    "usage: shrew-song COMMAND SONG.ini [options]\n"
    "\n"
    "Commands:\n"
    "  arrange   print the first sections as the generator makes them\n"
    "  render    render the song offline to a 44.1 kHz 16-bit stereo WAV\n"
    "  play      play the song through the audio output until Enter or Ctrl+C\n"
    "\n"
    "Options:\n"
    "  --seed N         song seed (default 1; -1 takes the clock, which starts at 0 in a render)\n"
    "  --sections K     arrange: sections to print (default 4, at most 1000);\n"
    "                   render: end on the first step after K sections and let the notes ring\n"
    "                   (default: play on to the end of --seconds)\n"
    "  --step-time MS   milliseconds per two steps, as LoadSong takes it (default 250)\n"
    "  --seconds S      render: length of the WAV (default 30, at most 3600)\n"
    "  --out FILE.wav   render: the file to write\n"
    "  --help           this text\n"
    "\n"
    "Samples are read from music/ in the folder above the song file's own. Renders\n"
    "and live play use the game's default volumes (music 50, master 50); a render\n"
    "ticks the player 60 times a second on a virtual clock, so the same arguments\n"
    "always give the same bytes.\n";

struct Options {
    std::string command;
    std::string song;     // absolute
    std::string out;      // absolute
    int seed = 1;
    int sections = 0;     // 0: the command's default
    int stepTime = 250;
    double seconds = 30.0;
};

// Ctrl+C during live play; the only state a signal may touch.
struct SongToolState {
    volatile std::sig_atomic_t Interrupted = 0;
};

SongToolState SongTool;

void OnInterrupt(int) { SongTool.Interrupted = 1; }

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "shrew-song: %s\n", message.c_str());
    return code;
}

bool ParseInt(const std::string& text, int low, int high, int& value) {
    int parsed = 0;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, parsed);
    if (error != std::errc() || at != end || text.empty() || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

bool ParseSeconds(const std::string& text, double& value) {
    double parsed = 0;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, parsed);
    if (error != std::errc() || at != end || text.empty() || !(parsed > 0.0) || parsed > MAX_SECONDS) return false;
    value = parsed;
    return true;
}

std::string Absolute(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// Reads the command line into `o`; on a fault returns the exit code after
// saying what is wrong, otherwise -1. --help prints the usage and returns 0.
int ParseOptions(int argc, char** argv, Options& o) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
    }
    if (args.empty()) return Fail(EXIT_USAGE, "no command given (try --help)");
    o.command = args[0];
    if (o.command != "arrange" && o.command != "render" && o.command != "play")
        return Fail(EXIT_USAGE, "unknown command \"" + o.command + "\" (try --help)");
    bool secondsGiven = false;
    for (size_t i = 1; i < args.size(); i++) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            if (!o.song.empty()) return Fail(EXIT_USAGE, "more than one song file: \"" + a + "\"");
            o.song = Absolute(a);
            continue;
        }
        if (i + 1 >= args.size()) return Fail(EXIT_USAGE, a + " needs a value");
        const std::string& value = args[++i];
        bool ok = true;
        if (a == "--seed") {
            ok = ParseInt(value, INT32_MIN, INT32_MAX, o.seed);
        } else if (a == "--sections") {
            ok = ParseInt(value, 1, MAX_SECTIONS, o.sections);
        } else if (a == "--step-time") {
            ok = ParseInt(value, 2, MAX_STEP_TIME, o.stepTime);
        } else if (a == "--seconds") {
            ok = ParseSeconds(value, o.seconds);
            secondsGiven = true;
        } else if (a == "--out") {
            ok = !value.empty();
            o.out = Absolute(value);
        } else {
            return Fail(EXIT_USAGE, "unknown option " + a + " (try --help)");
        }
        if (!ok) return Fail(EXIT_USAGE, "bad value for " + a + ": \"" + value + "\"");
    }
    if (o.song.empty()) return Fail(EXIT_USAGE, "no song file given (try --help)");
    if (o.command == "render" && o.out.empty()) return Fail(EXIT_USAGE, "render needs --out FILE.wav");
    if (o.command != "render" && (!o.out.empty() || secondsGiven))
        return Fail(EXIT_USAGE, "--out and --seconds belong to render");
    if (o.command == "play" && o.sections != 0) return Fail(EXIT_USAGE, "--sections belongs to arrange and render");
    return -1;
}

// Loads the samples of the song's game folder, then reads the song file into
// the pattern store. The working folder becomes the game folder.
bool PrepareSong(const Options& o) {
    if (PathKind(o.song) != 1) {
        Fail(EXIT_FAILED, "no song file at " + o.song);
        return false;
    }
    const std::filesystem::path gameFolder = std::filesystem::path(o.song).parent_path().parent_path();
    if (!ChangeDirectory(gameFolder.string())) {
        Fail(EXIT_FAILED, "cannot enter the game folder " + gameFolder.string());
        return false;
    }
    LoadMusicSamples();
    return ReadSongFile(o.song);
}

// ---------------------------------------------------------------------------
// arrange
// ---------------------------------------------------------------------------

void PrintSection() {
    std::printf("section %d bar %d chords ", Song.SectionCount, Song.SongBar);
    std::fwrite(Song.ChordLine.data(), 1, Song.ChordLine.size(), stdout);
    std::printf("\nmuted");
    for (int t = 0; t < MUSIC_TRACKS; t++) std::printf(" %d", Song.TrackMuted[static_cast<size_t>(t)]);
    std::printf("\nvariants %d %d %d\n", Song.VariantChoice[1], Song.VariantChoice[2], Song.VariantChoice[3]);
    for (int t = 0; t < MUSIC_TRACKS; t++) {
        std::printf("track %d:", t);
        for (int k = 0; k < MUSIC_SECTION_STEPS; k++) {
            const float value = Song.StepTable[static_cast<size_t>(t * MUSIC_STEP_ROW + k)];
            if (t <= MUSIC_TRACK_DRUMS_B) {
                std::printf(" %d", Trunc(value));
            } else {
                std::printf(" %.4f", static_cast<double>(value));
            }
        }
        std::printf("\n");
    }
}

int Arrange(const Options& o) {
    UseHeadlessMedia();
    if (!PrepareSong(o)) return EXIT_FAILED;
    StartSong(o.seed, o.stepTime);
    const int sections = o.sections > 0 ? o.sections : 4;
    PrintSection();
    for (int s = 1; s < sections; s++) {
        GenerateSection();
        PrintSection();
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return Fail(EXIT_FAILED, "cannot write the arrangement");
    return 0;
}

// ---------------------------------------------------------------------------
// render
// ---------------------------------------------------------------------------

void PutLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; i++) bytes.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
}

// The 44-byte header of a 16-bit stereo PCM WAV of `frames` frames.
std::vector<uint8_t> WavHeader(uint32_t frames) {
    const uint32_t dataBytes = frames * 4;
    std::vector<uint8_t> h;
    for (char c : std::string("RIFF")) h.push_back(static_cast<uint8_t>(c));
    PutLittleEndian(h, 36 + dataBytes, 4);
    for (char c : std::string("WAVEfmt ")) h.push_back(static_cast<uint8_t>(c));
    PutLittleEndian(h, 16, 4);
    PutLittleEndian(h, 1, 2);  // PCM
    PutLittleEndian(h, 2, 2);  // stereo
    PutLittleEndian(h, RENDER_RATE, 4);
    PutLittleEndian(h, RENDER_RATE * 4, 4);
    PutLittleEndian(h, 4, 2);
    PutLittleEndian(h, 16, 2);
    for (char c : std::string("data")) h.push_back(static_cast<uint8_t>(c));
    PutLittleEndian(h, dataBytes, 4);
    return h;
}

// Samples as little-endian bytes, whatever the machine's order.
void AppendSamples(std::vector<uint8_t>& bytes, const std::vector<int16_t>& samples) {
    for (int16_t s : samples) PutLittleEndian(bytes, static_cast<uint16_t>(s), 2);
}

int Render(const Options& o) {
    UseHeadlessMedia();
    SetHeadlessClock(0);
    if (!SelectDetachedMixer(RENDER_RATE)) return Fail(EXIT_FAILED, "the software mixer would not start");
    DefaultSettings();
    if (!PrepareSong(o)) return EXIT_FAILED;
    std::FILE* file = std::fopen(o.out.c_str(), "wb");
    if (!file) return Fail(EXIT_FAILED, "cannot write " + o.out + ": " + std::strerror(errno));
    StartSong(o.seed, o.stepTime);

    const int64_t frames = std::llround(o.seconds * RENDER_FPS);
    const auto totalSamples = static_cast<uint32_t>(frames * RENDER_RATE / RENDER_FPS);
    std::vector<uint8_t> bytes = WavHeader(totalSamples);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    bool stepping = true;
    std::vector<int16_t> mix;
    for (int64_t n = 0; n < frames && ok; n++) {
        SetHeadlessClock(static_cast<uint32_t>(n * 1000 / RENDER_FPS));
        if (stepping) {
            UpdateMusic();
            // Step 0 of section K + 1 has just sounded: the closing downbeat.
            if (o.sections > 0 && Song.SectionCount >= o.sections) stepping = false;
        }
        const int64_t from = n * RENDER_RATE / RENDER_FPS;
        const int64_t to = (n + 1) * RENDER_RATE / RENDER_FPS;
        mix.assign(static_cast<size_t>(2 * (to - from)), 0);
        MixerPull(mix.data(), static_cast<int>(to - from));
        bytes.clear();
        AppendSamples(bytes, mix);
        ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    if (std::fclose(file) != 0) ok = false;
    if (!ok) {
        const std::string reason = std::strerror(errno);
        std::remove(o.out.c_str());
        return Fail(EXIT_FAILED, "cannot write " + o.out + ": " + reason);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// play
// ---------------------------------------------------------------------------

// Waits one frame for input on stdin; true when a line (Enter) arrived.
// Standard input at its end is no longer watched.
bool EnterPressed(bool& watching) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, watching ? 1 : 0, PLAY_FRAME_MS) <= 0) return false;
    char chunk[256];
    const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
    if (got <= 0) {
        watching = false;
        return false;
    }
    return std::memchr(chunk, '\n', static_cast<size_t>(got)) != nullptr;
}

int Play(const Options& o) {
    DefaultSettings();
    if (!PrepareSong(o)) return EXIT_FAILED;
    const std::string driver = SelectedAudioDriver();
    if (driver == "Null") return Fail(EXIT_FAILED, "no audio output opens here");
    std::signal(SIGINT, OnInterrupt);
    StartSong(o.seed, o.stepTime);
    std::printf("Playing %s, seed %d, step time %d ms, on %s. Enter or Ctrl+C stops.\n", o.song.c_str(), o.seed,
                o.stepTime, driver.c_str());
    std::fflush(stdout);
    bool watching = true;
    while (!SongTool.Interrupted) {
        UpdateMusic();
        if (EnterPressed(watching)) break;
    }
    StopSong();
    ResetMedia();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    const int parsed = ParseOptions(argc, argv, o);
    if (parsed >= 0) return parsed;
    if (o.command == "arrange") return Arrange(o);
    if (o.command == "render") return Render(o);
    return Play(o);
}
