// The program-wide shell state and its start-up defaults: settings, control
// bindings, background tint, the About tab's credits and the window caption.
#include "shell/program.h"

#include "shell/font_credits.h"
#include "shell/startup.h"

#include <string>

ProgramState Program;

std::string GameFolderName() {
    const std::string padded = "000" + std::to_string(Program.WeekNumber);
    return padded.substr(padded.size() - 3) + "/";
}

void BuildWindowTitle() {
    Program.WindowTitle = "#" + std::to_string(Program.WeekNumber) + " : " + Program.TitleLine1 + " " +
                          Program.TitleLine2;
}

namespace {

// The About tab, line 1 first; index 0 stays empty so line numbers match indices.
const char* const CREDITS_TEXT[] = {
    "A Game by Corvello",
    "corvello.net | weekcraft.org",
    "",
    "-=-=--=-=-=-=-=-=-=-=-",
    "Run little Shrew,",
    "as fast as you can.",
    "",
    "But mind the plumber's lawyers,",
    "they run faster than any shrew can!",
    "-=-=--=-=-=-=-=-=-=-=-",
    "",
    "Credits",
    "",
    "Game",
    "Made with Quenmark",
    "using Corvello's Framework",
    "",
    "Graphics",
    // Lines 19-22 are the font credits of font_credits.h: the faces the data
    // tree actually ships, in lines that fit the About panel.
    nullptr, nullptr, nullptr, nullptr,
    "All other graphics by Corvello",
    "",
    "Sound",
    "Music Arranged by Corvello",
    "Sound Effects by Corvello",
};

}  // namespace

void ResetProgramState() {
    // A week number or title lines set before the reset belong to the build, not the run.
    const int weekNumber = Program.WeekNumber;
    const std::string titleLine1 = Program.TitleLine1;
    const std::string titleLine2 = Program.TitleLine2;
    Program = ProgramState{};
    Program.WeekNumber = weekNumber;
    Program.TitleLine1 = titleLine1;
    Program.TitleLine2 = titleLine2;
    BuildWindowTitle();

    Program.BackgroundColour = {1.0f, 0.0f, 0.2f};
    Program.BackgroundTarget = {1.0f, 0.0f, 0.2f};
    Program.CreditsLines.assign(1, "");
    size_t fontLine = 0;
    for (const char* line : CREDITS_TEXT)
        Program.CreditsLines.emplace_back(line ? line : FONT_CREDIT_LINES[fontLine++]);

    Program.Settings.fill(0);
    Program.Settings[SETTING_FULLSCREEN] = 0;
    Program.Settings[SETTING_RENDERER] = 0;
    Program.Settings[SETTING_SCREEN_WIDTH] = 800;
    Program.Settings[SETTING_SCREEN_HEIGHT] = 600;
    Program.Settings[SETTING_SLOW_SYSTEM] = 0;
    Program.Settings[SETTING_MASTER_VOLUME] = 50;
    Program.Settings[SETTING_SOUND_VOLUME] = 50;
    Program.Settings[SETTING_MUSIC_VOLUME] = 50;
    Program.Settings[SETTING_AUDIO_DRIVER_INDEX] = 0;

    // Player 1: the arrow keys, then Z, X, C and V for the four buttons.
    Program.ControlBindings.fill(0);
    Program.ControlBindings[0] = 38;
    Program.ControlBindings[3] = 37;
    Program.ControlBindings[5] = 39;
    Program.ControlBindings[8] = 40;
    Program.ControlBindings[10] = 90;
    Program.ControlBindings[11] = 88;
    Program.ControlBindings[12] = 67;
    Program.ControlBindings[13] = 86;
}
