// The music instruments: three basses, three leads, three accompaniments and
// two drum kits of eight sounds, in the manner of old sound chips (pulse and
// triangle waves, shift-register noise) with soft envelopes. The sequencer's
// sample files and the recorded tune both come from these routines.
#include "gen_synth.h"

#include <algorithm>
#include <cmath>

namespace gen {

namespace {

size_t Samples(double seconds) { return static_cast<size_t>(std::max(0.0, seconds) * SAMPLE_RATE); }

double Semitones(double s) { return std::pow(2.0, s / 12); }

// Vibrato that fades in after `delay` seconds: a pitch factor.
double Vibrato(double t, double delay, double rate, double depthSemitones) {
    double ramp = std::clamp((t - delay) / 0.18, 0.0, 1.0);
    return Semitones(depthSemitones * ramp * std::sin(2 * M_PI * rate * t));
}

}  // namespace

Mono RenderBass(int variant, double freq, double hold) {
    const double release = 0.05;
    Mono out(Samples(hold + release * 6));
    Osc osc, sub;
    OnePole tone;
    Svf filter;
    for (size_t i = 0; i < out.size(); i++) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double v = 0;
        switch (variant) {
        case 1: {  // stepped triangle with a little pulse for bite
            double env = Adsr(t, 0.004, 0.25, 0.8, hold, release);
            v = 0.85 * osc.SteppedTriangle(freq) + 0.25 * tone.Lowpass(sub.Pulse(freq, 0.5), 900);
            v *= env;
            break;
        }
        case 2: {  // plucked pulse through a closing filter
            double env = Adsr(t, 0.003, 0.18, 0.55, hold, release);
            double cutoff = 350 + 2600 * std::exp(-t / 0.09);
            filter.Process(osc.Pulse(freq, 0.25), cutoff, 1.3);
            v = 1.1 * filter.low * env + 0.35 * sub.Sine(freq) * env;
            break;
        }
        default: {  // round saw with a sine under it
            double env = Adsr(t, 0.012, 0.4, 0.75, hold, release * 1.5);
            filter.Process(osc.Saw(freq), 900, 0.8);
            v = (0.7 * filter.low + 0.5 * sub.Sine(freq)) * env;
            break;
        }
        }
        out[i] = static_cast<float>(v * 0.8);
    }
    FadeEnds(out, 1, 3);
    return out;
}

Mono RenderLead(int variant, double freq, double hold) {
    const double release = variant == 3 ? 0.04 : 0.07;
    Mono out(Samples(hold + release * 6));
    Osc a, b;
    OnePole soften;
    for (size_t i = 0; i < out.size(); i++) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        // A quick scoop up into the note, then a delayed vibrato.
        double pitch = freq * Semitones(-0.4 * std::exp(-t / 0.012)) * Vibrato(t, 0.16, 5.6, 0.22);
        double v = 0;
        switch (variant) {
        case 1: {  // 25% pulse
            double env = Adsr(t, 0.005, 0.22, 0.72, hold, release);
            // The duty cycle drifts slightly, as old chips' sweeps did.
            double duty = 0.25 + 0.04 * std::sin(2 * M_PI * 0.7 * t);
            v = soften.Lowpass(a.Pulse(pitch, duty), 7000) * env;
            break;
        }
        case 2: {  // square with a quiet octave above
            double env = Adsr(t, 0.006, 0.3, 0.7, hold, release);
            v = (0.8 * a.Pulse(pitch, 0.5) + 0.25 * b.Pulse(pitch * 2.003, 0.25));
            v = soften.Lowpass(v, 6000) * env;
            break;
        }
        default: {  // thin 12.5% pulse, short and bright
            double env = Adsr(t, 0.003, 0.12, 0.45, hold, release);
            v = soften.Lowpass(a.Pulse(pitch, 0.125), 8000) * env * 1.1;
            break;
        }
        }
        out[i] = static_cast<float>(v * 0.5);
    }
    FadeEnds(out, 1, 3);
    return out;
}

Mono RenderAccompany(int variant, double freq, double hold) {
    const double release = 0.06;
    double length = variant == 2 ? std::max(hold, 0.35) + 0.3 : hold + release * 6;
    Mono out(Samples(length));
    Osc a, mod;
    OnePole soften;
    for (size_t i = 0; i < out.size(); i++) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double v = 0;
        switch (variant) {
        case 1: {  // short 50% pulse pluck, for arpeggios
            double env = Adsr(t, 0.002, 0.07, 0.25, hold, release);
            v = soften.Lowpass(a.Pulse(freq, 0.5), 5000) * env;
            break;
        }
        case 2: {  // small bell: sine with a decaying modulator
            double env = Decay(t, 0.002, 0.22);
            double index = 2.2 * std::exp(-t / 0.08);
            double m = mod.Sine(freq * 3.5);
            double carrier = a.phase;
            a.Sine(freq);
            v = std::sin(2 * M_PI * carrier + index * m) * env;
            break;
        }
        default: {  // soft 25% pulse with a gentle attack
            double env = Adsr(t, 0.03, 0.3, 0.7, hold, release * 1.5);
            v = soften.Lowpass(a.Pulse(freq, 0.25), 2200) * env;
            break;
        }
        }
        out[i] = static_cast<float>(v * 0.5);
    }
    FadeEnds(out, 1, 3);
    return out;
}

namespace {

// Kit 1: punchy synthesised drums.
Mono KitOne(int sound) {
    const double lengths[9] = {0, 0.4, 0.3, 0.08, 0.45, 0.35, 0.45, 0.4, 1.6};
    Mono out(Samples(lengths[sound]));
    Osc osc;
    WhiteNoise noise(1000u + static_cast<uint32_t>(sound));
    Svf band;
    OnePole hp, lp;
    // Six square waves at unrelated pitches give a metallic cymbal.
    Osc metal[6];
    const double metalFreq[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    for (size_t i = 0; i < out.size(); i++) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double v = 0;
        switch (sound) {
        case 1: {  // kick
            double f = 48 + 120 * std::exp(-t / 0.035);
            v = osc.Sine(f) * Decay(t, 0.001, 0.16);
            v += 0.35 * hp.Highpass(noise.Next(), 3000) * Decay(t, 0.0005, 0.004);
            v = std::tanh(1.6 * v);
            break;
        }
        case 2: {  // snare
            band.Process(noise.Next(), 2200, 0.7);
            v = 0.9 * (band.band + 0.4 * band.high) * Decay(t, 0.001, 0.09);
            v += 0.55 * osc.Sine(190 * (1 + 0.3 * std::exp(-t / 0.01))) * Decay(t, 0.001, 0.05);
            break;
        }
        case 3:  // closed hat
            v = 0.8 * hp.Highpass(noise.Next(), 7500) * Decay(t, 0.0008, 0.022);
            break;
        case 4:  // open hat
            v = 0.7 * hp.Highpass(noise.Next(), 6500) * Decay(t, 0.001, 0.14);
            break;
        case 5: {  // clap: three quick bursts and a tail
            band.Process(noise.Next(), 1300, 1.1);
            double env = 0;
            for (int k = 0; k < 3; k++) env = std::max(env, Decay(t - k * 0.011, 0.0005, 0.006));
            env = std::max(env, 0.8 * Decay(t - 0.024, 0.001, 0.09));
            v = 1.6 * band.band * env;
            break;
        }
        case 6:  // low tom
        case 7: {  // high tom
            double base = sound == 6 ? 92 : 150;
            double f = base * (1 + 0.6 * std::exp(-t / 0.05));
            v = osc.Sine(f) * Decay(t, 0.001, 0.2);
            v += 0.12 * lp.Lowpass(noise.Next(), 2000) * Decay(t, 0.001, 0.03);
            break;
        }
        default: {  // crash
            double m = 0;
            for (int k = 0; k < 6; k++) m += metal[k].Pulse(metalFreq[k] * 3.2, 0.5);
            double n = noise.Next();
            band.Process(0.6 * m / 6 + 0.7 * n, 7000, 0.6);
            v = 0.9 * hp.Highpass(band.band + band.high, 3500) * Decay(t, 0.002, 0.45);
            break;
        }
        }
        out[i] = static_cast<float>(v);
    }
    return out;
}

// Kit 2: drums of an old sound chip (stepped triangle, shift-register noise).
Mono KitTwo(int sound) {
    const double lengths[9] = {0, 0.3, 0.25, 0.06, 0.3, 0.06, 0.35, 0.3, 1.2};
    Mono out(Samples(lengths[sound]));
    Osc osc, osc2;
    ChipNoise noise(sound == 3);
    Svf band;
    OnePole smooth;
    for (size_t i = 0; i < out.size(); i++) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double v = 0;
        switch (sound) {
        case 1: {  // kick
            double f = 45 + 170 * std::exp(-t / 0.025);
            v = osc.SteppedTriangle(f) * Decay(t, 0.001, 0.12);
            break;
        }
        case 2:  // snare
            v = 0.7 * noise.Next(11000) * Decay(t, 0.001, 0.08);
            v += 0.4 * osc.Pulse(220 * (1 + std::exp(-t / 0.015)), 0.5) * Decay(t, 0.001, 0.025);
            v = smooth.Lowpass(v, 9000);
            break;
        case 3:  // metallic tick
            v = 0.55 * noise.Next(28000) * Decay(t, 0.0005, 0.016);
            break;
        case 4:  // shaker
            v = 0.5 * noise.Next(36000) * Adsr(t, 0.012, 0.05, 0.0, 0.02, 0.06);
            break;
        case 5:  // rim click
            v = 0.6 * osc.Pulse(820, 0.5) * Decay(t, 0.0005, 0.008);
            v += 0.3 * noise.Next(20000) * Decay(t, 0.0005, 0.004);
            break;
        case 6: {  // tom
            double f = 110 * (1 + 0.7 * std::exp(-t / 0.06));
            v = osc.SteppedTriangle(f) * Decay(t, 0.001, 0.15);
            break;
        }
        case 7:  // cowbell
            band.Process(0.5 * osc.Pulse(540, 0.5) + 0.5 * osc2.Pulse(800, 0.5), 900, 1.5);
            v = 1.2 * band.band * Decay(t, 0.001, 0.08);
            break;
        default:  // noise crash
            v = 0.6 * smooth.Lowpass(noise.Next(30000), 12000) * Decay(t, 0.002, 0.35);
            break;
        }
        out[i] = static_cast<float>(v);
    }
    return out;
}

}  // namespace

Mono RenderDrum(int kit, int sound) {
    sound = std::clamp(sound, 1, 8);
    Mono out = kit == 2 ? KitTwo(sound) : KitOne(sound);
    FadeEnds(out, 0.3, 5);
    return out;
}

}  // namespace gen
