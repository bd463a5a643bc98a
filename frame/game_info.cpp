// The game's names within its series.
#include "frame/game_info.h"

#include "media/media.h"

#include <string>

GameInfoState GameInfo;

std::string GameFolderName() {
    const std::string padded = "000" + std::to_string(GameInfo.WeekNumber);
    return padded.substr(padded.size() - 3) + "/";
}

bool InGameFolder() {
    const std::string here = CurrentDirectory();
    const std::string tail = "/" + GameFolderName();
    return here.size() >= tail.size() && here.compare(here.size() - tail.size(), tail.size(), tail) == 0;
}

std::string UserFile(const std::string& name, const std::string& usual) {
    return GameInfo.UserFolder.empty() ? usual : GameInfo.UserFolder + name;
}

void BuildWindowTitle() {
    GameInfo.WindowTitle =
        "#" + std::to_string(GameInfo.WeekNumber) + " : " + GameInfo.TitleLine1 + " " + GameInfo.TitleLine2;
}
