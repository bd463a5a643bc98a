// The numbered sound effects of the game folder (16-bit mono WAV): the bonus
// chime, the death squeak and thud, the prize sparkle, the menu click-chirp
// and the soft blip. Each is trimmed of silence, faded at both ends and
// peaks below -1 dBFS.
#include "gen_synth.h"

#include <algorithm>
#include <cmath>

namespace gen {

namespace {

const double EFFECT_PEAK_DB = -1.5;

size_t At(double seconds) { return static_cast<size_t>(seconds * SAMPLE_RATE); }

// A bright bell-like tone: a sine with a decaying inharmonic modulator and a
// touch of pulse for a chip edge.
Mono Chime(double freq, double length, double tau, double edge) {
    Mono out(At(length));
    Osc carrier, mod, pulse;
    for (size_t i = 0; i < out.size(); i++) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double env = Decay(t, 0.002, tau);
        double index = 1.6 * std::exp(-t / 0.05);
        double m = mod.Sine(freq * 2.76);
        double c = carrier.phase;
        carrier.Sine(freq);
        double v = std::sin(2 * M_PI * c + index * m) + edge * pulse.Pulse(freq, 0.25) * std::exp(-t / 0.04);
        out[i] = static_cast<float>(v * env);
    }
    FadeEnds(out, 0.5, 25);
    return out;
}

// 001: three quick rising notes ending on a ringing chime, with an echo.
Mono BonusChime() {
    Mono out;
    const double notes[4] = {783.99, 1046.50, 1318.51, 2093.0};
    const double starts[4] = {0.0, 0.045, 0.09, 0.135};
    for (int i = 0; i < 4; i++) {
        double length = i == 3 ? 0.55 : 0.12;
        MixInto(out, Chime(notes[i], length, i == 3 ? 0.16 : 0.05, 0.35), At(starts[i]), i == 3 ? 0.8 : 0.6);
    }
    Mono echo = out;
    MixInto(out, echo, At(0.11), 0.22);
    return out;
}

// 002: a squeak that falls, then a soft thud.
Mono DeathSqueakThud() {
    Mono out(At(0.85));
    Osc squeak, squeak2, thud;
    WhiteNoise noise(2);
    OnePole thudNoise;
    for (size_t i = 0; i < out.size(); i++) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double v = 0;
        if (t < 0.46) {
            // Up briefly, then down an octave and a half, with a fast wobble.
            double f = 1500 * std::exp(-t * 3.2) * (1 + 0.15 * std::exp(-t / 0.02)) *
                       (1 + 0.035 * std::sin(2 * M_PI * 17 * t));
            double env = Adsr(t, 0.006, 0.2, 0.6, 0.3, 0.02);
            v += 0.6 * (0.7 * squeak.Pulse(f, 0.125) + 0.5 * squeak2.Sine(f)) * env;
        }
        double td = t - 0.34;
        if (td > 0) {
            double f = 42 + 90 * std::exp(-td / 0.03);
            v += 1.0 * thud.Sine(f) * Decay(td, 0.002, 0.11);
            v += 0.5 * thudNoise.Lowpass(noise.Next(), 900) * Decay(td, 0.001, 0.05);
        }
        out[i] = static_cast<float>(v);
    }
    return out;
}

// 003: two bell notes a fifth apart with a shower of tiny sparkles.
Mono PrizeSparkle() {
    Mono out;
    MixInto(out, Chime(1318.51, 0.35, 0.12, 0.2), 0, 0.75);
    MixInto(out, Chime(1975.53, 0.55, 0.18, 0.2), At(0.09), 0.75);
    WhiteNoise pick(3);
    for (int k = 0; k < 14; k++) {
        double start = 0.05 + k * 0.03 + 0.01 * pick.Next();
        double freq = 3000 + 2500 * (0.5 + 0.5 * pick.Next());
        double gain = 0.25 * std::exp(-k * 0.15);
        Mono grain(At(0.03));
        Osc osc;
        for (size_t i = 0; i < grain.size(); i++) {
            double t = static_cast<double>(i) / SAMPLE_RATE;
            grain[i] = static_cast<float>(osc.Sine(freq) * Decay(t, 0.001, 0.008));
        }
        FadeEnds(grain, 0, 5);
        MixInto(out, grain, At(start), gain);
    }
    return out;
}

// 098: a click followed by a quick upward chirp. Short and dry, so that it
// still sounds right played faster or slightly slower.
Mono ClickChirp() {
    Mono out(At(0.13));
    Osc chirp;
    WhiteNoise noise(98);
    OnePole hp;
    for (size_t i = 0; i < out.size(); i++) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double v = 0.5 * hp.Highpass(noise.Next(), 2500) * Decay(t, 0.0003, 0.0025);
        double tc = t - 0.004;
        if (tc > 0) {
            double f = 700 * std::pow(2.0, std::min(tc / 0.05, 1.0));
            v += 0.8 * (chirp.Sine(f) * 0.8 + 0.2 * std::sin(4 * M_PI * chirp.phase)) * Decay(tc, 0.002, 0.035);
        }
        out[i] = static_cast<float>(v);
    }
    return out;
}

// 099: a soft rounded blip.
Mono SoftBlip() {
    Mono out(At(0.12));
    Osc a, b;
    for (size_t i = 0; i < out.size(); i++) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double f = 1046.5 * (1 - 0.06 * std::min(t / 0.05, 1.0));
        double v = (0.85 * a.Sine(f) + 0.15 * b.Sine(f * 2)) * Decay(t, 0.005, 0.03);
        out[i] = static_cast<float>(v);
    }
    return out;
}

bool Finish(Mono sound, const std::string& path) {
    RemoveDc(sound);
    Trim(sound, -60);
    NormalisePeak(sound, EFFECT_PEAK_DB);
    return WriteWav(path, sound);
}

}  // namespace

bool MakeSoundEffects(const std::string& dataDir) {
    const std::string dir = dataDir + "/266/";
    bool ok = Finish(BonusChime(), dir + "001.wav");
    ok = Finish(DeathSqueakThud(), dir + "002.wav") && ok;
    ok = Finish(PrizeSparkle(), dir + "003.wav") && ok;
    ok = Finish(ClickChirp(), dir + "098.wav") && ok;
    ok = Finish(SoftBlip(), dir + "099.wav") && ok;
    return ok;
}

}  // namespace gen
