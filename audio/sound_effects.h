// Sound effects and the tune. Every short sound plays on the next channel of
// a ring of slots 20..255 of SfxChannels, so effects overlap and the oldest is
// cut only when the ring comes round. The game's tune has a channel of its own
// so the game can stop it. Volumes follow the player's settings. The effect
// sounds are loaded into SfxSounds with the common assets, each time a
// display opens.
#pragma once

#include <array>

constexpr int SFX_RING_FIRST = 20;   // first slot of the effect ring
constexpr int SFX_RING_END = 256;    // one past the last slot of the ring
constexpr int SFX_SLOT_FIRST = 1;    // effect slots 1..200
constexpr int SFX_SLOT_LAST = 200;
constexpr int SFX_SOUND_SLOTS = 201;    // SfxSounds[1..200]
constexpr int SFX_CHANNEL_SLOTS = 260;  // SfxChannels[0..259]
constexpr int SFX_JINGLE_CHANNEL = 256;  // the start-up jingle's channel slot

struct SoundEffectState {
    std::array<int, SFX_SOUND_SLOTS> SfxSounds{};      // 001.wav ... 200.wav of the game folder
    std::array<int, SFX_CHANNEL_SLOTS> SfxChannels{};  // channel handles of the ring and the jingle
    // The volume each ring channel was played at (the caller's 0..1), so a
    // change of the settings reaches sounds that are still playing.
    std::array<float, SFX_CHANNEL_SLOTS> SfxChannelVolume{};
    int SfxChannelCursor = SFX_RING_FIRST;  // the ring slot used last
    int TuneChannel = 0;                    // channel of the tune, 0 when none
};

extern SoundEffectState SoundEffects;

// The product of two volume settings (each meant as 0..100) as a fraction,
// taken in 64 bits since the setup file keeps any number it reads.
float SettingsVolume(int volume, int master);

// Plays effect `slot` (1..200) on the next ring channel at a rate (0.25..4),
// volume (0..1) and pan (-1..1); silent when the slot is empty or effects are off.
void PlaySound(int slot, float rate = 1.0f, float volume = 1.0f, float pan = 0.0f);

// Plays a sound once as the tune, replacing the tune playing before; does
// nothing (and keeps the old tune) while music is off.
void PlayTune(int sound);

// Whether the tune has a channel and it is still playing.
bool TunePlaying();

// Stops the tune and forgets its channel.
void StopTune();

// Gives every effect, the jingle and the tune still playing the volume the
// settings ask for now (after a slider moved).
void RefreshVolumes();
