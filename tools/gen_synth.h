// Sound synthesis for the asset generator: band-limited oscillators, chip
// noise, filters and envelopes, the music instruments (one routine per
// instrument, used both for the sequencer's samples and for the recorded
// tune), and WAV and OGG writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gen {

constexpr int SAMPLE_RATE = 44100;
constexpr double PEAK_LIMIT_DB = -1.0;  // no file may peak above this

using Mono = std::vector<float>;

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
    void Resize(size_t n) {
        left.resize(n, 0.0f);
        right.resize(n, 0.0f);
    }
};

// ---------------------------------------------------------------------------
// Oscillators (phase in cycles)
// ---------------------------------------------------------------------------

class Osc {
public:
    double Pulse(double freq, double duty);  // band-limited, -1..1, no DC
    double Saw(double freq);                 // band-limited, -1..1
    double Triangle(double freq);
    double SteppedTriangle(double freq);     // 16 levels, like old sound chips
    double Sine(double freq);
    double phase = 0;
};

// Noise from a 15-bit feedback shift register clocked at `clock` Hz, as old
// sound chips make it; `metallic` uses the short 93-step loop.
class ChipNoise {
public:
    explicit ChipNoise(bool metallic) : shortMode(metallic) {}
    double Next(double clock);

private:
    uint16_t reg = 1;
    bool shortMode = false;
    double phase = 0;
    double value = 1;
};

// White noise from a fixed seed.
class WhiteNoise {
public:
    explicit WhiteNoise(uint32_t seed) : state(seed | 1u) {}
    double Next();

private:
    uint32_t state;
};

// ---------------------------------------------------------------------------
// Filters
// ---------------------------------------------------------------------------

struct OnePole {
    double z = 0;
    double Lowpass(double x, double cutoff);
    double Highpass(double x, double cutoff);
};

// State-variable filter; read low, band or high after Process.
struct Svf {
    double low = 0, band = 0, high = 0;
    void Process(double x, double cutoff, double resonance);

private:
    double ic1 = 0, ic2 = 0;
};

// ---------------------------------------------------------------------------
// Envelopes (t in seconds)
// ---------------------------------------------------------------------------

// Attack, exponential decay to sustain while held for `hold` seconds, then an
// exponential release; 0 outside.
double Adsr(double t, double attack, double decay, double sustain, double hold, double release);
double Decay(double t, double attack, double tau);  // quick linear attack, exponential fall

// ---------------------------------------------------------------------------
// Buffer helpers
// ---------------------------------------------------------------------------

double PeakOf(const Mono& sound);
void Scale(Mono& sound, double factor);
void NormalisePeak(Mono& sound, double peakDb);
// Cuts leading and trailing silence (below thresholdDb) and fades the cut
// ends over a few milliseconds so that nothing clicks.
void Trim(Mono& sound, double thresholdDb);
void FadeEnds(Mono& sound, double inMs, double outMs);
void MixInto(Mono& target, const Mono& source, size_t at, double gain);
void RemoveDc(Mono& sound);

// ---------------------------------------------------------------------------
// Music instruments. Frequencies in Hz, hold in seconds.
// ---------------------------------------------------------------------------

constexpr double BASS_ROOT = 130.8128;  // C3: the pitch of note letter "q" for the bass
constexpr double LEAD_ROOT = 261.6256;  // C4: "q" for the lead and the accompaniment
constexpr int INSTRUMENT_VARIANTS = 3;

Mono RenderBass(int variant, double freq, double hold);
Mono RenderLead(int variant, double freq, double hold);
Mono RenderAccompany(int variant, double freq, double hold);
Mono RenderDrum(int kit, int sound);  // kit 1 or 2, sound 1..8

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

bool WriteWav(const std::string& path, const Mono& sound);
bool WriteOgg(const std::string& path, const Stereo& sound, float quality, const std::string& title);
// Peak of an Ogg Vorbis file as it decodes, or a negative value on failure.
double DecodedPeak(const std::string& path);
// Writes the sound as Ogg Vorbis, turning it down and writing again if the
// lossy coding lifted a peak above PEAK_LIMIT_DB (with a little margin).
bool WriteOggUnder(const std::string& path, Stereo sound, float quality, const std::string& title);

}  // namespace gen
