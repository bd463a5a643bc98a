// The name entry screen and the one-frame line editor behind it. A name may
// hold any character from 32 to 255 except "|": a bar would split the stored
// score line's fields, and codes above 255 do not survive the score codec.
#include "scores/name_entry.h"

#include "frame/assets.h"
#include "frame/draw_helpers.h"
#include "frame/frame.h"
#include "media/media.h"
#include "shell/program.h"

NameEntryState NameEntry;

namespace {

void PollNameEntryInput() {
    if (NameEntry.PollInput != nullptr) NameEntry.PollInput();
    else PumpEvents();
}

bool AnyFinishInputHeld() {
    return KeyIsDown(KEY_ESCAPE) || KeyIsDown(KEY_RETURN) || MouseIsDown(1);
}

// Waits, without drawing, until Escape, Return and mouse button 1 are all up.
void WaitForFinishInputReleased() {
    PollNameEntryInput();
    while (AnyFinishInputHeld()) {
        SleepMs(10);
        PollNameEntryInput();
    }
}

}  // namespace

bool NameCharAccepted(int code) {
    return code >= NAME_CHAR_MIN && code <= NAME_CHAR_MAX && code != NAME_CHAR_REFUSED;
}

std::string EditLine(const std::string& text) {
    std::string result = text;
    int code = NextChar();
    if (NameCharAccepted(code)) result += Chr(code);
    // However many presses were counted, one Backspace per frame.
    if (KeyHitCount(KEY_BACKSPACE) > 0 && !result.empty()) result.pop_back();
    return result;
}

void EnterName() {
    // The key that ended the run must not end the entry at once.
    FlushInput();
    WaitForFinishInputReleased();

    const int centreX = Program.VirtualWidth / 2;
    const int centreY = Program.VirtualHeight / 2;
    bool finished = false;
    while (!finished) {
        Cls();
        DrawBackground();
        Program.PlayerName = EditLine(Program.PlayerName);

        SetColourAlpha(0, 255, 0, KEEP_ALPHA);
        SetDrawFont(Assets.Fonts[6]);
        PrintText(centreX, centreY - 100, "Enter Your Name", 1, 1);

        SetDrawFont(Assets.Fonts[5]);
        const bool cursorOn = (static_cast<unsigned>(Millis()) % NAME_CURSOR_PERIOD_MS) < NAME_CURSOR_ON_MS;
        const std::string cursor = cursorOn ? "_" : " ";
        // The name without its cursor is what stays centred.
        const int left = centreX - TextWidthOf(Program.PlayerName) / 2;
        PrintText(left, centreY, Program.PlayerName + cursor, 0, 1);

        finished = KeyHitCount(KEY_RETURN) > 0 || MouseIsDown(1) || KeyIsDown(KEY_ESCAPE);
        EndFrame(1);
    }

    SeedRandom(Millis());
    WaitForFinishInputReleased();
}
