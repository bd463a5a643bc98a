// What names this game within its weekly series: the week number, the two
// title words and the window caption built from them, and the game folder
// named after the week. The frame floor is the lowest that reads them (the
// asset loader, screenshots, the pause menu's scatter); the score codec and
// the setup file above read them too.
#pragma once

#include <string>

struct GameInfoState {
    int WeekNumber = 266;
    std::string TitleLine1 = "Ultra Merry";
    std::string TitleLine2 = "Nimble Shrew";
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
