// The hiscore screen over a list of score records: ranking into the 25-row
// table (on every pass of the title, so the best local run is known even
// while hidden), the history graph, the table rows, the chosen run's details
// with its badges, and the pruning of old runs that rank nowhere.
#include "scores/hiscores.h"

#include "frame/assets.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "media/media.h"
#include "scores/timestamps.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <map>
#include <tuple>
#include <utility>

HiscoreState Hiscores;

namespace {

constexpr int NO_RECORD = -1;

bool Matches(const Scores& r, int mode, int level, int flags) {
    return r.Level == level && r.GameMode == mode && r.GameFlags == flags;
}

// The low 32 bits of a score, as the screen's result keeps it.
int64_t Low32(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// score x 150 / maxScore without overflowing on huge scores.
int64_t GraphHeight(int64_t score, int64_t maxScore) {
    __extension__ using Wide = __int128;
    Wide s = static_cast<Wide>(score) * HISCORE_GRAPH_HEIGHT / static_cast<Wide>(maxScore);
    if (s > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
    if (s < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(s);
}

using RunTable = std::array<int, HISCORE_TABLE_ROWS + 1>;

// The table of the best runs among `runs` (indices into list, in list
// order): slots 1..25 hold indices, highest Score first; of equal scores the
// one earlier in the list (the newer run) stays above.
RunTable BestRuns(const std::vector<Scores>& list, const std::vector<size_t>& runs) {
    RunTable table;
    table.fill(NO_RECORD);
    for (const size_t i : runs) {
        const Scores& r = list[i];
        int freeSlot = 0;
        int pos = 0;
        for (int j = HISCORE_TABLE_ROWS; j >= 1; j--) {
            const int held = table[static_cast<size_t>(j)];
            if (held == NO_RECORD) freeSlot = j;
            else if (list[static_cast<size_t>(held)].Score < r.Score) pos = j;
        }
        if (pos == 0 && freeSlot > 0) pos = freeSlot;
        if (pos == 0) continue;
        for (int j = HISCORE_TABLE_ROWS; j >= pos + 1; j--) {
            const int above = table[static_cast<size_t>(j - 1)];
            if (above != NO_RECORD) table[static_cast<size_t>(j)] = above;
        }
        table[static_cast<size_t>(pos)] = static_cast<int>(i);
    }
    return table;
}

bool InTopTable(int index) {
    for (int j = 1; j <= HISCORE_TABLE_ROWS; j++)
        if (Hiscores.TopTable[static_cast<size_t>(j)] == index) return true;
    return false;
}

float F(int64_t value) { return static_cast<float>(value); }

// Draws the panel and the history graph; returns the chosen run's index (or NO_RECORD).
int DrawGraph(const std::vector<Scores>& list, int x, int w, int mode, int level, int flags, int64_t maxScore) {
    const int W = Display.VirtualWidth;
    const int H = Display.VirtualHeight;
    SetZoom(1);
    ResetDrawState();
    SetColourAlpha(0, 0, 0, 0.6f);
    DrawRect(F(x + 7), F(H - 585), F(w + 2), 575);
    SetColourAlpha(0, 0, 80, 1);
    DrawLine(F(x + 7), F(H - 160), F(W - 8), F(H - 160));

    int selected = NO_RECORD;
    int count = 0;
    int64_t gx = static_cast<int64_t>(W) - 24 + Hiscores.GraphScroll;
    bool havePrevious = false;
    float previousX = 0;
    float previousY = 0;
    for (size_t i = 0; i < list.size(); i++) {
        const Scores& r = list[i];
        if (!Matches(r, mode, level, flags)) continue;
        count++;
        if (count == Hiscores.SelectionIndex && selected == NO_RECORD) selected = static_cast<int>(i);
        if (gx <= x + 1) continue;

        const int64_t s = GraphHeight(r.Score, maxScore);
        const float pointX = F(gx);
        const float pointY = F(H - 10) - F(s);
        SetColourAlpha(255.0f - F(s), 255, 80, 1);
        DrawSprite(Assets.IconsSmooth, pointX - 8, pointY - 8, HISCORE_MARKER_FRAME, SPRITES_MAIN);
        SetColourAlpha(255, 80.0f + F(s), 80, 1);
        if (havePrevious) DrawLine(pointX, pointY, previousX, previousY);
        SetColourAlpha(0, 0, 0, 0.3f);
        DrawLine(F(gx - 9), F(H - 160), F(gx - 9), F(H - 11));
        havePrevious = true;
        previousX = pointX;
        previousY = pointY;
        const int columnLeft = static_cast<int>(gx - 9);
        if (MouseOver(columnLeft, H - 160, 19, HISCORE_GRAPH_HEIGHT)) {
            selected = static_cast<int>(i);
            if (MouseIsDown(1)) Hiscores.SelectionIndex = count;
        }
        if (selected == static_cast<int>(i)) {
            SetColourAlpha(255, 255, 255, 0.3f);
            DrawRect(F(gx - 9), F(H - 160), 19, HISCORE_GRAPH_HEIGHT);
        }
        gx -= HISCORE_COLUMN_STEP;
    }

    // One scroll step per call while the pointer rests on either end of the graph.
    if (MouseOver(W - (w + 32), H - 160, 64, HISCORE_GRAPH_HEIGHT) && Hiscores.GraphScroll < HISCORE_GRAPH_SCROLL_MAX)
        Hiscores.GraphScroll += HISCORE_GRAPH_SCROLL_STEP;
    if (MouseOver(W - 32, H - 160, 62, HISCORE_GRAPH_HEIGHT) && Hiscores.GraphScroll > 0)
        Hiscores.GraphScroll -= HISCORE_GRAPH_SCROLL_STEP;
    return selected;
}

void DrawDetails(const Scores& r, int x, int w, int mode) {
    const int H = Display.VirtualHeight;
    // Online records sit on an opaque green card, local ones on translucent white.
    if (mode < 0) SetColourAlpha(125, 180, 125, 1);
    else SetColourAlpha(255, 255, 255, 0.6f);
    DrawRect(F(x + 3), F(H - 729), F(w), 140);

    SetDrawFont(Assets.Fonts[FONT_TEXT]);
    SetColourAlpha(80, 80, 0);
    PrintText(x + 9, H - 725, r.Name, 0, 0);
    SetColourAlpha(0, 0, 80);
    PrintText(x + w + 1, H - 704, Str(r.Score), 2, 0);

    SetDrawFont(Assets.Fonts[FONT_DETAIL]);
    SetColourAlpha(0, 80, 0);
    if (r.Best[30] == 1) PrintText(x + 9, H - 679, "Complete!", 0, 1);

    SetColourAlpha(0, 0, 0);
    SetDrawFont(Assets.Fonts[FONT_SMALL]);
    PrintText(x + 9, H - 593, TimestampDate(r.Timestamp) + ", " + TimestampTime(r.Timestamp), 0, 2);

    SetZoom(0.28f);
    SetColourAlpha(255, 255, 255);
    // Badges has room for 30 flags; an unearned badge is not drawn at all.
    const int badges = Hiscores.BadgeCount < 30 ? Hiscores.BadgeCount : 30;
    for (int k = 1; k <= badges; k++) {
        SetColourAlpha(255, 255, 255, 1);
        if (TestBit(r.Badges, k) == 1)
            DrawSprite(Assets.BadgesImage, F(x + 11 + 20 * (k - 1)), F(H - 639), k - 1, SPRITES_MAIN);
    }
    SetZoom(1);
}

}  // namespace

std::vector<bool> ScoresToPrune(const std::vector<Scores>& list) {
    // Each filter's runs in list order.
    std::map<std::tuple<int32_t, int32_t, int32_t>, std::vector<size_t>> filters;
    for (size_t i = 0; i < list.size(); i++) filters[{list[i].Level, list[i].GameMode, list[i].GameFlags}].push_back(i);
    std::vector<bool> doomed(list.size(), false);
    for (const auto& [filter, runs] : filters) {
        if (runs.size() <= static_cast<size_t>(HISCORE_KEPT_RUNS)) continue;
        const RunTable best = BestRuns(list, runs);
        for (size_t n = HISCORE_KEPT_RUNS; n < runs.size(); n++)
            doomed[runs[n]] = std::find(best.begin() + 1, best.end(), static_cast<int>(runs[n])) == best.end();
    }
    return doomed;
}

void PruneScores(std::vector<Scores>& list) {
    const std::vector<bool> doomed = ScoresToPrune(list);
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); i++) {
        if (doomed[i]) continue;
        if (kept != i) list[kept] = std::move(list[i]);
        kept++;
    }
    list.resize(kept);
}

int RankScores(const std::vector<Scores>& list, int mode, int level, int flags) {
    std::vector<size_t> runs;
    int64_t maxScore = 0;
    for (size_t i = 0; i < list.size(); i++) {
        if (!Matches(list[i], mode, level, flags)) continue;
        runs.push_back(i);
        maxScore = std::max(maxScore, list[i].Score);
    }
    Hiscores.TopTable = BestRuns(list, runs);
    // All 64 bits: cut to 32, a score of 2^31 or more (the table shows 12
    // digits) would turn the graph's height negative or 0.
    Hiscores.GraphMaxScore = maxScore == 0 ? 1 : maxScore;
    const int best = Hiscores.TopTable[1];
    if (best == NO_RECORD) return 0;
    if (mode >= 0) Hiscores.BestRecord = list[static_cast<size_t>(best)];
    return static_cast<int>(Low32(list[static_cast<size_t>(best)].Score));
}

void DrawScoreTable(const std::vector<Scores>& list, int x, int width, int mode, int level, int flags) {
    const int H = Display.VirtualHeight;
    int selected = DrawGraph(list, x, width, mode, level, flags, Hiscores.GraphMaxScore);
    SetDrawFont(Assets.Fonts[FONT_SMALL]);
    for (int i = 1; i <= HISCORE_TABLE_ROWS; i++) {
        const int held = Hiscores.TopTable[static_cast<size_t>(i)];
        if (held == NO_RECORD) continue;
        const Scores& r = list[static_cast<size_t>(held)];
        const int y = H - 589 + 17 * (i - 1);
        if (i == Hiscores.SelectionIndex - HISCORE_ROW_CHOICE && selected == NO_RECORD) selected = held;
        SetColourAlpha(255, 255, 255, 1);
        if (MouseOver(x + 9, y, width, 18)) {
            selected = held;
            if (MouseIsDown(1)) Hiscores.SelectionIndex = HISCORE_ROW_CHOICE + i;
        }
        PrintText(x + 9, y, Left(r.Name, HISCORE_NAME_CHARS), 0, 0);
        PrintText(x + width + 1, y, Right("000000000000" + Str(r.Score), 12), 2, 0);
        if (selected == held) {
            SetColourAlpha(255, 255, 255, 0.3f);
            DrawRect(F(x + 9), F(y), F(width), 17);
        }
    }
    if (selected != NO_RECORD) {
        Hiscores.SelectedRecord = list[static_cast<size_t>(selected)];
        DrawDetails(*Hiscores.SelectedRecord, x, width, mode);
    } else {
        Hiscores.SelectedRecord.reset();
    }
}

void PruneShownScores(std::vector<Scores>& list, int mode, int level, int flags) {
    std::vector<int> newIndex(list.size(), NO_RECORD);
    std::vector<Scores> kept;
    kept.reserve(list.size());
    int count = 0;
    for (size_t i = 0; i < list.size(); i++) {
        if (Matches(list[i], mode, level, flags) && ++count > HISCORE_KEPT_RUNS && !InTopTable(static_cast<int>(i)))
            continue;
        newIndex[i] = static_cast<int>(kept.size());
        kept.push_back(std::move(list[i]));
    }
    const bool pruned = kept.size() != list.size();
    list = std::move(kept);
    if (!pruned) return;
    for (int& held : Hiscores.TopTable)
        if (held != NO_RECORD) held = newIndex[static_cast<size_t>(held)];
}
