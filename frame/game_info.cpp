// The game's names within its series. Nothing here touches the platform, so
// the score server links this file without the media layer's files (the
// game-folder check that needs them is in game_folder.cpp).
#include "frame/game_info.h"

#include <string>

GameInfoState GameInfo;

std::string GameFolderName() {
    const std::string padded = "000" + std::to_string(GameInfo.WeekNumber);
    return padded.substr(padded.size() - 3) + "/";
}

std::string UserFile(const std::string& name, const std::string& usual) {
    return GameInfo.UserFolder.empty() ? usual : GameInfo.UserFolder + name;
}

void BuildWindowTitle() {
    GameInfo.WindowTitle =
        "#" + std::to_string(GameInfo.WeekNumber) + " : " + GameInfo.TitleLine1 + " " + GameInfo.TitleLine2;
}
