// Synthesis building blocks (oscillators, noise, filters, envelopes, buffer
// helpers) and the WAV and Ogg Vorbis writers.
#include "gen_synth.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace gen {

// ---------------------------------------------------------------------------
// Oscillators
// ---------------------------------------------------------------------------

namespace {

// Polynomial correction of a step at phase t (step width dt): removes most of
// the aliasing of naive pulse and saw waves.
double PolyBlep(double t, double dt) {
    // Just after the jump (t < dt), t is normalised to 0..1 and 2t - t² - 1 runs from -1 up to 0.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        // Just before the wrap, t maps to -1..0 and t² + 2t + 1 runs from 0 up to 1 at the jump.
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

void Advance(double& phase, double dt) {
    phase += dt;
    // Subtracting floor keeps the phase in [0, 1) even for increments above 1.
    phase -= std::floor(phase);
}

}  // namespace

double Osc::Pulse(double freq, double duty) {
    // Capping dt below 0.5 keeps the two correction windows, t < dt and t > 1 - dt, from
    // overlapping.
    double dt = std::min(0.49, freq / SAMPLE_RATE);
    double t = phase;
    double v = t < duty ? 1.0 : -1.0;
    v += PolyBlep(t, dt);
    // t2 is the phase measured from the falling edge at `duty`, so that edge sits at the wrap
    // where PolyBlep corrects it. It is subtracted because the step goes down.
    double t2 = t + 1 - duty;
    t2 -= std::floor(t2);
    v -= PolyBlep(t2, dt);
    Advance(phase, dt);
    // Removes the wave's mean of 2 * duty - 1. For example, duty 0.25 shifts the output to +1.5 /
    // -0.5.
    return v - (2 * duty - 1);
}

double Osc::Saw(double freq) {
    double dt = std::min(0.49, freq / SAMPLE_RATE);
    // The ramp goes from -1 to 1 and then drops. Subtracting the correction smooths that drop.
    double v = 2 * phase - 1 - PolyBlep(phase, dt);
    Advance(phase, dt);
    return v;
}

double Osc::Triangle(double freq) {
    // The value is 1 at phase 0 and -1 at 0.5. There is no step, so no correction is needed.
    double v = 4 * std::abs(phase - 0.5) - 1;
    Advance(phase, freq / SAMPLE_RATE);
    return v;
}

double Osc::SteppedTriangle(double freq) {
    double v = 4 * std::abs(phase - 0.5) - 1;
    Advance(phase, freq / SAMPLE_RATE);
    // Quantises to 16 levels 2/15 apart. For example, v = 0 gives 7.5, which rounds up to 8, so
    // the output is 8 / 7.5 - 1 ≈ 0.067.
    return std::round((v + 1) * 7.5) / 7.5 - 1;
}

double Osc::Sine(double freq) {
    double v = std::sin(2 * M_PI * phase);
    Advance(phase, freq / SAMPLE_RATE);
    return v;
}

double ChipNoise::Next(double clock) {
    phase += clock / SAMPLE_RATE;
    // Each whole clock period shifts the register once. The output holds its last value between
    // shifts, and a clock above the sample rate shifts several times per sample.
    while (phase >= 1) {
        phase -= 1;
        int tap = shortMode ? 6 : 1;
        // The feedback bit is bit 0 XOR bit `tap`, and it enters at bit 14. A register of 0 stays
        // 0, giving a constant -1.
        uint16_t bit = static_cast<uint16_t>((reg ^ (reg >> tap)) & 1);
        reg = static_cast<uint16_t>((reg >> 1) | (bit << 14));
        value = (reg & 1) ? 1.0 : -1.0;
    }
    return value;
}

double WhiteNoise::Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Xorshift step with shifts 13, 17 and 5. Dividing by 2^32 maps the state into [0, 1), and the
    // rest maps that to [-1, 1).
    return (state / 4294967296.0) * 2 - 1;
}

// ---------------------------------------------------------------------------
// Filters
// ---------------------------------------------------------------------------

double OnePole::Lowpass(double x, double cutoff) {
    // The coefficient grows toward 1 as the cutoff rises, so z follows x more closely.
    double a = 1 - std::exp(-2 * M_PI * cutoff / SAMPLE_RATE);
    z += a * (x - z);
    return z;
}

// This shares `z` with Lowpass, so calling both on one object for the same sample advances the
// filter twice.
double OnePole::Highpass(double x, double cutoff) { return x - Lowpass(x, cutoff); }

void Svf::Process(double x, double cutoff, double resonance) {
    // g is the prewarped gain tan(π fc / fs). The cutoff is capped at 0.45 of the sample rate so
    // the tangent stays finite.
    double g = std::tan(M_PI * std::min(cutoff, SAMPLE_RATE * 0.45) / SAMPLE_RATE);
    // The damping k is 1 / resonance, and the floor of 0.5 limits it to 2.
    double k = 1.0 / std::max(0.5, resonance);
    double a1 = 1 / (1 + g * (g + k));
    double a2 = g * a1;
    double a3 = g * a2;
    double v3 = x - ic2;
    double v1 = a1 * ic1 + a2 * v3;
    double v2 = ic2 + a2 * ic1 + a3 * v3;
    // The two integrator states update trapezoidally from this sample's values.
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    // The three outputs are stored rather than returned, so read `low`, `band` or `high` after
    // each call.
    low = v2;
    band = v1;
    high = x - k * v1 - v2;
}

// ---------------------------------------------------------------------------
// Envelopes
// ---------------------------------------------------------------------------

static double HeldLevel(double t, double attack, double decay, double sustain) {
    // A linear ramp to 1 over `attack`, then an exponential fall toward `sustain`. With attack 0
    // the ramp is skipped, since t is never negative here.
    if (t < attack) return t / attack;
    return sustain + (1 - sustain) * std::exp(-(t - attack) / decay);
}

double Adsr(double t, double attack, double decay, double sustain, double hold, double release) {
    if (t < 0) return 0;
    if (t < hold) return HeldLevel(t, attack, decay, sustain);
    // The release starts from the level reached at `hold`, so there is no jump, even when hold
    // falls inside the attack.
    return HeldLevel(hold, attack, decay, sustain) * std::exp(-(t - hold) / release);
}

double Decay(double t, double attack, double tau) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    // For example, attack 0.01 and tau 0.2 give e^-1 ≈ 0.37 at t = 0.21.
    return std::exp(-(t - attack) / tau);
}

// ---------------------------------------------------------------------------
// Buffer helpers
// ---------------------------------------------------------------------------

double PeakOf(const Mono& sound) {
    double peak = 0;
    for (float v : sound) peak = std::max(peak, static_cast<double>(std::abs(v)));
    return peak;
}

void Scale(Mono& sound, double factor) {
    for (float& v : sound) v = static_cast<float>(v * factor);
}

void NormalisePeak(Mono& sound, double peakDb) {
    double peak = PeakOf(sound);
    if (peak <= 0) return;
    // A peakDb of -1 scales the loudest sample to 10^(-1/20) ≈ 0.891. An all-zero buffer returns
    // unchanged.
    Scale(sound, std::pow(10.0, peakDb / 20) / peak);
}

void FadeEnds(Mono& sound, double inMs, double outMs) {
    // Fade lengths in milliseconds become sample counts, capped at the buffer length.
    size_t in = std::min(sound.size(), static_cast<size_t>(inMs * SAMPLE_RATE / 1000));
    size_t out = std::min(sound.size(), static_cast<size_t>(outMs * SAMPLE_RATE / 1000));
    for (size_t i = 0; i < in; i++) sound[i] = static_cast<float>(sound[i] * (static_cast<double>(i) / in));
    for (size_t i = 0; i < out; i++) {
        size_t j = sound.size() - 1 - i;
        // The last sample gets factor 0, the one before it 1 / out, and so on. On a short buffer
        // the two fades can overlap and both apply.
        sound[j] = static_cast<float>(sound[j] * (static_cast<double>(i) / out));
    }
}

void Trim(Mono& sound, double thresholdDb) {
    // A thresholdDb of -60 gives 0.001. If every sample is below it, the buffer ends up empty.
    double threshold = std::pow(10.0, thresholdDb / 20);
    size_t first = 0;
    while (first < sound.size() && std::abs(sound[first]) < threshold) first++;
    size_t last = sound.size();
    while (last > first && std::abs(sound[last - 1]) < threshold) last--;
    sound = Mono(sound.begin() + static_cast<long>(first), sound.begin() + static_cast<long>(last));
    // Short fades soften the new ends, which may now start or stop mid-wave.
    FadeEnds(sound, 0.5, 4);
}

void MixInto(Mono& target, const Mono& source, size_t at, double gain) {
    // Grows the target with zeros when the source would run past its end.
    if (target.size() < at + source.size()) target.resize(at + source.size(), 0.0f);
    for (size_t i = 0; i < source.size(); i++) target[at + i] += static_cast<float>(source[i] * gain);
}

void RemoveDc(Mono& sound) {
    OnePole dc;
    // A fresh filter state per call, with the 15 Hz high-pass removing the slow offset.
    for (float& v : sound) v = static_cast<float>(dc.Highpass(v, 15));
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

namespace {

// The deleter closes the file on every return path.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Writes least significant byte first, the order WAV uses.
void PutU32(std::FILE* f, uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

void PutU16(std::FILE* f, uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

}  // namespace

bool WriteWav(const std::string& path, const Mono& sound) {
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    uint32_t bytes = static_cast<uint32_t>(sound.size() * 2);
    std::fwrite("RIFF", 1, 4, f.get());
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data.
    PutU32(f.get(), 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f.get());
    PutU32(f.get(), 16);
    PutU16(f.get(), 1);  // PCM
    PutU16(f.get(), 1);  // mono
    PutU32(f.get(), SAMPLE_RATE);
    // Byte rate and block align assume one 16-bit channel: 2 bytes per frame.
    PutU32(f.get(), SAMPLE_RATE * 2);
    PutU16(f.get(), 2);
    PutU16(f.get(), 16);
    std::fwrite("data", 1, 4, f.get());
    PutU32(f.get(), bytes);
    std::vector<unsigned char> data(bytes);
    for (size_t i = 0; i < sound.size(); i++) {
        double v = std::clamp(static_cast<double>(sound[i]), -1.0, 1.0);
        // Clamping first keeps the scaled value inside int16. ±1.0 maps to ±32767.
        auto s = static_cast<int16_t>(std::lround(v * 32767));
        data[i * 2] = static_cast<unsigned char>(s & 0xFF);
        data[i * 2 + 1] = static_cast<unsigned char>((s >> 8) & 0xFF);
    }
    // Only the data write is checked for a short count.
    return std::fwrite(data.data(), 1, data.size(), f.get()) == data.size();
}

bool WriteOgg(const std::string& path, const Stereo& sound, float quality, const std::string& title) {
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, SAMPLE_RATE, quality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", title.c_str());
    vorbis_comment_add_tag(&comment, "ARTIST", "Corvello");
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The serial number is fixed, so the same input gives the same file.
    ogg_stream_init(&stream, 0x5348);  // fixed serial number: the same input gives the same file

    bool ok = true;
    auto writePage = [&](const ogg_page& page) {
        ok = ok && std::fwrite(page.header, 1, page.header_len, f.get()) == static_cast<size_t>(page.header_len);
        ok = ok && std::fwrite(page.body, 1, page.body_len, f.get()) == static_cast<size_t>(page.body_len);
    };

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    // The three header packets are flushed so they finish their pages before any audio packet is
    // added.
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) writePage(page);

    // Pulls each finished block, encodes it and writes every full page. Partial pages wait for
    // later data or the final flush.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) writePage(page);
            }
        }
    };
    const size_t chunk = 4096;
    // If the channels differ in length, only the frames both have are encoded.
    size_t total = std::min(sound.left.size(), sound.right.size());
    for (size_t at = 0; at < total; at += chunk) {
        size_t n = std::min(chunk, total - at);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        std::copy(sound.left.begin() + static_cast<long>(at), sound.left.begin() + static_cast<long>(at + n),
                  buffer[0]);
        std::copy(sound.right.begin() + static_cast<long>(at), sound.right.begin() + static_cast<long>(at + n),
                  buffer[1]);
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    // Writing 0 frames marks the end of the stream, so the encoder finishes its last blocks. The
    // flush then writes the final partial page.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) writePage(page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // `ok` turns false if any page write came up short. It stays false from then on, because the
    // `&&` skips later writes.
    return ok;
}

double DecodedPeak(const std::string& path) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return -1;
    double peak = 0;
    float** pcm = nullptr;
    int section = 0;
    long n = 0;
    // Per-channel samples are scanned for the largest absolute value.
    int channels = ov_info(&file, -1)->channels;
    while ((n = ov_read_float(&file, &pcm, 4096, &section)) > 0)
        for (int c = 0; c < channels; c++)
            for (long i = 0; i < n; i++) peak = std::max(peak, static_cast<double>(std::abs(pcm[c][i])));
    ov_clear(&file);
    // A negative count from the last read is a decode error and reports -1, the same as a failed
    // open.
    return n < 0 ? -1 : peak;
}

bool WriteOggUnder(const std::string& path, Stereo sound, float quality, const std::string& title) {
    // The target sits 0.3 dB under PEAK_LIMIT_DB. Lossy decoding can produce peaks above the
    // input's, so the written file is decoded and checked.
    const double limit = std::pow(10.0, (PEAK_LIMIT_DB - 0.3) / 20);
    for (int attempt = 0; attempt < 6; attempt++) {
        if (!WriteOgg(path, sound, quality, title)) return false;
        double peak = DecodedPeak(path);
        if (peak < 0) return false;
        if (peak <= limit) return true;
        // Rescales toward the limit with a further 3% margin. For example, a peak 10% over the
        // limit gives factor 0.97 / 1.1 ≈ 0.88. `sound` is a copy, so the caller's audio is
        // untouched.
        double factor = limit / peak * 0.97;
        for (float& v : sound.left) v = static_cast<float>(v * factor);
        for (float& v : sound.right) v = static_cast<float>(v * factor);
    }
    // Gives up after six encodes that all still exceed the limit.
    return false;
}

}  // namespace gen
