// The name entry screen: the text-field editor on the player's name, one
// frame at a time, until Return, Escape or mouse button 1 ends it.
#include "scores/name_entry.h"

#include "controls/text_field.h"
#include "frame/assets.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "frame/frame.h"
#include "media/media.h"
#include "scores/score_file.h"

NameEntryState NameEntry;

namespace {

bool AnyFinishInputHeld() {
    return KeyIsDown(KEY_ESCAPE) || KeyIsDown(KEY_RETURN) || MouseIsDown(1);
}

// Waits, without drawing, until Escape, Return and mouse button 1 are all up.
void WaitForFinishInputReleased() {
    PumpEvents();
    // A termination signal is answered by the next frame, not after a key.
    while (AnyFinishInputHeld() && !TerminationRequested()) {
        SleepMs(10);
        PumpEvents();
    }
}

}  // namespace

void EnterName() {
    // The key that ended the run must not end the entry at once.
    FlushInput();
    WaitForFinishInputReleased();

    NameEntry.Open = true;
    NameEntry.OfferedName = NameEntry.PlayerName;
    const int centreX = Display.VirtualWidth / 2;
    const int centreY = Display.VirtualHeight / 2;
    bool finished = false;
    while (!finished) {
        Cls();
        DrawBackground();
        // A name holding the separator would read back as another record.
        NameEntry.PlayerName = EditLine(NameEntry.PlayerName, SCORE_BEST_SEPARATOR);

        SetColourAlpha(0, 255, 0, KEEP_ALPHA);
        SetDrawFont(Assets.Fonts[FONT_LARGE]);
        PrintText(centreX, centreY - 100, "Enter Your Name", 1, 1);

        SetDrawFont(Assets.Fonts[FONT_HUGE]);
        const bool cursorOn = (static_cast<unsigned>(Millis()) % NAME_CURSOR_PERIOD_MS) < NAME_CURSOR_ON_MS;
        const std::string cursor = cursorOn ? "_" : " ";
        // The name without its cursor is what stays centred.
        const int left = centreX - TextWidthOf(NameEntry.PlayerName) / 2;
        PrintText(left, centreY, NameEntry.PlayerName + cursor, 0, 1);

        finished = KeyHitCount(KEY_RETURN) > 0 || MouseIsDown(1) || KeyIsDown(KEY_ESCAPE);
        EndFrame(1);
    }
    NameEntry.Open = false;

    SeedRandom(Millis());
    WaitForFinishInputReleased();
}

void InterruptNameEntry() {
    if (!NameEntry.Open) return;
    if (NameEntry.PlayerName.empty()) NameEntry.PlayerName = NameEntry.OfferedName;
    NameEntry.Open = false;
}
