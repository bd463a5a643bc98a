// What the sequencer tests share: the music records put back to their start
// on headless media, and a throw-away game folder (current while it lives)
// with a music/ folder for song files and instrument samples.
#pragma once

#include "audio/music_generator.h"
#include "audio/music_player.h"
#include "audio/music_samples.h"
#include "audio/settings.h"
#include "audio/song_file.h"
#include "audio/sound_effects.h"
#include "media/media.h"
#include "temp_tree.h"
#include "wav_bytes.h"

#include <initializer_list>
#include <string>

inline void ResetMusicModules() {
    UseHeadlessMedia();
    ResetMedia();
    SetHeadlessClock(0);
    Patterns = PatternStoreState{};
    Song = SongState{};
    MusicPlayer = MusicPlayerState{};
    SampleBank = SampleBankState{};
    SoundEffects = SoundEffectState{};
    DefaultSettings();
}

// Lines joined with CR LF, as song files are written.
inline std::string SongText(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

class MusicFolder {
public:
    MusicFolder() {
        MakeDirectory(tree.Game() + "music");
        ChangeDirectory(tree.Game());
    }

    // music/<name>.ini
    void WriteSong(const std::string& name, const std::string& text) const {
        TempTree::WriteBytes(tree.Game() + "music/" + name + ".ini", text);
    }
    // music/<file>, `ms` milliseconds long.
    void WriteSample(const std::string& file, int ms) const {
        TempTree::WriteBytes(tree.Game() + "music/" + file, MillisecondWav(ms, 6000));
    }
    // Both drum kits and variant 1 of every melodic instrument, each `ms` long.
    void WriteEverySample(int ms) const {
        for (int n = 1; n <= 8; n++) {
            WriteSample("d1-" + std::to_string(n) + ".wav", ms);
            WriteSample("d2-" + std::to_string(n) + ".wav", ms);
        }
        for (const char* stem : {"bass1", "lead1", "accompany1"}) WriteSample(std::string(stem) + ".wav", ms);
    }

    TempTree tree;
};
