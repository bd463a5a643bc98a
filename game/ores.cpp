// Floating score texts: each collected amount rises 0.25 units a frame and
// fades out over ORE_LIFE frames. The frame routine updates them first in
// every frame, so they are drawn over the screen's own picture on any screen
// and outlive the game that started them.
#include "game/ores.h"

#include "frame/assets.h"
#include "frame/draw_helpers.h"
#include "game/runner.h"
#include "media/media.h"

#include <algorithm>
#include <cstdint>
#include <limits>

OreState Ores;

void AddOre(int n, int x, int y, int r, int g, int b) {
    // The score saturates rather than wrapping into negatives.
    int64_t score = int64_t{Runner.CurrentScore} + n;
    Runner.CurrentScore = static_cast<int>(
        std::clamp<int64_t>(score, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    ore o;
    o.n = n;
    o.x = static_cast<float>(x);
    o.y = static_cast<float>(y);
    o.t = ORE_LIFE;
    o.r = r;
    o.g = g;
    o.b = b;
    Ores.OreList.push_back(o);
}

void UpdateOres() {
    SetDrawFont(Assets.Fonts[FONT_SMALL]);
    ResetDrawState();
    std::list<ore>& list = Ores.OreList;
    for (auto it = list.begin(); it != list.end();) {
        ore& o = *it;
        o.t -= 1;
        o.y -= ORE_RISE;
        SetColourAlpha(static_cast<float>(o.r), static_cast<float>(o.g), static_cast<float>(o.b),
                       std::clamp(static_cast<float>(o.t) / ORE_LIFE, 0.0f, 1.0f));
        PrintText(Trunc(o.x), Trunc(o.y), Str(o.n), 1, 1);
        if (o.t <= 0) it = list.erase(it);
        else ++it;
    }
}
