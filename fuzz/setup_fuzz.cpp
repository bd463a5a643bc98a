// Fuzz target for the setup-file reader: any bytes as "Setup.ini", read the
// way start-up reads it, then the audio driver choice and the writer. Checks
// that what was read stays inside the tables' rules and that writing and
// reading back reproduces it. Built for libFuzzer with clang, and linked with
// a small replay main for the corpus test.
#include "audio/settings.h"
#include "controls/bindings.h"
#include "media/media.h"
#include "shell/setup_file.h"
#include "shell/startup.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::vector<std::string> FUZZ_DRIVERS = {"FreeMixer", "DirectSound", "OpenAL Soft", "Null"};

// The folder the input is written to as "Setup.ini", with a trailing slash.
std::string FuzzFolder;

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "setup reader broke a rule: %s\n", what);
    std::abort();
}

void RemoveFuzzFolder() {
    std::remove((FuzzFolder + "Setup.ini").c_str());
    rmdir(FuzzFolder.c_str());
}

void FreshState() {
    ResetProgramState();
    SetupFile = SetupFileState{};
    Config.AudioDriverList = FUZZ_DRIVERS;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UseHeadlessMedia();
    ResetMedia();
    // A private folder, so "Setup.ini" never lands where a real one lives.
    char folder[] = "/tmp/shrew-setup-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    FuzzFolder = std::string(folder) + "/";
    std::atexit(RemoveFuzzFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string setupPath = FuzzFolder + "Setup.ini";
    std::FILE* file = std::fopen(setupPath.c_str(), "wb");
    if (file == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    FreshState();
    const std::array<int, 100> defaultSettings = Config.Settings;
    const std::array<int, 101> defaultBindings = Controls.ControlBindings;
    // The reader works in the working folder, as at start-up; the fuzzer's
    // own relative paths (corpus, artifacts) need the old one back afterwards.
    const std::string previous = CurrentDirectory();
    if (!ChangeDirectory(FuzzFolder)) std::abort();
    ReadSetupFile();
    ChangeDirectory(previous);
    ChooseAudioDriver();

    const std::array<int, 100> settings = Config.Settings;
    const std::array<int, 101> bindings = Controls.ControlBindings;
    for (size_t slot = 0; slot < settings.size(); slot++) {
        Require(settings[slot] >= 0, "a setting below 0");
        const bool read = slot == SETTING_FULLSCREEN || slot == SETTING_RENDERER || slot == SETTING_SCREEN_WIDTH ||
                          slot == SETTING_SCREEN_HEIGHT || slot == SETTING_SLOW_SYSTEM ||
                          slot == SETTING_MASTER_VOLUME || slot == SETTING_SOUND_VOLUME ||
                          slot == SETTING_MUSIC_VOLUME || slot == SETTING_AUDIO_DRIVER_INDEX;
        if (!read) Require(settings[slot] == defaultSettings[slot], "a slot the file has no key for changed");
    }
    Require(settings[SETTING_FULLSCREEN] <= 1, "full screen is not 0 or 1");
    Require(settings[SETTING_RENDERER] <= 2, "an unknown renderer");
    Require(settings[SETTING_SLOW_SYSTEM] <= 1, "slow system is not 0 or 1");
    Require(settings[SETTING_AUDIO_DRIVER_INDEX] < static_cast<int>(FUZZ_DRIVERS.size()), "driver index off the list");
    Require(bindings[100] == 0, "binding slot 100 was written");
    for (const int code : bindings) Require(code >= 0, "a binding below 0");
    Require(SetupFile.DriverChosen == 1, "no driver chosen from a list with Direct in it");

    // What is written reads back as the same settings; a binding of 0 has no
    // line, so it reads back as its default.
    const std::vector<std::string> lines = SetupFileLines();
    FreshState();
    for (const std::string& line : lines) ApplySetupLine(line);
    ChooseAudioDriver();
    Require(Config.Settings == settings, "settings changed through a write and a read");
    for (size_t k = 0; k < bindings.size(); k++) {
        const int expected = bindings[k] > 0 ? bindings[k] : defaultBindings[k];
        Require(Controls.ControlBindings[k] == expected, "a binding changed through a write and a read");
    }
    return 0;
}
