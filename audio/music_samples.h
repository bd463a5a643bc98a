// The music sequencer's instrument samples: two drum kits and up to eight
// variants each of bass, lead and accompaniment, from the game folder's
// "music/" subfolder.
#pragma once

#include <array>

constexpr int MUSIC_SAMPLE_SLOTS = 50;

struct SampleBankState {
    // Slots 1-8 drums A, 11-18 drums B, 21-28 bass, 31-38 lead, 41-48 accompaniment.
    std::array<int, MUSIC_SAMPLE_SLOTS> MusicSamples{};
    // [1] bass, [2] lead, [3] accompaniment: the highest variant whose file exists.
    std::array<int, 4> SampleVariants{};
};

extern SampleBankState SampleBank;

// Loads every instrument sample there is; missing files leave empty slots.
void LoadMusicSamples();
