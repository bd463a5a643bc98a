// The hiscore screen: ranks a list of score records for one difficulty into
// the 25-row table, draws the history graph along the bottom of the screen,
// the table in the title screen's panel and the details of the chosen run,
// and prunes a shown list to its 50 newest runs plus its 25 best. Each is an
// operation of its own; the screens call them in that order.
#pragma once

#include "scores/score_file.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

constexpr int HISCORE_TABLE_ROWS = 25;
// A shown table keeps at most this many newest runs of its filter, plus any
// older runs among its best.
constexpr int HISCORE_KEPT_RUNS = 50;
constexpr int HISCORE_GRAPH_SCROLL_MAX = 1000;
constexpr int HISCORE_GRAPH_SCROLL_STEP = 8;
constexpr int HISCORE_GRAPH_HEIGHT = 150;
constexpr int HISCORE_COLUMN_STEP = 18;
// SelectionIndex values from this on choose a table row rather than a graph column.
constexpr int HISCORE_ROW_CHOICE = 1000;
constexpr int HISCORE_NAME_CHARS = 24;
constexpr int HISCORE_DEFAULT_BADGES = 16;
// The graph marker's cell of the icon sheet.
constexpr int HISCORE_MARKER_FRAME = 7;

struct HiscoreState {
    // Rows 1..25: index into the list last ranked, or -1 for an empty row.
    // Valid only for the list of the last call (pruning renumbers it).
    std::array<int, HISCORE_TABLE_ROWS + 1> TopTable{};
    // The run whose details are shown (a copy, so pruning cannot pull it away).
    std::optional<Scores> SelectedRecord;
    // 0 nothing chosen; n the n-th matching run in list order (graph);
    // 1000 + n table row n.
    int SelectionIndex = 0;
    // Pixels the graph is shifted right to show older runs, 0..1000.
    int GraphScroll = 0;
    // The graph's full height from the last ranking: its best score, never 0.
    int64_t GraphMaxScore = 1;
    // Row 1 of the last local table (filter mode 0 or more).
    std::optional<Scores> BestRecord;
    // Badge icons in the details.
    int BadgeCount = HISCORE_DEFAULT_BADGES;
};

extern HiscoreState Hiscores;

// Ranks `list` for the filter into TopTable; for a local filter (mode 0 or
// more) its best run becomes BestRecord. Returns the low 32 bits of the best
// matching Score, 0 when none matches.
int RankScores(const std::vector<Scores>& list, int mode, int level, int flags);

// Draws the history graph, the rows of the last ranking of `list` and the
// chosen run's details; changes nothing but the choice and the graph's scroll.
void DrawScoreTable(const std::vector<Scores>& list, int x, int width, int mode, int level, int flags);

// Removes from `list` the filter's runs past its 50 newest that the last
// ranking left out of the table, and renumbers TopTable to match.
void PruneShownScores(std::vector<Scores>& list, int mode, int level, int flags);

// The runs of a newest-first list that the shown table of their own filter
// would prune: every filter keeps its 50 newest runs and its 25 best.
std::vector<bool> ScoresToPrune(const std::vector<Scores>& list);

// Removes from a newest-first list what ScoresToPrune marks.
void PruneScores(std::vector<Scores>& list);
