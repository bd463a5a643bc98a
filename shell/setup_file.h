// The setup file "Setup.ini" in "Files/": graphics, audio and control settings
// kept between runs, and the choice of audio driver made after reading it.
#pragma once

#include <string>
#include <vector>

inline const char* const SETUP_NAME = "Setup.ini";

struct SetupFileState {
    // 1 once an audio driver has been picked, by the file or by the default rule.
    int DriverChosen = 0;
    // The file was there at start-up but could not be read: it still holds
    // the player's settings, which this run never saw, so it is not written over.
    bool FileUnreadable = false;
};

extern SetupFileState SetupFile;

// Reads "Setup.ini" from the working folder ("Files/") when it exists. One
// that is there but cannot be read is logged and marked unreadable.
void ReadSetupFile();

// Applies one line of the setup file to the settings and bindings.
void ApplySetupLine(const std::string& line);

// Picks the audio driver (the file's choice or the default rule) and selects it.
void ChooseAudioDriver();

// Writes "Setup.ini" into "Files/" (the game folder's parent) while the
// working folder stays the game folder. The old file is replaced only once the
// new one is complete on disk. False, with the old file as it was, when it
// could not be written, when the working folder is not the game folder, or
// when the file could not be read at start-up.
bool WriteSetupFile();

// The lines WriteSetupFile writes, without line ends.
std::vector<std::string> SetupFileLines();
