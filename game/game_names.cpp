// The game's names in the game table. Nothing here touches the platform: the
// score server links this file to key its scores to the same game.
#include "game/game_names.h"

#include "frame/game_info.h"

#include <iterator>

namespace {

// The About tab, line 1 first.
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
    // Lines 19-22 are the fonts' credits the framework adds: the faces the data
    // tree actually ships, in lines that fit the About panel.
    nullptr, nullptr, nullptr, nullptr,
    "All other graphics by Corvello",
    "",
    "Sound",
    "Music Arranged by Corvello",
    "Sound Effects by Corvello",
};

}  // namespace

void NameGame() {
    GameInfo.WeekNumber = 266;
    GameInfo.TitleLine1 = "Ultra Merry";
    GameInfo.TitleLine2 = "Nimble Shrew";
    GameInfo.ProgramName = "nimble-shrew";
    GameInfo.HelpLine = "Ultra Merry Nimble Shrew: hold Right to run, tap Up to jump the spikes, catch the coins.";
    GameInfo.CreditsText.assign(std::begin(CREDITS_TEXT), std::end(CREDITS_TEXT));
    GameInfo.EntryNames = {"Easy", "Medium", "Hard"};
}
