// Start-up in its fixed order: folders, defaults, the debug log and its
// header, the setup file and audio driver, the display with every asset and
// the engine test, the loading minimum; then the title loop and the closing
// screen, which ends the program.
#include "shell/startup.h"

#include "audio/settings.h"
#include "controls/bindings.h"
#include "frame/debug_log.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "frame/frame_state.h"
#include "frame/game_info.h"
#include "frame/settings_panel.h"
#include "media/media.h"
#include "scores/codec.h"
#include "scores/hiscores.h"
#include "scores/login.h"
#include "online/online_scores.h"
#include "scores/name_entry.h"
#include "scores/score_file.h"
#include "shell/closing.h"
#include "shell/setup_file.h"
#include "shell/title.h"

#include <cstdint>

StartupState Startup;

namespace {

const char* const LOG_DASHES = "----------------------------";

// An installed or read-only copy writes into the user's folder. The first
// time it does, that folder takes the data tree's own setup file and score
// file (the runs and the saved login), so what was played in the tree is not
// hidden. A folder holding either file has been written before and is the
// user's own: it is never seeded again. The working folder is the data tree.
void SeedUserFolder() {
    if (GameInfo.UserFolder.empty()) return;
    const std::string setup = GameInfo.UserFolder + SETUP_NAME;
    const std::string scores = GameInfo.UserFolder + SCORE_FILE_NAME;
    if (PathKind(setup) != 0 || PathKind(scores) != 0) return;
    const struct {
        std::string from;
        std::string to;
        const char* name;
    } copies[] = {{SETUP_NAME, setup, SETUP_NAME}, {GameFolderName() + SCORE_FILE_NAME, scores, SCORE_FILE_NAME}};
    std::string copied;
    for (const auto& copy : copies) {
        if (PathKind(copy.from) != 1) continue;
        if (!CopyFile(copy.from, copy.to)) {
            LogLine("\tCould not copy " + copy.from + " into " + GameInfo.UserFolder);
            continue;
        }
        copied += (copied.empty() ? "" : ", ") + std::string(copy.name);
    }
    if (!copied.empty()) LogLine("\tCopied from the data tree : " + copied);
}

// The setup file is written whenever the panel opens or closes and on Apply.
// One that cannot be written stays as it was; the game goes on.
void SaveSettings() {
    if (!WriteSetupFile()) LogLine("\tSettings not saved : Setup.ini could not be written");
}

}  // namespace

void InstallFrameHooks() {
    FrameHooks.SaveSettings = SaveSettings;
    FrameHooks.CloseRequested = ClosingScreen;
    FrameHooks.Terminate = QuitOnSignal;
    FrameHooks.LoadStoredScores = LoadScores;
}

void ResetProgramState() {
    BuildWindowTitle();
    Draw.BackgroundColour = {1.0f, 0.0f, 0.2f};
    Draw.BackgroundTarget = {1.0f, 0.0f, 0.2f};
    FillCredits();
    Display.DisplayWidth = 800;
    Display.DisplayHeight = 600;
    Display.VirtualWidth = 1280;
    Display.VirtualHeight = 960;
    Frame.GameState = GAME_STATE_TITLE;
    Frame.GameStartTime = 0;
    Title.Difficulty = 0;
    Login = LoginState{};
    Online = OnlineState{};
    // Only a server named on the command line switches the Online tab on.
    if (!Startup.OnlineHost.empty()) {
        Login.OnlineEnabled = 1;
        Online.ServerHost = Startup.OnlineHost;
        Online.ServerPort = Startup.OnlinePort;
    }
    NameEntry.PlayerName = "Player";
    DefaultSettings();
    DefaultBindings();
}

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
    InstallFrameHooks();
    if (Startup.DataFolder.empty()) ChangeDirectory(ProgramDirectory());

    BuildWindowTitle();
    SetWindowTitle(GameInfo.WindowTitle);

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
    const bool inDataTree = ChangeDirectory(Startup.DataFolder.empty() ? "Files/" : Startup.DataFolder);
    if (inDataTree) OpenDebugLog();
    LogLine("Corvello's Weekcraft Engine");
    LogLine(LOG_DASHES);
    LogLine("Week #" + std::to_string(GameInfo.WeekNumber));
    LogLine(LOG_DASHES);
    LogLine(GameInfo.WindowTitle);
    LogLine(LOG_DASHES);
    LogLine("");
    LogLine("Loading");
    // Which folder takes the setup file, this log, the scores and screenshots.
    LogLine("\tWriting into : " + (GameInfo.UserFolder.empty() ? CurrentDirectory() : GameInfo.UserFolder));
    if (inDataTree) SeedUserFolder();

    Config.AudioDriverList = AudioDriverNames();
    SetupFile.DriverChosen = 0;
    ReadSetupFile();
    ChooseAudioDriver();
    LogLine("");
    LogLine("\tRequested Resolution : " + std::to_string(Config.Settings[SETTING_SCREEN_WIDTH]) + "x" +
            std::to_string(Config.Settings[SETTING_SCREEN_HEIGHT]));
    LogLine("\tSetup Loaded");
    LogLine("");
    LogLine("Grabbing Previous Scores");
    LogLine("");

    ChangeDirectory(GameFolderName());
    // The window's icon, from the game folder; without the file the window has none.
    SetWindowIcon(LoadPixmap(STARTUP_WINDOW_ICON));
    Startup.LoadStart = Millis();
    ApplyGraphicsSettings();

    Frame.GameState = GAME_STATE_TITLE;
    Hiscores.BadgeCount = HISCORE_DEFAULT_BADGES;
    Panel.ControlPlayers = 4;
    LogLine("Finished Loading");
    WaitLoadingMinimum(Startup.LoadStart);
}

void RunProgram() {
    StartProgram();
    TitleScreen();
    ClosingScreen();
}
