// The music: the sequencer's instrument samples, our pattern song
// "music/meadow.ini", the mastering of the game tune "mewzik.ogg" and the
// start-up jingle "Common/open.ogg".
//
// The tune itself is not sequenced here: the build renders meadow.ini with
// the framework's own sequencer (shrew-song render, with the seed and step
// time chosen in tools/CMakeLists.txt), and MakeTune only sets the loudness
// of that render and encodes it.
//
// Every melodic pattern is written over the same eight-bar progression
// (C, Am, F, G, C, Am, F, G) in C, one letter per step, so any pattern of a
// group fits any other; the chord lines move the whole song to other keys.
#include "gen_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace gen {

namespace {

// ---------------------------------------------------------------------------
// Note letters (a tracker keyboard: q is the sample's own pitch)
// ---------------------------------------------------------------------------

const char* const LETTERS_BY_SEMITONE = "sxdcvgbhnjmq2w3er5t6y7ui9o0p[=]";  // -11 .. +19
const int LOWEST_SEMITONE = -11;

// The pitch each instrument's sample is made at: the note letter "q" plays it
// as it is. The lead sits an octave above the accompaniment so that the
// melody's notes play their sample near its own speed.
const double BASS_SAMPLE_ROOT = BASS_ROOT;        // C3
const double LEAD_SAMPLE_ROOT = LEAD_ROOT * 2;    // C5
const double ACCOMPANY_SAMPLE_ROOT = LEAD_ROOT;   // C4

// Writes a melodic pattern given as note names, one token a step ("." for a
// step without a new note), as note letters relative to `root` ("C3": q is
// C3). A note outside the letters' range is a mistake in this file: it is
// reported and left out.
std::string Notes(const std::string& root, const std::string& tokens) {
    auto semitone = [](const std::string& name) {
        const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
        int n = base[name[0] - 'A'];
        size_t i = 1;
        if (name[i] == '#') n++, i++;
        if (name[i] == 'b') n--, i++;
        int octave = name[i] - '0';
        return n + 12 * octave;
    };
    int rootSemitone = semitone(root);
    std::string letters;
    std::istringstream in(tokens);
    std::string token;
    while (in >> token) {
        if (token == ".") {
            letters += ' ';
            continue;
        }
        int offset = semitone(token) - rootSemitone - LOWEST_SEMITONE;
        if (offset < 0 || offset > 30) {
            std::fprintf(stderr, "note %s is out of the letter range\n", token.c_str());
            letters += ' ';
            continue;
        }
        letters += LETTERS_BY_SEMITONE[offset];
    }
    return letters;
}

// One bar (16 steps) per line; the progression is C Am F G C Am F G.
std::string Bars(const char* root, const std::array<const char*, 8>& bars) {
    std::string all;
    for (const char* bar : bars) all += std::string(bar) + " ";
    return Notes(root, all);
}
std::string Lead(const std::array<const char*, 8>& bars) { return Bars("C5", bars); }
std::string Bass(const std::array<const char*, 8>& bars) { return Bars("C3", bars); }

// Chord tones of the progression for the accompaniment figures.
struct ChordTones {
    const char* n[4];
};
const ChordTones PROGRESSION[8] = {{{"C4", "E4", "G4", "C5"}}, {{"A3", "C4", "E4", "A4"}},
                                   {{"C4", "F4", "A4", "C5"}}, {{"B3", "D4", "G4", "B4"}},
                                   {{"C4", "E4", "G4", "C5"}}, {{"A3", "C4", "E4", "A4"}},
                                   {{"C4", "F4", "A4", "C5"}}, {{"B3", "D4", "G4", "B4"}}};

// A figure of chord-tone indices ('0'..'3') or '.', 16 steps, over each bar.
std::string Figure(const char* shape) {
    std::string all;
    for (const ChordTones& chord : PROGRESSION) {
        for (int s = 0; s < 16; s++) {
            char c = shape[s];
            all += (c == '.') ? std::string(". ") : std::string(chord.n[c - '0']) + " ";
        }
    }
    return Notes("C4", all);
}

// ---------------------------------------------------------------------------
// The song
// ---------------------------------------------------------------------------

struct Song {
    std::vector<std::string> drums, chords, bass, melody, accompany;
};

std::string Repeat(const std::string& bar, int times) {
    std::string out;
    for (int i = 0; i < times; i++) out += bar;
    return out;
}

Song MeadowDash() {
    Song song;
    // Drums: 1 kick, 2 snare, 3 closed hat, 4 open hat, 5 clap, 6 low tom,
    // 7 high tom, 8 crash (kit B has its chip-sound cousins). Four bars each;
    // both drum tracks pick from these, so each pattern must sit with any other.
    song.drums = {
        Repeat("1   1   1   1   ", 4),                                    // 0 steady kick
        Repeat("1   2   1 1 2   ", 3) + "1   2   1 1 2 22",               // 1 beat
        Repeat("1   2  11   2   ", 3) + "1   2  11 2 2222",               // 2 drive
        Repeat("1   2   1   2   ", 3) + "7 7 7 6 6 6 2222",               // 3 fill
        Repeat("3 3 3 3 3 3 3 4 ", 4),                                    // 4 eighth hats
        Repeat("3343334333433343", 4),                                    // 5 busy hats
        "8 3 3 3 3 3 3 4 " + Repeat("3 3 3 3 3 3 3 4 ", 3),              // 6 crash, then hats
        Repeat("5   5   5  55   ", 3) + "5   5   5 5 5555",               // 7 clicks
    };
    // Chord lines: each letter moves 16 steps; eight letters make one
    // progression of two sections.
    song.chords = {"qqqqqqqq", "rrrrrrrr", "rrrrqqqq", "wwwwwwww", "qqqqrrrr"};

    song.bass = {
        // 0 octave pump with a walk up at the end
        Bass({"C3 . C4 . C3 . C4 . C3 . C4 . C3 . C4 .", "A2 . A3 . A2 . A3 . A2 . A3 . A2 . A3 .",
              "F2 . F3 . F2 . F3 . F2 . F3 . F2 . F3 .", "G2 . G3 . G2 . G3 . G2 . G3 . G2 . G3 .",
              "C3 . C4 . C3 . C4 . C3 . C4 . C3 . C4 .", "A2 . A3 . A2 . A3 . A2 . A3 . A2 . A3 .",
              "F2 . F3 . F2 . F3 . F2 . F3 . F2 . F3 .", "G2 . G3 . G2 . G3 . G2 . A2 . B2 . B2 ."}),
        // 1 dotted drive with fifths
        Bass({"C3 . . C3 . . C3 . . G2 . . C3 . G2 .", "A2 . . A2 . . A2 . . E3 . . A2 . E3 .",
              "F2 . . F2 . . F2 . . C3 . . F2 . C3 .", "G2 . . G2 . . G2 . . D3 . . G2 . D3 .",
              "C3 . . C3 . . C3 . . G2 . . C3 . G2 .", "A2 . . A2 . . A2 . . E3 . . A2 . E3 .",
              "F2 . . F2 . . F2 . . C3 . . F2 . C3 .", "G2 . . G2 . . G2 . . B2 . . D3 . B2 ."}),
        // 2 long notes for quiet parts
        Bass({"C3 . . . . . . . . . . . G2 . . .", "A2 . . . . . . . . . . . E3 . . .",
              "F2 . . . . . . . . . . . C3 . . .", "G2 . . . . . . . . . . . D3 . . .",
              "C3 . . . . . . . . . . . G2 . . .", "A2 . . . . . . . . . . . E3 . . .",
              "F2 . . . . . . . . . . . C3 . . .", "G2 . . . . . . . G2 . . . B2 . . ."}),
    };

    song.melody = {
        // 0 the theme
        Lead({"E5 . . E5 . . G5 . . . E5 . D5 . C5 .", "A4 . . C5 . . E5 . . . D5 . C5 . A4 .",
              "F5 . . E5 . . D5 . . . C5 . A4 . C5 .", "D5 . . . . . . . B4 . G4 . A4 . B4 .",
              "E5 . . E5 . . G5 . . . E5 . D5 . C5 .", "A4 . . C5 . . E5 . . . G5 . E5 . C5 .",
              "F5 . . E5 . . F5 . . . A4 . C5 . F5 .", "G5 . . . F5 . D5 . B4 . . . D5 . . ."}),
        // 1 the second theme: repeated notes answered by a run
        Lead({"G5 . G5 . G5 . E5 . . . C5 . E5 . G5 .", "E5 . E5 . E5 . C5 . . . A4 . C5 . E5 .",
              "F5 . F5 . F5 . C5 . . . A4 . C5 . F5 .", "G5 . F5 . D5 . B4 . . . G4 . B4 . D5 .",
              "G5 . G5 . G5 . E5 . . . C5 . E5 . G5 .", "E5 . E5 . E5 . C5 . . . E5 . G5 . E5 .",
              "F5 . E5 . D5 . C5 . . . D5 . E5 . F5 .", "D5 . . . . . . . G5 . . . . . . ."}),
        // 2 the song line: long notes
        Lead({"E5 . . . . . . . D5 . . . C5 . . .", "C5 . . . . . . . B4 . . . A4 . . .",
              "A4 . . . . . . . C5 . . . F5 . . .", "D5 . . . . . . . . . . . . . . .",
              "G5 . . . . . . . E5 . . . C5 . . .", "E5 . . . . . . . C5 . . . A4 . . .",
              "F5 . . . E5 . . . D5 . . . C5 . . .", "B4 . . . . . . . D5 . . . G4 . . ."}),
        // 3 the theme with runs
        Lead({"E5 . . E5 . . G5 . . . E5 . D5 . C5 D5", "E5 . . C5 . . A4 . . . C5 . E5 . A4 .",
              "F5 . . E5 . . D5 . . . C5 . A4 . C5 .", "D5 . . . . . G4 . B4 . D5 . G5 . F5 .",
              "E5 . . E5 . . G5 . . . E5 . D5 . C5 D5", "E5 . . G5 . . E5 . . . C5 . A4 . C5 .",
              "F5 . . A4 . . C5 . . . F5 . E5 . F5 .", "G5 . . . . . . . . . . . B4 . D5 ."}),
    };

    song.accompany = {
        Figure("0123210123210123"),  // 0 rippling arpeggio
        Figure("..1...2...1...2."),  // 1 off-beat stabs
        Figure("3.......2......."),  // 2 slow counter-line
    };
    return song;
}

bool WriteSongFile(const Song& song, const std::string& path) {
    std::string text;
    auto line = [&text](const std::string& s) { text += s + "\r\n"; };
    line("; Meadow Dash - the pattern song of Ultra Merry Nimble Shrew.");
    line("; One character per step. Drums: digits 1-8 are the kit's sounds, anything else rests.");
    line("; Notes: tracker keyboard letters, q = C; the lower row (s x d c v g b h n j m) is the");
    line("; octave below, i o p [ ] the octave above, digits on the upper row are sharps.");
    line("; Melodic patterns span the eight bars C Am F G C Am F G; chord letters transpose them.");
    line("; The game's tune is this song rendered by shrew-song with the seed and step time");
    line("; in tools/CMakeLists.txt.");
    line("");
    auto group = [&](const char* header, const std::vector<std::string>& patterns) {
        line(header);
        line("Stretch = False");
        for (const std::string& p : patterns) line("\"" + p + "\"");
        line("");
    };
    group("[Drums]", song.drums);
    group("[Chords]", song.chords);
    group("[Bass]", song.bass);
    group("[Melody]", song.melody);
    group("[Accompany]", song.accompany);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// ---------------------------------------------------------------------------
// Sequencer samples
// ---------------------------------------------------------------------------

// How long each melodic sample holds its note at its own pitch. The
// sequencer cuts a note when the track's next one starts, and plays higher
// notes faster (so shorter), so the samples last for the longest note of the
// patterns at the top of their range.
const double BASS_HOLD = 1.4;
const double LEAD_HOLD = 1.5;
const double ACCOMPANY_HOLD = 0.9;

bool WriteSample(Mono sound, double gain, const std::string& path) {
    RemoveDc(sound);
    Trim(sound, -70);
    Scale(sound, gain);
    // Samples keep their balance against each other; only a sample that would
    // come too close to full scale is brought down.
    double limit = std::pow(10.0, -1.5 / 20);
    double peak = PeakOf(sound);
    if (peak > limit) Scale(sound, limit / peak);
    return WriteWav(path, sound);
}

// The gain that brings the first half second of a note (what a short step
// of the sequencer lets through) to `rmsDb`, so that the variants of an
// instrument, chosen at random for each progression, sound equally loud.
double NoteGain(const Mono& sound, double rmsDb) {
    const size_t n = std::min(sound.size(), static_cast<size_t>(SAMPLE_RATE / 2));
    double sum = 0;
    for (size_t i = 0; i < n; i++) sum += static_cast<double>(sound[i]) * sound[i];
    const double rms = n > 0 ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
    return rms > 0 ? std::pow(10.0, rmsDb / 20) / rms : 1.0;
}

// Loudness of each melodic instrument's notes (the sequencer plays the
// accompaniment at half the volume of the others on top of this).
const double BASS_NOTE_DB = -14;
const double LEAD_NOTE_DB = -12;
const double ACCOMPANY_NOTE_DB = -12;
// Kit B backs kit A up.
const double KIT_B_GAIN = 0.7;

bool WriteMelodicSample(const Mono& sound, double rmsDb, const std::string& path) {
    return WriteSample(sound, NoteGain(sound, rmsDb), path);
}

bool WriteSamples(const std::string& dir) {
    bool ok = true;
    for (int n = 1; n <= 8; n++) {
        ok = WriteSample(RenderDrum(1, n), 1.0, dir + "d1-" + std::to_string(n) + ".wav") && ok;
        ok = WriteSample(RenderDrum(2, n), KIT_B_GAIN, dir + "d2-" + std::to_string(n) + ".wav") && ok;
    }
    for (int v = 1; v <= INSTRUMENT_VARIANTS; v++) {
        const std::string file = std::to_string(v) + ".wav";
        ok = WriteMelodicSample(RenderBass(v, BASS_SAMPLE_ROOT, BASS_HOLD), BASS_NOTE_DB, dir + "bass" + file) && ok;
        ok = WriteMelodicSample(RenderLead(v, LEAD_SAMPLE_ROOT, LEAD_HOLD), LEAD_NOTE_DB, dir + "lead" + file) && ok;
        ok = WriteMelodicSample(RenderAccompany(v, ACCOMPANY_SAMPLE_ROOT, ACCOMPANY_HOLD), ACCOMPANY_NOTE_DB,
                                dir + "accompany" + file) && ok;
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Mastering
// ---------------------------------------------------------------------------

// Sets the loudness of a mix: scales it to an average level of `rmsDb`, then
// brings the few peaks above `ceilingDb` down smoothly (2 ms look-ahead, fast
// attack, slow release) so that nothing is squashed audibly.
void Master(Stereo& mix, double rmsDb, double ceilingDb) {
    size_t n = mix.left.size();
    double sum = 0;
    for (size_t i = 0; i < n; i++) sum += mix.left[i] * mix.left[i] + mix.right[i] * mix.right[i];
    double rms = std::sqrt(sum / std::max<size_t>(1, 2 * n));
    double scale = rms > 0 ? std::pow(10.0, rmsDb / 20) / rms : 1;
    double ceiling = std::pow(10.0, ceilingDb / 20);
    const size_t look = SAMPLE_RATE / 500;
    std::vector<float> level(n, 0.0f);
    for (size_t i = 0; i < n; i++)
        level[i] = static_cast<float>(scale * std::max(std::abs(mix.left[i]), std::abs(mix.right[i])));
    double gain = 1;
    double release = std::exp(-1.0 / (0.08 * SAMPLE_RATE));
    for (size_t i = 0; i < n; i++) {
        double ahead = 0;
        for (size_t j = i; j < std::min(n, i + look); j++) ahead = std::max(ahead, static_cast<double>(level[j]));
        double want = ahead > ceiling ? ceiling / ahead : 1.0;
        gain = want < gain ? want : want + (gain - want) * release;
        mix.left[i] = static_cast<float>(mix.left[i] * scale * gain);
        mix.right[i] = static_cast<float>(mix.right[i] * scale * gain);
    }
}


// Constant-power pan, unity in the centre.
void AddPanned(Stereo& out, const Mono& sound, size_t at, double gain, double pan) {
    double angle = (pan + 1) * M_PI / 4;
    double l = gain * std::cos(angle) * std::sqrt(2.0);
    double r = gain * std::sin(angle) * std::sqrt(2.0);
    if (out.left.size() < at + sound.size()) out.Resize(at + sound.size());
    for (size_t i = 0; i < sound.size(); i++) {
        out.left[at + i] += static_cast<float>(sound[i] * l);
        out.right[at + i] += static_cast<float>(sound[i] * r);
    }
}


// ---------------------------------------------------------------------------
// Start-up jingle: a quick rising arpeggio into a ringing chord.
// ---------------------------------------------------------------------------

// The jingle's intervals, as the note letters "e" and "t" give them.
const double MAJOR_THIRD = 1.26;
const double FIFTH = 1.498;

Stereo RenderJingle() {
    Stereo mix;
    mix.Resize(static_cast<size_t>(1.6 * SAMPLE_RATE));
    const double c5 = LEAD_ROOT * 2;
    const double arpeggio[4] = {c5, c5 * MAJOR_THIRD, c5 * FIFTH, c5 * 2};
    for (int i = 0; i < 4; i++) {
        double hold = i == 3 ? 0.7 : 0.06;
        Mono note = RenderLead(i == 3 ? 2 : 1, arpeggio[i], hold);
        AddPanned(mix, note, static_cast<size_t>(i * 0.07 * SAMPLE_RATE), 0.55, (i - 1.5) * 0.2);
    }
    const double chord[4] = {c5, c5 * MAJOR_THIRD, c5 * FIFTH, c5 * 2};
    for (int i = 0; i < 4; i++) {
        Mono bell = RenderAccompany(2, chord[i] * 2, 0.6);
        AddPanned(mix, bell, static_cast<size_t>((0.21 + i * 0.018) * SAMPLE_RATE), 0.35, -0.6 + i * 0.4);
    }
    Mono bass = RenderBass(1, BASS_ROOT, 0.8);
    AddPanned(mix, bass, static_cast<size_t>(0.21 * SAMPLE_RATE), 0.6, 0);
    Mono crash = RenderDrum(1, 8);
    AddPanned(mix, crash, static_cast<size_t>(0.21 * SAMPLE_RATE), 0.35, 0.1);
    Mono kick = RenderDrum(1, 1);
    AddPanned(mix, kick, static_cast<size_t>(0.21 * SAMPLE_RATE), 0.6, 0);
    mix.Resize(static_cast<size_t>(1.6 * SAMPLE_RATE));
    size_t fade = static_cast<size_t>(0.5 * SAMPLE_RATE);
    for (size_t i = 0; i < fade; i++) {
        size_t j = mix.left.size() - 1 - i;
        double g = static_cast<double>(i) / fade;
        mix.left[j] = static_cast<float>(mix.left[j] * g);
        mix.right[j] = static_cast<float>(mix.right[j] * g);
    }
    Master(mix, -17, -3);
    return mix;
}

// ---------------------------------------------------------------------------
// The game tune: the sequencer's render, mastered
// ---------------------------------------------------------------------------

uint32_t LittleEndian(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; i--)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

// Reads a 16-bit stereo PCM WAV at SAMPLE_RATE, as shrew-song renders it,
// counting the samples at full scale (where the mixer clipped).
bool ReadRender(const std::string& path, Stereo& sound, size_t& clipped) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return false;
    bool formatOk = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const size_t size = LittleEndian(bytes, at + 4, 4);
        const size_t body = at + 8;
        if (body + size > bytes.size()) return false;
        if (id == "fmt " && size >= 16) {
            formatOk = LittleEndian(bytes, body, 2) == 1 && LittleEndian(bytes, body + 2, 2) == 2 &&
                       LittleEndian(bytes, body + 4, 4) == SAMPLE_RATE && LittleEndian(bytes, body + 14, 2) == 16;
        } else if (id == "data" && formatOk) {
            const size_t frames = size / 4;
            sound.Resize(frames);
            clipped = 0;
            for (size_t f = 0; f < frames; f++) {
                for (int side = 0; side < 2; side++) {
                    const auto s =
                        static_cast<int16_t>(LittleEndian(bytes, body + f * 4 + static_cast<size_t>(side) * 2, 2));
                    if (s == INT16_MAX || s == INT16_MIN) clipped++;
                    (side == 0 ? sound.left : sound.right)[f] = static_cast<float>(s / 32768.0);
                }
            }
            return true;
        }
        at = body + size + (size & 1);
    }
    return false;
}

}  // namespace

bool MakeMusic(const std::string& dataDir) {
    Song song = MeadowDash();
    bool ok = WriteSongFile(song, dataDir + "/266/music/meadow.ini");
    ok = WriteSamples(dataDir + "/266/music/") && ok;
    ok = WriteOggUnder(dataDir + "/Common/open.ogg", RenderJingle(), 0.5f, "Ultra Merry Nimble Shrew start-up") && ok;
    return ok;
}

bool MakeTune(const std::string& renderPath, const std::string& oggPath) {
    Stereo mix;
    size_t clipped = 0;
    if (!ReadRender(renderPath, mix, clipped)) {
        std::fprintf(stderr, "cannot read the tune's render %s\n", renderPath.c_str());
        return false;
    }
    if (clipped > 0) {
        std::fprintf(stderr, "the tune's render clipped: %zu samples at full scale\n", clipped);
        return false;
    }
    // The player's first step sounds a quarter of a second in, and the render
    // ends once the last notes have rung out: the tune is what lies between.
    size_t start = 0;
    size_t end = mix.left.size();
    while (start < end && mix.left[start] == 0.0f && mix.right[start] == 0.0f) start++;
    while (end > start && mix.left[end - 1] == 0.0f && mix.right[end - 1] == 0.0f) end--;
    for (std::vector<float>* side : {&mix.left, &mix.right})
        *side = std::vector<float>(side->begin() + static_cast<long>(start), side->begin() + static_cast<long>(end));
    Master(mix, -16, -3);
    return WriteOggUnder(oggPath, mix, 0.4f, "Meadow Dash");
}

}  // namespace gen
