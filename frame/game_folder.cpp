// Whether the working folder is the game folder. Apart from the game's names
// in game_info.cpp because it asks the media layer for the working folder.
#include "frame/game_info.h"

#include "media/media.h"

#include <string>

bool InGameFolder() {
    const std::string here = CurrentDirectory();
    const std::string tail = "/" + GameFolderName();
    return here.size() >= tail.size() && here.compare(here.size() - tail.size(), tail.size(), tail) == 0;
}
