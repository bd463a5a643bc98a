// The title loop as it stands until the full title screen arrives: the striped
// background with the game's two title words, every framework key answered by
// the frame routine, and Escape to leave.
#include "shell/title.h"

#include "frame/draw_helpers.h"
#include "frame/frame.h"
#include "media/media.h"
#include "shell/program.h"

void TitleScreen() {
    while (true) {
        BeginFrame(1);
        ResetDrawState();
        DrawBackground();

        const int centreX = Program.VirtualWidth / 2;
        const int centreY = Program.VirtualHeight / 2;
        SelectFont(2, 8);
        SetColourAlpha(255, 255, 255, 1);
        PrintText(centreX, centreY - 60, Program.TitleLine1, 1, 1);
        PrintText(centreX, centreY + 40, Program.TitleLine2, 1, 1);
        SelectFont(2, 3);
        SetColourAlpha(180, 255, 180);
        PrintText(4, 4, "Hit [Tab] for settings", 0, 0);
        PrintText(centreX, Program.VirtualHeight - 60, "Escape to leave", 1, 1);

        EndFrame(1);
        // Held rather than hit, so Escape held as the screen first appears leaves at once.
        if (KeyIsDown(KEY_ESCAPE)) return;
    }
}
