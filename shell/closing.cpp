// The closing screen: settings and scores are saved before anything is shown,
// then one still picture stays on screen while the player lets go of every
// input and presses one, and the process ends with status 0.
#include "shell/closing.h"

#include "controls/bindings.h"
#include "frame/assets.h"
#include "frame/debug_log.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "media/media.h"
#include "scores/name_entry.h"
#include "scores/score_file.h"
#include "shell/setup_file.h"

#include <cstdlib>
#include <string>

namespace {

struct ClosingLine {
    int offset;
    int r;
    int g;
    int b;
    const char* text;
};

const ClosingLine CLOSING_LINES[] = {
    {40, 255, 255, 180, "Why not take the next few minutes to hop back to the site"},
    {80, 255, 255, 180, "where you found this game, and leave a comment."},
    {130, 255, 255, 180, "Good or bad, every little helps."},
    {180, 255, 210, 180, "There are so many wonderful homebrew communities"},
    {220, 255, 210, 180, "and developers out there, who bring you hundreds"},
    {260, 255, 210, 180, "of free games, every month."},
    {320, 255, 255, 180, "Give a little back."},
    {380, 180, 255, 255, "Feedback is King"},
};

void SaveAndSayGoodbye() {
    WriteSetupFile();
    // A close during the name entry stores the finished run first, under the
    // name as typed so far.
    InterruptNameEntry();
    AddPendingRun();
    SaveScores();
    LogLine("Closing Up");
    LogLine("");
    LogLine("Bye!");
    LogLine("");
    LogLine("Play again, soon!!");
}

[[noreturn]] void EndProgram() {
    CloseDisplay();
    CloseDebugLog();
    ExitProgram(0);
}

void DrawClosingPicture() {
    Cls();
    BeginFrame(1);
    DrawBackground();
    DrawImageAt(Assets.FrameworkLogo, 256, 256, 0);
    DrawImageAt(Assets.SiteLogo, static_cast<float>(Display.VirtualWidth - 256), 256, 0);

    SelectFont(1, 6);
    SetColourAlpha(180, 255, 255);
    PrintText(Display.VirtualWidth / 2, Display.VirtualHeight / 2, "Thanks for Playing", 1, 1);

    SelectFont(2, 5);
    for (const ClosingLine& line : CLOSING_LINES) {
        SetColourAlpha(static_cast<float>(line.r), static_cast<float>(line.g), static_cast<float>(line.b));
        PrintText(40, Display.VirtualHeight / 2 + line.offset, line.text, 0, 0);
    }
}

}  // namespace

ClosingState Closing;

bool ClosingInputActive() {
    PumpEvents();
    if (TerminationRequested()) return true;
    if (AnyInputCode() > 0) return true;
    if (MouseIsDown(1) || MouseIsDown(2)) return true;
    if (KeyIsDown(KEY_F4) && (KeyIsDown(KEY_LALT) || KeyIsDown(KEY_RALT))) return true;
    return CloseRequested();
}

void ClosingScreen() {
    ShowPointer();
    SaveAndSayGoodbye();

    DrawClosingPicture();
    Flip(-1);

    // Whatever brought us here (Escape, Alt+F4) is usually still held: wait
    // for it to be let go, but no longer than about two seconds.
    Closing.ReleaseTests = 0;
    bool active = true;
    while (active && Closing.ReleaseTests < CLOSING_RELEASE_TESTS && !TerminationRequested()) {
        active = ClosingInputActive();
        SleepMs(CLOSING_RELEASE_SLEEP_MS);
        Closing.ReleaseTests++;
    }

    Closing.PressTests = 1;
    while (!ClosingInputActive()) {
        SleepMs(CLOSING_PRESS_SLEEP_MS);
        Closing.PressTests++;
    }

    EndProgram();
}

void QuitOnSignal() {
    SaveAndSayGoodbye();
    EndProgram();
}
