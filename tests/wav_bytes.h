// WAV files for audio tests: mono, 16-bit, 1000 frames a second, so that a
// frame lasts a millisecond on the virtual clock.
#pragma once

#include <cstdint>
#include <string>

// The bytes of a file of `frames` frames, all of `value`.
inline std::string MillisecondWav(int frames, int value) {
    std::string bytes;
    auto put = [&bytes](uint32_t number, int size) {
        for (int i = 0; i < size; i++) bytes += static_cast<char>((number >> (8 * i)) & 0xFF);
    };
    const uint32_t dataSize = static_cast<uint32_t>(frames) * 2;
    bytes += "RIFF";
    put(36 + dataSize, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(1000, 4);
    put(2000, 4);
    put(2, 2);
    put(16, 2);
    bytes += "data";
    put(dataSize, 4);
    for (int i = 0; i < frames; i++) put(static_cast<uint32_t>(value), 2);
    return bytes;
}
