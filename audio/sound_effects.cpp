// Sound effects and the tune: effect slots play on a ring of channels that
// are allocated once and reused, the tune on a channel of its own. Volumes
// are the settings' products: effects by sound x master, the tune by music x
// master, each setting 0..100.
#include "audio/sound_effects.h"

#include "audio/settings.h"
#include "media/media.h"

#include <cstddef>
#include <cstdint>

SoundEffectState SoundEffects;

namespace {

// Each bound is its own "not at least" / "not at most" test, so a value that
// is not a number fails the first and becomes the low bound.
float ClampToRange(float value, float low, float high) {
    if (!(value >= low)) value = low;
    if (!(value <= high)) value = high;
    return value;
}

}  // namespace

// The product of two volume settings (each meant as 0..100) as a fraction.
// The setup file stores any value it reads, so the product is taken in 64 bits.
float SettingsVolume(int volume, int master) {
    const int64_t product = static_cast<int64_t>(volume) * static_cast<int64_t>(master);
    return static_cast<float>(product) / 100.0f / 100.0f;
}

void PlaySound(int slot, float rate, float volume, float pan) {
    const int soundVolume = Config.Settings[SETTING_SOUND_VOLUME];
    if (soundVolume <= 0) return;
    if (slot < SFX_SLOT_FIRST || slot > SFX_SLOT_LAST) return;
    const int sound = SoundEffects.SfxSounds[static_cast<size_t>(slot)];
    if (sound == 0) return;

    SoundEffects.SfxChannelCursor += 1;
    if (SoundEffects.SfxChannelCursor >= SFX_RING_END || SoundEffects.SfxChannelCursor < SFX_RING_FIRST)
        SoundEffects.SfxChannelCursor = SFX_RING_FIRST;

    volume = ClampToRange(volume, 0.0f, 1.0f);
    rate = ClampToRange(rate, 0.25f, 4.0f);
    pan = ClampToRange(pan, -1.0f, 1.0f);

    int& channel = SoundEffects.SfxChannels[static_cast<size_t>(SoundEffects.SfxChannelCursor)];
    // A channel whose sound has finished is reused as it is; one still playing
    // is cut off and replaced.
    if (channel != 0 && Playing(channel)) {
        Stop(channel);
        channel = 0;
    }
    if (channel == 0) channel = AllocChannel();
    Cue(sound, channel);

    SoundEffects.SfxChannelVolume[static_cast<size_t>(SoundEffects.SfxChannelCursor)] = volume;
    SetVolume(channel, SettingsVolume(soundVolume, Config.Settings[SETTING_MASTER_VOLUME]) * volume);
    SetPan(channel, pan);
    SetRate(channel, rate);
    SetPaused(channel, false);
}

void PlayTune(int sound) {
    const int musicVolume = Config.Settings[SETTING_MUSIC_VOLUME];
    // With music off, a tune started earlier keeps playing.
    if (musicVolume <= 0) return;
    StopTune();
    SoundEffects.TuneChannel = AllocChannel();
    Cue(sound, SoundEffects.TuneChannel);
    SetVolume(SoundEffects.TuneChannel, SettingsVolume(musicVolume, Config.Settings[SETTING_MASTER_VOLUME]));
    SetPaused(SoundEffects.TuneChannel, false);
}

bool TunePlaying() { return SoundEffects.TuneChannel != 0 && Playing(SoundEffects.TuneChannel); }

void RefreshVolumes() {
    const auto& settings = Config.Settings;
    const float effects = SettingsVolume(settings[SETTING_SOUND_VOLUME], settings[SETTING_MASTER_VOLUME]);
    for (int slot = SFX_RING_FIRST; slot < SFX_RING_END; slot++) {
        const int channel = SoundEffects.SfxChannels[static_cast<size_t>(slot)];
        if (channel != 0 && Playing(channel))
            SetVolume(channel, effects * SoundEffects.SfxChannelVolume[static_cast<size_t>(slot)]);
    }
    const int jingle = SoundEffects.SfxChannels[SFX_JINGLE_CHANNEL];
    if (jingle != 0 && Playing(jingle)) SetVolume(jingle, effects);
    if (TunePlaying())
        SetVolume(SoundEffects.TuneChannel,
                  SettingsVolume(settings[SETTING_MUSIC_VOLUME], settings[SETTING_MASTER_VOLUME]));
}

void StopTune() {
    if (SoundEffects.TuneChannel == 0) return;
    Stop(SoundEffects.TuneChannel);
    SoundEffects.TuneChannel = 0;
}
