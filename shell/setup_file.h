// The setup file "Setup.ini" in "Files/": graphics, audio and control settings
// kept between runs, and the choice of audio driver made after reading it.
#pragma once

#include <string>
#include <vector>

struct SetupFileState {
    // 1 once an audio driver has been picked, by the file or by the default rule.
    int DriverChosen = 0;
};

extern SetupFileState SetupFile;

// Reads "Setup.ini" from the working folder ("Files/") when it exists.
void ReadSetupFile();

// Applies one line of the setup file to the settings and bindings.
void ApplySetupLine(const std::string& line);

// Picks the audio driver (the file's choice or the default rule) and selects it.
void ChooseAudioDriver();

// Writes "Setup.ini" into "Files/" (the game folder's parent) while the
// working folder stays the game folder. The old file is replaced only once the
// new one is complete on disk. False, with the old file as it was, when it
// could not be written or when the working folder is not the game folder.
bool WriteSetupFile();

// The lines WriteSetupFile writes, without line ends.
std::vector<std::string> SetupFileLines();

// Name of the file written before it replaces "Setup.ini".
inline const char* const SETUP_TEMP_NAME = "Setup.ini.new";
