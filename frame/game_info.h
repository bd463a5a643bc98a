// The game table: everything that makes a game this game, filled by the game
// before the framework starts and read by the framework wherever it needs a
// name, an asset or the game's own code. The week number, the two title
// words and the window caption built from them, the game folder named after
// the week, the program's name, its help and About lines, the title screen's
// entries, and the game's routines. Every routine has a harmless default, so
// the framework runs (and is tested) with an empty table. The frame floor is
// the lowest that reads it (the asset loader, screenshots, the pause menu's
// scatter); the score codec, the setup file and the title read it too.
#pragma once

#include <string>
#include <vector>

// The table's harmless defaults: a routine that does nothing, and no image.
inline void NoGameRoutine() {}
inline int NoGameImage() { return 0; }

struct GameInfoState {
    // The game's number in its weekly series; names its folder and keys its scores.
    int WeekNumber = 0;
    std::string TitleLine1;
    std::string TitleLine2;
    // The program's file name: its messages on stderr, its folder in the
    // user's data folder.
    std::string ProgramName = "game";
    std::string Version = "0";
    // The installed data tree relative to the installed program's folder,
    // with a trailing slash ("" when the game is never installed).
    std::string InstalledData;
    // One line under the usage line of --help: what the game is.
    std::string HelpLine;
    // The About tab's lines, first line first; a null line takes the next
    // line of the fonts' credits.
    std::vector<const char*> CreditsText;
    // The title screen's entries the player picks between (difficulties);
    // the entry picked is the run's GameMode.
    std::vector<std::string> EntryNames{"Play"};

    // Each time a display has opened, after the common assets and the engine
    // test: the game's own assets.
    void (*LoadAssets)() = NoGameRoutine;
    // Plays one game from the title screen, with Frame.GameState at playing.
    void (*PlayGame)() = NoGameRoutine;
    // First in every frame: the game's floating texts.
    void (*UpdateFloatingTexts)() = NoGameRoutine;
    // The image the title screen shows above its start prompt; 0 for none.
    int (*TitleLogo)() = NoGameImage;

    // "#" + week + " : " + both title lines; built at start-up.
    std::string WindowTitle;
    // Where the program writes its own files. Empty while it writes into its
    // data tree (the setup file, log and screenshots in the tree's root, the
    // scores and the crash marker in the game folder); otherwise the user's
    // folder (absolute, with a trailing slash) that takes all of them, for an
    // installed or read-only copy.
    std::string UserFolder;
};

extern GameInfoState GameInfo;

// The game folder's name: the last three characters of "000" + WeekNumber, then "/".
std::string GameFolderName();

// True when the working folder is the game folder (so "../" is "Files/").
// Without it the program writes nothing: going up from anywhere else would
// land beside the program or above it.
bool InGameFolder();

// Builds WindowTitle from the week number and the title lines.
void BuildWindowTitle();

// The path of a file the program writes: `usual`, the path that reaches it in
// the data tree from the working folder of the moment, or the file `name` in
// the user's folder when there is one.
std::string UserFile(const std::string& name, const std::string& usual);
