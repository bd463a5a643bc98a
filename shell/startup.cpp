// Start-up in its fixed order: folders, defaults, the debug log and its
// header, the setup file and audio driver, the display with every asset and
// the engine test, the loading minimum; then the title loop and the closing
// screen, which ends the program.
#include "shell/startup.h"

#include "controls/bindings.h"
#include "frame/debug_log.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "frame/frame.h"
#include "frame/settings_panel.h"
#include "media/media.h"
#include "scores/codec.h"
#include "shell/closing.h"
#include "shell/program.h"
#include "shell/setup_file.h"
#include "shell/title.h"

#include <cstdint>

StartupState Startup;

namespace {

const char* const LOG_DASHES = "----------------------------";

}  // namespace

void WaitLoadingMinimum(int loadStart) {
    while (true) {
        // Unsigned difference: correct across the wrap, and a clock that went
        // backwards reads as long past, so the wait can never stall.
        const uint32_t elapsed = static_cast<uint32_t>(Millis()) - static_cast<uint32_t>(loadStart);
        if (elapsed >= static_cast<uint32_t>(STARTUP_MINIMUM_MS)) return;
        SleepMs(STARTUP_MINIMUM_MS - static_cast<int>(elapsed));
    }
}

void StartProgram() {
    ChangeDirectory(Startup.HomeFolder.empty() ? ProgramDirectory() : Startup.HomeFolder);

    BuildWindowTitle();
    SetWindowTitle(Program.WindowTitle);

    ResetProgramState();
    HidePointer();
    Frame.LastFrameTime = Millis();
    Draw.SpriteLimit[SPRITES_MAIN] = 50000;
    Draw.SpriteLimit[SPRITES_GLOW] = 50000;
    // Joysticks plugged in later are never seen: the table is taken once, here.
    ScanJoysticks();
    // Built before the score file is read; the key is never stored.
    BuildDefaultKey();

    // Without its data folder the program writes no log beside itself.
    if (ChangeDirectory("Files/")) OpenDebugLog();
    LogLine("Corvello's Weekcraft Engine");
    LogLine(LOG_DASHES);
    LogLine("Week #" + std::to_string(Program.WeekNumber));
    LogLine(LOG_DASHES);
    LogLine(Program.WindowTitle);
    LogLine(LOG_DASHES);
    LogLine("");
    LogLine("Loading");

    Program.AudioDriverList = AudioDriverNames();
    SetupFile.DriverChosen = 0;
    ReadSetupFile();
    ChooseAudioDriver();
    LogLine("");
    LogLine("\tRequested Resolution : " + std::to_string(Program.Settings[SETTING_SCREEN_WIDTH]) + "x" +
            std::to_string(Program.Settings[SETTING_SCREEN_HEIGHT]));
    LogLine("\tSetup Loaded");
    LogLine("");
    LogLine("Grabbing Previous Scores");
    LogLine("");

    ChangeDirectory(GameFolderName());
    Startup.LoadStart = Millis();
    ApplyGraphicsSettings();

    Program.GameState = GAME_STATE_TITLE;
    // The hiscore screens' badge count (16) is set here once they are part of the program.
    Panel.ControlPlayers = 4;
    LogLine("Finished Loading");
    WaitLoadingMinimum(Startup.LoadStart);
}

void RunProgram() {
    StartProgram();
    TitleScreen();
    ClosingScreen();
}
