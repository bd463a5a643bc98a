// The setup file "Setup.ini": reading it at start-up (any section, any order,
// unknown lines ignored), choosing the audio driver, and writing the fixed
// layout back whenever settings change or the program closes.
#include "shell/setup_file.h"

#include "audio/settings.h"
#include "controls/bindings.h"
#include "frame/debug_log.h"
#include "frame/game_info.h"
#include "media/media.h"

#include <array>
#include <climits>
#include <cstdint>

SetupFileState SetupFile;

namespace {

// The leading integer of a value: blanks, an optional sign, then decimal
// digits, "$" and hexadecimal digits, or "%" and binary digits; its absolute
// value. Blanks count because the fields of a KEY value are not trimmed
// ("Key = 3, 40" is code 40). Digits that would pass INT_MAX leave INT_MAX,
// so a huge number reads as the largest one instead of wrapping to something
// small or negative.
int SetupNumber(const std::string& value) {
    size_t at = 0;
    while (at < value.size() && static_cast<unsigned char>(value[at]) <= 32) at++;
    if (at < value.size() && (value[at] == '-' || value[at] == '+')) at++;
    int base = 10;
    if (at < value.size() && value[at] == '$') {
        base = 16;
        at++;
    } else if (at < value.size() && value[at] == '%') {
        base = 2;
        at++;
    }
    int64_t magnitude = 0;
    for (; at < value.size(); at++) {
        const char c = value[at];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0 || digit >= base) break;
        magnitude = magnitude * base + digit;
        if (magnitude > INT_MAX) magnitude = INT_MAX;
    }
    return static_cast<int>(magnitude);
}

// The audio driver name at AudioDriverIndex, empty when the index is off the list.
std::string ChosenDriverName() {
    const int index = Config.Settings[SETTING_AUDIO_DRIVER_INDEX];
    if (index < 0 || index >= static_cast<int>(Config.AudioDriverList.size())) return "";
    return Config.AudioDriverList[static_cast<size_t>(index)];
}

bool StartsWithUpper(const std::string& name, const std::string& prefix) {
    return Upper(name.substr(0, prefix.size())) == prefix;
}

}  // namespace

void ApplySetupLine(const std::string& line) {
    const std::string key = Upper(Trim(GetField(line, "=", 1)));
    const std::string value = Trim(GetField(line, "=", 2));
    std::array<int, 100>& settings = Config.Settings;

    if (key == "AUDIODRIVER") {
        SetupFile.DriverChosen = 1;
        for (size_t i = 0; i < Config.AudioDriverList.size(); i++) {
            if (Config.AudioDriverList[i] == value) settings[SETTING_AUDIO_DRIVER_INDEX] = static_cast<int>(i);
        }
    } else if (key == "FULLSCREEN") {
        const std::string upper = Upper(value);
        if (upper == "TRUE" || upper == "ON") {
            settings[SETTING_FULLSCREEN] = 1;
            LogLine("\tSetting to Fullscreen");
        }
    } else if (key == "GFX ENGINE" || key == "GFXENGINE") {
        const std::string upper = Upper(value);
        if (upper == "DX9") {
            settings[SETTING_RENDERER] = 1;
            LogLine("\tDirectX 9 Mode");
        } else if (upper == "DX7") {
            settings[SETTING_RENDERER] = 2;
            LogLine("\tDirectX 7 Mode");
        }
    } else if (key == "WIDTH") {
        settings[SETTING_SCREEN_WIDTH] = SetupNumber(value);
    } else if (key == "HEIGHT") {
        settings[SETTING_SCREEN_HEIGHT] = SetupNumber(value);
    } else if (key == "ESS") {
        // Any ESS line at all means a slow system, whatever its value says.
        settings[SETTING_SLOW_SYSTEM] = 1;
        LogLine("\tAssuming Emergency Slow System values.");
    } else if (key == "KEY") {
        const int index = SetupNumber(GetField(value, ",", 1));
        const int code = SetupNumber(GetField(value, ",", 2));
        if (index >= 0 && index <= 99) Controls.ControlBindings[static_cast<size_t>(index)] = code;
    } else if (key == "MASTER") {
        settings[SETTING_MASTER_VOLUME] = SetupNumber(value);
    } else if (key == "SOUND") {
        settings[SETTING_SOUND_VOLUME] = SetupNumber(value);
    } else if (key == "MUSIC") {
        settings[SETTING_MUSIC_VOLUME] = SetupNumber(value);
    }
}

void ReadSetupFile() {
    SetupFile.FileUnreadable = false;
    const std::string path = UserFile(SETUP_NAME, SETUP_NAME);
    if (PathKind(path) == 0) return;
    const int stream = OpenRead(path);
    // A folder named like the file, or one we may not read: the defaults
    // stay, and the file keeps the settings it holds.
    if (stream == 0) {
        SetupFile.FileUnreadable = true;
        LogLine(std::string("\tCould not read ") + SETUP_NAME + " : it is kept and settings are not saved");
        return;
    }
    LogLine("\tReading Setup File");
    // The first line always counts, so an empty file reads as one empty line.
    do {
        ApplySetupLine(ReadLine(stream));
    } while (!Eof(stream));
    CloseStream(stream);
}

void ChooseAudioDriver() {
    std::array<int, 100>& settings = Config.Settings;
    if (SetupFile.DriverChosen == 0) {
        for (size_t i = 0; i < Config.AudioDriverList.size(); i++) {
            const std::string& name = Config.AudioDriverList[i];
            const int index = static_cast<int>(i);
            if (StartsWithUpper(name, "OPENAL") && SetupFile.DriverChosen == 0) {
                settings[SETTING_AUDIO_DRIVER_INDEX] = index;
                SetupFile.DriverChosen = 1;
            }
            if (StartsWithUpper(name, "FREE") && SetupFile.DriverChosen == 0) {
                settings[SETTING_AUDIO_DRIVER_INDEX] = index;
                SetupFile.DriverChosen = 1;
            }
            // A "Direct" driver wins over anything chosen before it, the last one included.
            if (StartsWithUpper(name, "DIRECT")) {
                settings[SETTING_AUDIO_DRIVER_INDEX] = index;
                SetupFile.DriverChosen = 1;
            }
        }
    }
    LogLine("Setting Audio Driver");
    const std::string name = ChosenDriverName();
    bool opened = false;
    if (!name.empty() && AudioDriverExists(name)) {
        if (!StartsWithUpper(name, "OPENAL")) {
            opened = SelectAudioDriver(name);
        } else if (EnableOpenAL()) {
            opened = SelectAudioDriver(name);
        }
    }
    // A driver that did not open leaves the one in use (the media layer's
    // default when none was): the log says which, and when the game is silent.
    if (!opened || name == "Null") {
        const std::string inUse = SelectedAudioDriver();
        const std::string asked = name.empty() ? "(none)" : name;
        if (name == "Null") LogLine("\tAudio driver Null : sound is off");
        else if (inUse == "Null") LogLine("\tAudio driver " + asked + " could not be opened : sound is off");
        else LogLine("\tAudio driver " + asked + " could not be opened : using " + inUse);
    }
    LogLine("Set Audio Driver");
}

std::vector<std::string> SetupFileLines() {
    const std::array<int, 100>& settings = Config.Settings;
    std::vector<std::string> lines;
    lines.emplace_back("[Graphics]");
    if (settings[SETTING_FULLSCREEN] == 0) lines.emplace_back("Fullscreen = False");
    if (settings[SETTING_FULLSCREEN] == 1) lines.emplace_back("Fullscreen = True");
    if (settings[SETTING_RENDERER] == 0) lines.emplace_back("GFX Engine = OpenGL");
    if (settings[SETTING_RENDERER] == 1) lines.emplace_back("GFX Engine = DX9");
    if (settings[SETTING_RENDERER] == 2) lines.emplace_back("GFX Engine = DX7");
    lines.push_back("Width=" + std::to_string(settings[SETTING_SCREEN_WIDTH]));
    lines.push_back("Height=" + std::to_string(settings[SETTING_SCREEN_HEIGHT]));
    if (settings[SETTING_SLOW_SYSTEM] == 1) {
        lines.emplace_back("ESS=1 ; This is a slow system, and things must run a wee bit slower for it.  Awww..");
    }
    lines.emplace_back("");
    lines.emplace_back("[Audio]");
    lines.push_back("Master = " + std::to_string(settings[SETTING_MASTER_VOLUME]));
    lines.push_back("Sound = " + std::to_string(settings[SETTING_SOUND_VOLUME]));
    lines.push_back("Music = " + std::to_string(settings[SETTING_MUSIC_VOLUME]));
    lines.push_back("AudioDriver = " + ChosenDriverName());
    for (const std::string& name : Config.AudioDriverList) lines.push_back("; AudioDriver = " + name);
    lines.emplace_back("");
    lines.emplace_back("[Controls]");
    for (int k = 0; k <= 99; k++) {
        const int code = Controls.ControlBindings[static_cast<size_t>(k)];
        if (code > 0) lines.push_back("Key=" + std::to_string(k) + "," + std::to_string(code));
    }
    return lines;
}

bool WriteSetupFile() {
    // "Files/" is the game folder's parent. Anywhere else (a data tree without
    // its game folder) going up would write beside the program or above it,
    // so the settings are not written at all.
    if (!InGameFolder()) return false;
    const std::string setupPath = UserFile(SETUP_NAME, std::string("../") + SETUP_NAME);
    // Once an unreadable file is gone (removed by hand) there is nothing to lose.
    if (SetupFile.FileUnreadable && PathKind(setupPath) != 0) return false;

    // The new file is complete on disk before it replaces the old one, so a
    // full disk or a crash half-way never leaves a truncated setup file.
    const int stream = OpenReplacement(setupPath);
    if (stream == 0) return false;
    for (const std::string& line : SetupFileLines()) WriteLine(stream, line);
    return CommitReplacement(stream);
}
