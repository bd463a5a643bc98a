// The music: the sequencer's instrument samples, our pattern song
// "music/meadow.ini", the game tune "mewzik.ogg" rendered from that same song
// through the sequencer's note-letter table, and the start-up jingle
// "Common/open.ogg".
//
// Every melodic pattern is written over the same eight-bar progression
// (C, Am, F, G, C, Am, F, G) in C, one letter per step, so any pattern of a
// group fits any other; the chord lines move the whole song to other keys.
// The tune is an arrangement of these patterns, one progression (two
// sections of 64 steps) at a time, with the sequencer's rules: drum patterns
// restart every section, melodic patterns run on through a progression, a
// chord letter transposes its 16 steps, and a melodic track plays one note at
// a time.
#include "gen_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace gen {

namespace {

// ---------------------------------------------------------------------------
// Note letters: the sequencer's table of rates (tracker keyboard layout).
// ---------------------------------------------------------------------------

const char* const LETTERS_BY_SEMITONE = "sxdcvgbhnjmq2w3er5t6y7ui9o0p[=]";  // -11 .. +19
const int LOWEST_SEMITONE = -11;

struct LetterRate {
    char letter;
    double rate;
};
const LetterRate NOTE_RATES[] = {
    {'z', 0.0},    {'s', 0.5295}, {'x', 0.561}, {'d', 0.5945}, {'c', 0.63},  {'v', 0.6675}, {'g', 0.707},
    {'b', 0.749},  {'h', 0.7935}, {'n', 0.841}, {'j', 0.891},  {'m', 0.944}, {'q', 1.0},    {'2', 1.059},
    {'w', 1.122},  {'3', 1.189},  {'e', 1.26},  {'r', 1.335},  {'5', 1.414}, {'t', 1.498},  {'6', 1.587},
    {'y', 1.682},  {'7', 1.782},  {'u', 1.888}, {'i', 2.0},    {'9', 2.118}, {'o', 2.244},  {'0', 2.378},
    {'p', 2.52},   {'[', 2.67},   {'=', 2.828}, {']', 2.996}};

// The rate of a note letter, matched case-insensitively; 0 (a rest) for
// anything not in the table.
double NoteRate(char letter) {
    char lower = static_cast<char>(letter >= 'A' && letter <= 'Z' ? letter - 'A' + 'a' : letter);
    for (const LetterRate& entry : NOTE_RATES)
        if (entry.letter == lower) return entry.rate;
    return 0.0;
}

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
std::string Lead(const std::array<const char*, 8>& bars) {
    std::string all;
    for (const char* bar : bars) all += std::string(bar) + " ";
    return Notes("C4", all);
}
std::string Bass(const std::array<const char*, 8>& bars) {
    std::string all;
    for (const char* bar : bars) all += std::string(bar) + " ";
    return Notes("C3", all);
}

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
    // 7 high tom, 8 crash. Four bars each.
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
    line("");
    auto group = [&](const char* header, const std::vector<std::string>& patterns, bool stretchLine) {
        line(header);
        if (stretchLine) line("Stretch = False");
        for (const std::string& p : patterns) line("\"" + p + "\"");
        line("");
    };
    group("[Drums]", song.drums, true);
    group("[Chords]", song.chords, false);
    group("[Bass]", song.bass, true);
    group("[Melody]", song.melody, true);
    group("[Accompany]", song.accompany, true);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// ---------------------------------------------------------------------------
// Sequencer samples
// ---------------------------------------------------------------------------

bool WriteSample(Mono sound, const std::string& path) {
    RemoveDc(sound);
    Trim(sound, -70);
    // Samples keep their balance against each other; only a sample that would
    // come too close to full scale is brought down.
    double limit = std::pow(10.0, -1.5 / 20);
    double peak = PeakOf(sound);
    if (peak > limit) Scale(sound, limit / peak);
    return WriteWav(path, sound);
}

bool WriteSamples(const std::string& dir) {
    bool ok = true;
    for (int n = 1; n <= 8; n++) {
        ok = WriteSample(RenderDrum(1, n), dir + "d1-" + std::to_string(n) + ".wav") && ok;
        ok = WriteSample(RenderDrum(2, n), dir + "d2-" + std::to_string(n) + ".wav") && ok;
    }
    for (int v = 1; v <= INSTRUMENT_VARIANTS; v++) {
        ok = WriteSample(RenderBass(v, BASS_ROOT, 0.35), dir + "bass" + std::to_string(v) + ".wav") && ok;
        ok = WriteSample(RenderLead(v, LEAD_ROOT, 0.5), dir + "lead" + std::to_string(v) + ".wav") && ok;
        ok = WriteSample(RenderAccompany(v, LEAD_ROOT, 0.3), dir + "accompany" + std::to_string(v) + ".wav") && ok;
    }
    return ok;
}

// ---------------------------------------------------------------------------
// The recorded tune
// ---------------------------------------------------------------------------

const double STEP_SECONDS = 0.096;  // sixteenth notes at 156 beats a minute
const int NONE = -1;

struct Progression {
    int chords;
    int bass, melody, accompany;   // pattern numbers, NONE for a silent track
    int leadVoice, accompanyVoice;  // instrument variants
    int drumsA[2], drumsB[2];      // per section
};

// The arrangement: intro, theme, second theme (in F and back), a quiet
// song line, the theme again, then the last choruses a tone higher in D.
const Progression ARRANGEMENT[] = {
    {0, 0, NONE, 0, 1, 1, {0, 0}, {NONE, 4}},  // intro: kick, bass, arpeggio
    {0, 0, 0, NONE, 1, 1, {1, 1}, {6, 4}},     // theme
    {0, 1, 3, 0, 1, 1, {1, 3}, {6, 5}},        // theme with runs, arpeggio
    {1, 1, 1, 1, 2, 2, {2, 2}, {6, 5}},        // second theme in F
    {2, 0, 1, 1, 2, 2, {2, 3}, {5, 5}},        // second theme, back to C
    {0, 2, 2, 2, 3, 3, {NONE, 0}, {7, 4}},     // song line, quiet
    {0, 0, 2, 0, 1, 1, {1, 3}, {4, 5}},        // song line over the beat
    {0, 0, 0, 1, 1, 2, {1, 1}, {6, 5}},        // theme
    {0, 1, 3, 0, 1, 1, {2, 3}, {5, 5}},        // theme with runs
    {3, 0, 0, 0, 2, 1, {1, 1}, {6, 5}},        // theme in D
    {3, 1, 1, 1, 2, 2, {2, 2}, {6, 5}},        // second theme in D
    {3, 0, 3, 0, 1, 1, {1, 3}, {6, 5}},        // theme with runs in D
};

struct NoteEvent {
    size_t step;
    double freq;
    int voice;
};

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

size_t StepSample(size_t step) { return static_cast<size_t>(std::llround(step * STEP_SECONDS * SAMPLE_RATE)); }

using Renderer = Mono (*)(int, double, double);

// Plays one melodic track: each note lasts until the next one (at most
// maxHold) and is cut with a short fade when the next note starts.
void PlayTrack(Stereo& out, const std::vector<NoteEvent>& events, Renderer render, double maxHold, double gain,
               double pan, Mono* send) {
    for (size_t k = 0; k < events.size(); k++) {
        size_t start = StepSample(events[k].step);
        double gapSeconds = maxHold + 0.5;
        if (k + 1 < events.size()) gapSeconds = (events[k + 1].step - events[k].step) * STEP_SECONDS;
        double hold = std::min(maxHold, gapSeconds - 0.012);
        Mono note = render(events[k].voice, events[k].freq, std::max(0.02, hold));
        size_t keep = static_cast<size_t>((gapSeconds + 0.004) * SAMPLE_RATE);
        if (note.size() > keep) {
            note.resize(keep);
            FadeEnds(note, 0, 4);
        }
        AddPanned(out, note, start, gain, pan);
        if (send) MixInto(*send, note, start, gain);
    }
}

// A feedback echo of `dry` added to both channels at different delays.
void AddEcho(Stereo& out, const Mono& dry, double delayLeft, double delayRight, double gain, double feedback) {
    for (int side = 0; side < 2; side++) {
        size_t delay = static_cast<size_t>((side == 0 ? delayLeft : delayRight) * SAMPLE_RATE);
        std::vector<float>& channel = side == 0 ? out.left : out.right;
        Mono wet(dry.size() + delay * 4, 0.0f);
        OnePole tone;
        for (size_t i = 0; i < wet.size(); i++) {
            double in = i < dry.size() ? dry[i] : 0.0;
            double back = i >= delay ? wet[i - delay] : 0.0;
            wet[i] = static_cast<float>(tone.Lowpass(in + back * feedback, 3500));
        }
        if (channel.size() < wet.size() + delay) out.Resize(wet.size() + delay);
        for (size_t i = 0; i < wet.size(); i++) channel[i + delay] += static_cast<float>(wet[i] * gain);
    }
}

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

Stereo RenderTune(const Song& song) {
    std::vector<NoteEvent> bass, lead, accompany;
    struct Hit {
        size_t step;
        int kit, sound;
    };
    std::vector<Hit> hits;

    size_t step0 = 0;
    for (const Progression& p : ARRANGEMENT) {
        const std::string& chords = song.chords[p.chords];
        for (int section = 0; section < 2; section++) {
            for (int track = 0; track < 2; track++) {
                int pattern = track == 0 ? p.drumsA[section] : p.drumsB[section];
                if (pattern == NONE) continue;
                const std::string& drums = song.drums[pattern];
                for (size_t k = 0; k < 64; k++) {
                    char c = drums[k % drums.size()];
                    if (c >= '1' && c <= '8') hits.push_back({step0 + section * 64 + k, track + 1, c - '0'});
                }
            }
        }
        auto melodic = [&](std::vector<NoteEvent>& events, int patternIndex, const std::vector<std::string>& group,
                            double root, int voice) {
            if (patternIndex == NONE) return;
            const std::string& pattern = group[patternIndex];
            for (size_t k = 0; k < 128; k++) {
                char c = pattern[k % pattern.size()];
                if (c == ' ') continue;
                double rate = NoteRate(c) * NoteRate(chords[(k / 16) % chords.size()]);
                if (rate > 0) events.push_back({step0 + k, root * rate, voice});
            }
        };
        // Each bass figure has its own instrument: the octave pump the stepped
        // triangle, the dotted drive the plucked pulse, the long notes the round saw.
        melodic(bass, p.bass, song.bass, BASS_ROOT, p.bass == 2 ? 3 : (p.bass == 1 ? 2 : 1));
        melodic(lead, p.melody, song.melody, LEAD_ROOT, p.leadVoice);
        melodic(accompany, p.accompany, song.accompany, LEAD_ROOT, p.accompanyVoice);
        step0 += 128;
    }
    // Final chord in D, with a crash
    const double key = NoteRate('w');
    bass.push_back({step0, BASS_ROOT * key, 1});
    lead.push_back({step0, LEAD_ROOT * 2 * key, 2});
    accompany.push_back({step0, LEAD_ROOT * NoteRate('t') * key, 2});
    hits.push_back({step0, 1, 8});
    hits.push_back({step0, 1, 1});
    size_t endStep = step0 + 20;

    Stereo mix;
    mix.Resize(StepSample(endStep) + SAMPLE_RATE);
    Mono leadSend;
    PlayTrack(mix, bass, RenderBass, 0.9, 0.45, 0.0, nullptr);
    PlayTrack(mix, lead, RenderLead, 1.6, 0.7, 0.0, &leadSend);
    PlayTrack(mix, accompany, RenderAccompany, 1.0, 0.38, 0.35, nullptr);
    AddEcho(mix, leadSend, STEP_SECONDS * 3, STEP_SECONDS * 6, 0.16, 0.3);

    // Drum sounds are cached: the same hit is the same sound every time.
    std::map<std::pair<int, int>, Mono> drumCache;
    for (const Hit& h : hits) {
        auto key2 = std::make_pair(h.kit, h.sound);
        if (!drumCache.count(key2)) drumCache[key2] = RenderDrum(h.kit, h.sound);
        double gain = h.kit == 1 ? 0.62 : 0.4;
        double pan = h.kit == 1 ? (h.sound == 8 ? -0.15 : 0.0) : -0.3;
        if (h.kit == 1 && (h.sound == 6 || h.sound == 7)) pan = h.sound == 6 ? -0.25 : 0.25;
        AddPanned(mix, drumCache[key2], StepSample(h.step), gain, pan);
    }

    // Let the last chord ring out, then end in silence.
    size_t endSample = StepSample(endStep);
    if (mix.left.size() > endSample) mix.Resize(endSample);
    size_t fade = SAMPLE_RATE * 3 / 4;
    for (size_t i = 0; i < fade && i < mix.left.size(); i++) {
        size_t j = mix.left.size() - 1 - i;
        double g = static_cast<double>(i) / fade;
        mix.left[j] = static_cast<float>(mix.left[j] * g);
        mix.right[j] = static_cast<float>(mix.right[j] * g);
    }
    Master(mix, -16, -3);
    return mix;
}

// ---------------------------------------------------------------------------
// Start-up jingle: a quick rising arpeggio into a ringing chord.
// ---------------------------------------------------------------------------

Stereo RenderJingle() {
    Stereo mix;
    mix.Resize(static_cast<size_t>(1.6 * SAMPLE_RATE));
    const double c5 = LEAD_ROOT * 2;
    const double arpeggio[4] = {c5, c5 * NoteRate('e'), c5 * NoteRate('t'), c5 * 2};
    for (int i = 0; i < 4; i++) {
        double hold = i == 3 ? 0.7 : 0.06;
        Mono note = RenderLead(i == 3 ? 2 : 1, arpeggio[i], hold);
        AddPanned(mix, note, static_cast<size_t>(i * 0.07 * SAMPLE_RATE), 0.55, (i - 1.5) * 0.2);
    }
    const double chord[4] = {c5, c5 * NoteRate('e'), c5 * NoteRate('t'), c5 * 2};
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

}  // namespace

bool MakeMusic(const std::string& dataDir) {
    Song song = MeadowDash();
    bool ok = WriteSongFile(song, dataDir + "/266/music/meadow.ini");
    ok = WriteSamples(dataDir + "/266/music/") && ok;
    ok = WriteOggUnder(dataDir + "/Common/open.ogg", RenderJingle(), 0.5f, "Ultra Merry Nimble Shrew start-up") && ok;
    ok = WriteOggUnder(dataDir + "/266/mewzik.ogg", RenderTune(song), 0.4f, "Meadow Dash") && ok;
    return ok;
}

}  // namespace gen
