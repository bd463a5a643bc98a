// Acorn Catch in the game table: its names and number (which name its data
// folder and key its scores), its title entries, help and About lines, and
// its routines. Everything else the framework does for it.
#include "acorn_catch.h"

#include "frame/game_info.h"
#include "media/media.h"

#include <iterator>

namespace {

const char* const CREDITS[] = {
    "Acorn Catch",
    "An example game of the framework",
    "",
    "Catch the acorns as they fall,",
    "golden ones are worth five.",
    "Miss an acorn, or catch a cone,",
    "and a heart is gone.",
    "",
    "Made on the framework of",
    "Ultra Merry Nimble Shrew",
    "",
    // The framework's lines naming the fonts it ships.
    nullptr, nullptr, nullptr, nullptr,
    "",
    "Pictures and sounds made by its build",
};

int OrchardLogo() { return Orchard.Logo; }

}  // namespace

void LoadOrchardAssets() {
    Orchard.Sprites = LoadAnimImageFile("sprites.png", 64, 64, 0, 6, IMAGE_MASKED | IMAGE_FILTERED);
    Orchard.Squirrel = LoadAnimImageFile("squirrel.png", 128, 128, 0, 3, IMAGE_MASKED | IMAGE_FILTERED);
    Orchard.Logo = LoadImageFile("logo.png", IMAGE_MASKED | IMAGE_FILTERED);
}

void DescribeAcornCatch() {
    GameInfo.WeekNumber = 301;
    GameInfo.TitleLine1 = "Acorn";
    GameInfo.TitleLine2 = "Catch";
    GameInfo.ProgramName = "acorn-catch";
    GameInfo.Version = "1.0";
    GameInfo.HelpLine = "Acorn Catch: Left and Right move the squirrel under the falling acorns; mind the cones.";
    GameInfo.CreditsText.assign(std::begin(CREDITS), std::end(CREDITS));
    GameInfo.EntryNames = {"Easy", "Medium", "Hard"};
    GameInfo.LoadAssets = LoadOrchardAssets;
    GameInfo.PlayGame = PlayAcornCatch;
    GameInfo.TitleLogo = OrchardLogo;
}
