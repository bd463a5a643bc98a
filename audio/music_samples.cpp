// The sequencer's instrument samples. Drum sounds are simply loaded (a missing
// one leaves its slot empty); the melodic instruments come in numbered
// variants, and the highest number found tells the sequencer how many to pick
// from.
#include "audio/music_samples.h"

#include "media/media.h"

#include <string>

SampleBankState SampleBank;

namespace {

// File stems of the melodic instruments by k: 1 bass, 2 lead, 3 accompaniment.
constexpr const char* MELODIC_STEMS[4] = {"", "music/bass", "music/lead", "music/accompany"};

int& SampleSlot(int index) { return SampleBank.MusicSamples[static_cast<size_t>(index)]; }

}  // namespace

void LoadMusicSamples() {
    for (int n = 1; n <= 8; ++n) {
        SampleSlot(n) = LoadSoundFile("music/d1-" + Str(n) + ".wav", 0);
        SampleSlot(n + 10) = LoadSoundFile("music/d2-" + Str(n) + ".wav", 0);
        for (int k = 1; k <= 3; ++k) {
            std::string file = std::string(MELODIC_STEMS[k]) + Str(n) + ".wav";
            if (PathKind(file) == 0) continue;
            SampleBank.SampleVariants[static_cast<size_t>(k)] = n;
            SampleSlot(n + 10 * (k + 1)) = LoadSoundFile(file, 0);
        }
    }
}
