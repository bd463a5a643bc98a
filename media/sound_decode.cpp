// Sound files into 16-bit samples: WAV through SDL's loader and converter,
// Ogg Vorbis through libvorbisfile. The whole file is read into memory first
// (refused above a size cap), and anything truncated or damaged fails the load
// instead of playing part of a sound.
#include "media/audio_internal.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

namespace {

constexpr int AUDIO_MIN_SOURCE_RATE = 100;
constexpr int AUDIO_MAX_SOURCE_RATE = 768000;

// Reads the file into bytes in one piece and fails on an empty file, one larger than
// AUDIO_MAX_FILE_BYTES, or a short read; the size comes from seeking to the end and asking the
// position, then rewinding. bytes may already be resized when a short read makes it fail.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(file) : -1;
    ok = ok && size > 0 && size <= AUDIO_MAX_FILE_BYTES && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}

// The last check both decoders share: mono or stereo only, a rate inside the source limits, and
// exactly frames times channels samples, so a player can index any frame without bounds checks.
bool SoundIsSane(const TSound& sound) {
    return (sound.channels == 1 || sound.channels == 2) && sound.rate >= AUDIO_MIN_SOURCE_RATE &&
           sound.rate <= AUDIO_MAX_SOURCE_RATE && sound.frames > 0 &&
           static_cast<int64_t>(sound.samples.size()) == sound.frames * sound.channels;
}

// ---------------------------------------------------------------------------
// WAV
// ---------------------------------------------------------------------------

// SDL's default decodes a truncated data chunk up to the cut; we would rather
// refuse it, so the hint is forced to strict for the one call and then handed
// back to its default (or the environment's).
class StrictWaveHint {
public:
    StrictWaveHint() { SDL_SetHintWithPriority(SDL_HINT_WAVE_TRUNCATION, "strict", SDL_HINT_OVERRIDE); }
    ~StrictWaveHint() { SDL_ResetHint(SDL_HINT_WAVE_TRUNCATION); }
    StrictWaveHint(const StrictWaveHint&) = delete;
    StrictWaveHint& operator=(const StrictWaveHint&) = delete;
};

// The source is freed by SDL_LoadWAV_RW itself, because freesrc is 1, so no path here closes it.
// The hint object lives only inside the braces, so strict truncation applies to the load alone and
// is reset before conversion starts.
bool DecodeWav(const std::vector<uint8_t>& bytes, TSound& sound) {
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!source) return false;
    SDL_AudioSpec wavFormat{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    {
        StrictWaveHint strict;
        if (!SDL_LoadWAV_RW(source, 1, &wavFormat, &data, &length)) return false;
    }
    bool ok = wavFormat.channels >= 1 && wavFormat.freq >= AUDIO_MIN_SOURCE_RATE && wavFormat.freq <= AUDIO_MAX_SOURCE_RATE;
    // Files with more than two channels are converted down to stereo; mono and stereo keep their
    // layout. The rate is passed through unchanged, and only the sample format becomes native
    // 16-bit.
    int outChannels = std::min<int>(wavFormat.channels, 2);
    SDL_AudioCVT convert{};
    ok = ok && SDL_BuildAudioCVT(&convert, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS,
                                 static_cast<Uint8>(outChannels), wavFormat.freq) >= 0;
    // The converter works in place in a buffer len_mult times the input.
    int64_t workBytes = static_cast<int64_t>(length) * std::max(convert.len_mult, 1);
    // convert.len is an int, so the input length must fit in 32 bits. The work buffer is capped at
    // four times the sound limit because it is sized for the converter's expansion, before the
    // output is checked against the limit.
    ok = ok && length > 0 && workBytes <= AUDIO_MAX_SOUND_BYTES * 4 && length <= INT32_MAX;
    std::vector<uint8_t> work;
    if (ok) {
        work.resize(static_cast<size_t>(workBytes));
        std::memcpy(work.data(), data, length);
        convert.buf = work.data();
        convert.len = static_cast<int>(length);
        // When no conversion is needed, len_cvt is never filled in by SDL, so it is set to the
        // input length to make the code below read the right amount.
        if (convert.needed) {
            ok = SDL_ConvertAudio(&convert) == 0;
        } else {
            convert.len_cvt = convert.len;
        }
    }
    // The WAV buffer is freed on both paths because its bytes were already copied into work or are
    // no longer wanted.
    SDL_FreeWAV(data);
    if (!ok) return false;

    int frameBytes = outChannels * 2;
    // A trailing partial frame is dropped; for example, a 10-byte stereo result with 4-byte frames
    // gives 2 frames and ignores 2 bytes.
    int64_t frames = convert.len_cvt / frameBytes;
    if (frames <= 0 || frames * frameBytes > AUDIO_MAX_SOUND_BYTES) return false;
    sound.channels = outChannels;
    sound.rate = wavFormat.freq;
    sound.frames = frames;
    sound.samples.resize(static_cast<size_t>(frames * outChannels));
    std::memcpy(sound.samples.data(), work.data(), static_cast<size_t>(frames * frameBytes));
    return SoundIsSane(sound);
}

// ---------------------------------------------------------------------------
// Ogg Vorbis
// ---------------------------------------------------------------------------

// libvorbisfile happily decodes a cut file up to the last whole page. A whole
// stream ends with a page flagged end-of-stream; look for the last complete
// page in the file and require that flag.
bool OggEndsCleanly(const std::vector<uint8_t>& bytes) {
    // An Ogg page header is 27 bytes, with the capture pattern at 0, the version at 4, the flags
    // at 5 and the segment count at 26; bit 0x04 of the flags marks end-of-stream.
    constexpr size_t HEADER = 27;
    if (bytes.size() < HEADER) return false;
    // Scans every start position from the last one that can hold a header back to 0. A match whose
    // segment table or body runs past the end is treated as a cut page and skipped, so only the
    // last complete page decides.
    for (size_t at = bytes.size() - HEADER + 1; at-- > 0;) {
        if (std::memcmp(bytes.data() + at, "OggS", 4) != 0 || bytes[at + 4] != 0) continue;
        size_t segments = bytes[at + 26];
        if (at + HEADER + segments > bytes.size()) continue;
        size_t body = 0;
        for (size_t i = 0; i < segments; i++) body += bytes[at + HEADER + i];
        if (at + HEADER + segments + body > bytes.size()) continue;
        return (bytes[at + 5] & 0x04) != 0;
    }
    return false;
}

struct MemoryReader {
    const std::vector<uint8_t>* bytes = nullptr;
    size_t position = 0;
};

// Copies only whole items, as fread does, so a request for 3 items of 4 bytes with 10 bytes left
// copies 2 items and returns 2. A return of 0 at the end is how the library sees end of file.
size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
    MemoryReader* reader = static_cast<MemoryReader*>(source);
    if (size == 0) return 0;
    size_t left = reader->bytes->size() - reader->position;
    size_t items = std::min(count, left / size);
    std::memcpy(out, reader->bytes->data() + reader->position, items * size);
    reader->position += items * size;
    return items;
}

// Rejects an unknown whence and any target before the start or past the end, returning -1 as fseek
// would.
int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    MemoryReader* reader = static_cast<MemoryReader*>(source);
    int64_t base = whence == SEEK_SET ? 0
                   : whence == SEEK_CUR ? static_cast<int64_t>(reader->position)
                   : whence == SEEK_END ? static_cast<int64_t>(reader->bytes->size())
                                        : -1;
    if (base < 0) return -1;
    int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(reader->bytes->size())) return -1;
    reader->position = static_cast<size_t>(target);
    return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->position); }

bool DecodeVorbisStream(OggVorbis_File& vorbis, TSound& sound) {
    vorbis_info* info = ov_info(&vorbis, -1);
    if (!info || info->channels < 1 || info->channels > 255 || info->rate < AUDIO_MIN_SOURCE_RATE ||
        info->rate > AUDIO_MAX_SOURCE_RATE)
        return false;
    const int sourceChannels = info->channels;
    const long rate = info->rate;
    // More than two channels are averaged into one: the program's sounds are
    // mono or stereo, and a surround file should still be heard.
    const int outChannels = sourceChannels <= 2 ? sourceChannels : 1;
    ogg_int64_t total = ov_pcm_total(&vorbis, -1);
    // The declared total of frames sets the size limit before any decoding, and the vector is
    // reserved once for it.
    if (total <= 0 || total * outChannels * 2 > AUDIO_MAX_SOUND_BYTES) return false;
    sound.samples.reserve(static_cast<size_t>(total * outChannels));

    const bool bigEndian = std::endian::native == std::endian::big;
    std::array<int16_t, 4096> buffer{};
    const int bufferBytes = static_cast<int>(buffer.size() * sizeof(int16_t));
    int section = 0;
    for (;;) {
        // The arguments ask for 16-bit signed samples in the machine's own byte order, so the
        // buffer can be read directly as int16_t.
        long got = ov_read(&vorbis, reinterpret_cast<char*>(buffer.data()), bufferBytes, bigEndian ? 1 : 0, 2, 1, &section);
        if (got == 0) break;
        if (got < 0) return false;  // a hole or bad packet: the file is damaged
        vorbis_info* part = ov_info(&vorbis, section);
        // A chained file whose later section changes the channel count or rate is refused, because
        // the sound has a single layout.
        if (!part || part->channels != sourceChannels || part->rate != rate) return false;
        size_t count = static_cast<size_t>(got) / 2;
        const int16_t* pcm = buffer.data();
        if (sourceChannels <= 2) {
            sound.samples.insert(sound.samples.end(), pcm, pcm + count);
        } else {
            // Each frame's channels are summed in 32 bits and divided by the count. For example,
            // six channels at 30000 each sum to 180000 and give 30000 without overflow.
            for (size_t f = 0; f + static_cast<size_t>(sourceChannels) <= count; f += static_cast<size_t>(sourceChannels)) {
                int32_t sum = 0;
                for (int c = 0; c < sourceChannels; c++) sum += pcm[f + static_cast<size_t>(c)];
                sound.samples.push_back(static_cast<int16_t>(sum / sourceChannels));
            }
        }
        // Stops a stream that decodes more samples than its declared total, which keeps the size
        // limit from being exceeded.
        if (static_cast<int64_t>(sound.samples.size()) > total * outChannels) return false;
    }
    sound.channels = outChannels;
    sound.rate = static_cast<int>(rate);
    // Rounds down to whole frames, so any stray samples at the end are cut off.
    sound.frames = static_cast<int64_t>(sound.samples.size()) / outChannels;
    sound.samples.resize(static_cast<size_t>(sound.frames * outChannels));
    return SoundIsSane(sound);
}

bool DecodeOgg(const std::vector<uint8_t>& bytes, TSound& sound) {
    if (!OggEndsCleanly(bytes)) return false;
    MemoryReader reader{&bytes, 0};
    // The close callback is null because the bytes belong to the caller's vector, which outlives
    // the decoder.
    ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    OggVorbis_File vorbis{};
    if (ov_open_callbacks(&reader, &vorbis, nullptr, 0, callbacks) != 0) return false;
    bool ok = DecodeVorbisStream(vorbis, sound);
    // ov_clear runs whatever DecodeVorbisStream returned, once ov_open_callbacks has succeeded.
    ov_clear(&vorbis);
    return ok;
}

}  // namespace

bool DecodeSoundBytes(const std::vector<uint8_t>& bytes, TSound& sound) {
    // The format is chosen by magic bytes alone. Input that is neither RIFF nor OggS fails, and a
    // failed decode resets sound, so a caller never keeps a partial result.
    sound = TSound{};
    bool ok = false;
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
        ok = DecodeWav(bytes, sound);
    } else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        ok = DecodeOgg(bytes, sound);
    }
    if (!ok) sound = TSound{};
    return ok;
}

bool DecodeSoundFile(const std::string& path, TSound& sound) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) {
        sound = TSound{};
        return false;
    }
    return DecodeSoundBytes(bytes, sound);
}
