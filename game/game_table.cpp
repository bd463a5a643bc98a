// The game table's routines: the runner plays, its assets load after the
// common ones, its floating score texts move first in every frame, and the
// title shows its logo. The version and where the installed data lies come
// from the build.
#include "game/game_names.h"

#include "frame/game_info.h"
#include "game/game_assets.h"
#include "game/ores.h"
#include "game/runner.h"

namespace {

int GameLogo() { return GameAssets.GameLogo; }

}  // namespace

void DescribeGame() {
    NameGame();
    GameInfo.Version = SHREW_VERSION;
    GameInfo.InstalledData = SHREW_DATA_FROM_PROGRAM;
    GameInfo.LoadAssets = LoadGameAssets;
    GameInfo.PlayGame = RunGame;
    GameInfo.UpdateFloatingTexts = UpdateOres;
    GameInfo.TitleLogo = GameLogo;
}
