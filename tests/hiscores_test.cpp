// The hiscore screen over a list of runs: ranking into the 25-row table
// (ties, filters, the best local run), pruning a shown list to its 50 newest
// runs plus its best, the rows and details it draws, the earned badges,
// choosing a run by pointer, the graph's points and its scroll limits.
#include "frame/frame.h"
#include "frame_test_support.h"

#include "scores/hiscores.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

constexpr int PANEL_X = 800;
constexpr int PANEL_W = 400;

Scores MakeRun(int64_t score, int mode = 0, const std::string& name = "") {
    Scores r;
    r.Score = score;
    r.GameMode = mode;
    r.Name = name.empty() ? "Run" + Str(score) : name;
    return r;
}

class HiscoreScreen : public FrameWorld {
protected:
    void SetUp() override {
        FrameWorld::SetUp();
        Hiscores = HiscoreState{};
    }
    void TearDown() override {
        Hiscores = HiscoreState{};
        FrameWorld::TearDown();
    }
    // One pass of a screen showing the list, as the title screen makes it.
    int Draw(std::vector<Scores>& list, int mode, int visible) {
        const int best = RankScores(list, mode, 0, 0);
        if (visible != 0) {
            DrawScoreTable(list, PANEL_X, PANEL_W, mode, 0, 0);
            PruneShownScores(list, mode, 0, 0);
        }
        return best;
    }
    // The scores of the table's rows, best first.
    std::vector<int64_t> RankedScores(const std::vector<Scores>& list) const {
        std::vector<int64_t> scores;
        for (int i = 1; i <= HISCORE_TABLE_ROWS; i++) {
            int held = Hiscores.TopTable[static_cast<size_t>(i)];
            if (held >= 0) scores.push_back(list[static_cast<size_t>(held)].Score);
        }
        return scores;
    }
    // The 12-digit score texts of the drawn rows, top to bottom.
    static std::vector<std::string> DrawnRowScores() {
        std::vector<std::string> rows;
        for (const DrawnText& t : FrameTestTexts())
            if (t.text.size() == 12 && t.text.find_first_not_of("0123456789") == std::string::npos)
                rows.push_back(t.text);
        return rows;
    }
    static void PointAt(int x, int y) {
        Frame.PointerX = x;
        Frame.PointerY = y;
    }
    // A sheet of solid white cells, centre-handled like the game's own sheets.
    int WhiteSheet(const std::string& name, int cell, int columns, int rows, int frames) {
        TPixmap pixmap;
        pixmap.width = cell * columns;
        pixmap.height = cell * rows;
        pixmap.pixels.assign(static_cast<size_t>(pixmap.width) * static_cast<size_t>(pixmap.height) * 4, 255);
        const std::string path = tree.Game() + name;
        EXPECT_TRUE(SavePng(pixmap, path, 1));
        SetAutoMidHandle(true);
        return LoadAnimImageFile(path, cell, cell, 0, frames, 3);
    }
    // The window pixel under a virtual point (the 800 x 600 window shows 1280 x 960).
    static std::array<int, 3> PixelAt(int x, int y) {
        TPixmap pixel = GrabPixmap(x * 5 / 8, y * 5 / 8, 1, 1);
        if (pixel.pixels.size() < 3) return {-1, -1, -1};
        return {pixel.pixels[0], pixel.pixels[1], pixel.pixels[2]};
    }
    static void ExpectColour(const std::array<int, 3>& pixel, const std::array<int, 3>& colour) {
        for (size_t c = 0; c < 3; c++) EXPECT_NEAR(pixel[c], colour[c], 2) << "channel " << c;
    }
};

TEST_F(HiscoreScreen, TheTableKeepsThe25BestOf26) {
    std::vector<Scores> list;
    // Newest first; the scores in no particular order.
    for (int i = 0; i < 26; i++) list.push_back(MakeRun(((i * 7) % 26 + 1) * 100));
    EXPECT_EQ(Draw(list, 0, 0), 2600);
    std::vector<int64_t> ranked = RankedScores(list);
    ASSERT_EQ(ranked.size(), 25u);
    for (size_t i = 0; i < ranked.size(); i++) EXPECT_EQ(ranked[i], static_cast<int64_t>(2600 - 100 * i));
    ASSERT_TRUE(Hiscores.BestRecord.has_value());
    EXPECT_EQ(Hiscores.BestRecord->Score, 2600);
}

TEST_F(HiscoreScreen, OfEqualScoresTheNewerRunIsListedFirst) {
    std::vector<Scores> list = {MakeRun(50, 0, "newest"), MakeRun(70, 0, "best"), MakeRun(50, 0, "older"), MakeRun(50, 0, "oldest")};
    Draw(list, 0, 1);
    std::vector<std::string> names;
    for (int i = 1; i <= 4; i++) names.push_back(list[static_cast<size_t>(Hiscores.TopTable[static_cast<size_t>(i)])].Name);
    EXPECT_EQ(names, (std::vector<std::string>{"best", "newest", "older", "oldest"}));
    EXPECT_EQ(DrawnRowScores(), (std::vector<std::string>{"000000000070", "000000000050", "000000000050", "000000000050"}));
}

TEST_F(HiscoreScreen, OnlyRunsOfTheFilterAreRanked) {
    std::vector<Scores> list = {MakeRun(10), MakeRun(900, 1), MakeRun(20)};
    list.push_back(MakeRun(800));
    list.back().Level = 1;
    list.push_back(MakeRun(700));
    list.back().GameFlags = 2;
    EXPECT_EQ(Draw(list, 0, 0), 20);
    EXPECT_EQ(RankedScores(list), (std::vector<int64_t>{20, 10}));
    EXPECT_EQ(Draw(list, 1, 0), 900);
}

TEST_F(HiscoreScreen, TheBestLocalRunIsKeptByLocalTablesOnly) {
    std::vector<Scores> local = {MakeRun(10), MakeRun(30, 2)};
    std::vector<Scores> online = {MakeRun(99, -3)};
    std::vector<Scores> empty;
    Draw(local, 2, 0);
    ASSERT_TRUE(Hiscores.BestRecord.has_value());
    EXPECT_EQ(Hiscores.BestRecord->Score, 30);
    // An online table (negative mode) and an empty list leave it alone.
    EXPECT_EQ(Draw(online, -3, 1), 99);
    EXPECT_EQ(Draw(empty, 0, 1), 0);
    EXPECT_EQ(Hiscores.BestRecord->Score, 30);
    EXPECT_TRUE(DrawnRowScores().size() == 1u);
}

TEST_F(HiscoreScreen, AShownTableKeepsItsFiftyNewestAndItsBest) {
    // 60 runs of Easy, newest first: the 50 newest score 10..500, and of the
    // ten oldest the 51st, 55th and 60th rank among the best 25.
    std::vector<Scores> list;
    for (int i = 1; i <= 50; i++) list.push_back(MakeRun(10 * i));
    const int64_t oldest[] = {9000, 1, 2, 3, 10000, 4, 5, 6, 7, 8000};
    for (int64_t score : oldest) list.push_back(MakeRun(score));
    // Medium runs between them are not this table's to prune.
    for (int i = 0; i < 10; i++) list.insert(list.begin() + 55, MakeRun(1, 1));
    std::vector<Scores> pruned = list;
    PruneScores(pruned);

    Draw(list, 0, 0);
    EXPECT_EQ(list.size(), 70u) << "a hidden table prunes nothing";

    Draw(list, 0, 1);
    std::vector<int64_t> easy;
    int medium = 0;
    for (const Scores& r : list) {
        if (r.GameMode == 0) easy.push_back(r.Score);
        else medium++;
    }
    std::vector<int64_t> expected;
    for (int i = 1; i <= 50; i++) expected.push_back(10 * i);
    expected.insert(expected.end(), {9000, 10000, 8000});
    EXPECT_EQ(easy, expected);
    EXPECT_EQ(medium, 10);
    // The table still points at the right runs after the list closed up.
    std::vector<int64_t> ranked = RankedScores(list);
    ASSERT_EQ(ranked.size(), 25u);
    EXPECT_EQ(ranked[0], 10000);
    EXPECT_EQ(ranked[3], 500);
    EXPECT_EQ(ranked[24], 290);

    // A second shown call finds nothing more to remove.
    Draw(list, 0, 1);
    EXPECT_EQ(list.size(), 63u);

    // The rule a save applies to every filter at once keeps the same runs.
    auto runs = [](const std::vector<Scores>& l) {
        std::vector<std::pair<int64_t, int>> out;
        for (const Scores& r : l) out.emplace_back(r.Score, r.GameMode);
        return out;
    };
    EXPECT_EQ(runs(pruned), runs(list));
}

TEST_F(HiscoreScreen, LongNamesAreCutInTheTableButNotInTheDetails) {
    const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
    std::vector<Scores> list = {MakeRun(5, 0, name)};
    Draw(list, 0, 1);
    EXPECT_EQ(TextsNamed(name.substr(0, 24)).size(), 1u);
    EXPECT_TRUE(TextsNamed(name).empty()) << "no details without a choice";

    // Row 1 chosen earlier: its details show the whole name, score and date.
    ClearHeadlessTexts();
    Hiscores.SelectionIndex = HISCORE_ROW_CHOICE + 1;
    list[0].Timestamp = ((((2010LL * 12 + 12) * 31 + 31) * 24 + 23) * 60 + 59) * 60 + 59;
    Draw(list, 0, 1);
    std::vector<DrawnText> full = TextsNamed(name);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].y, 960 - 725);
    EXPECT_EQ(TextsNamed("5").size(), 1u);
    EXPECT_EQ(TextsNamed("31-12-2010, 23:59:59").size(), 1u);
    ASSERT_TRUE(Hiscores.SelectedRecord.has_value());
    EXPECT_EQ(Hiscores.SelectedRecord->Name, name);
}

TEST_F(HiscoreScreen, CompleteIsShownForACompletedGame) {
    std::vector<Scores> list = {MakeRun(5)};
    Hiscores.SelectionIndex = 1;
    Draw(list, 0, 1);
    EXPECT_TRUE(TextsNamed("Complete!").empty());
    list[0].Best[30] = 1;
    Draw(list, 0, 1);
    EXPECT_EQ(TextsNamed("Complete!").size(), 1u);
}

TEST_F(HiscoreScreen, HoveringShowsARunAndClickingMakesTheChoiceStick) {
    std::vector<Scores> list = {MakeRun(300, 0, "Newest"), MakeRun(100, 0, "Middle"), MakeRun(200, 0, "Oldest")};
    const int H = 960;
    struct Case {
        const char* what;
        int x;
        int y;
        bool click;
        const char* shown;  // details name, empty for none
        int selection;
    };
    const Case cases[] = {
        {"nothing under the pointer", 10, 10, false, "", 0},
        // Columns: newest at 1280 - 24 = 1256, each older one 18 to the left.
        {"hovering the middle column", 1256 - 18, H - 100, false, "Middle", 0},
        {"hover alone does not stick", 10, 10, false, "", 0},
        {"clicking the oldest column", 1256 - 36, H - 100, true, "Oldest", 3},
        {"a graph choice sticks", 10, 10, false, "Oldest", 3},
        {"hovering another row shows it meanwhile", PANEL_X + 20, H - 589 + 17 * 0 + 5, false, "Newest", 3},
        {"clicking row 2", PANEL_X + 20, H - 589 + 17 * 1 + 5, true, "Oldest", 1002},
        {"a row choice sticks", 10, 10, false, "Oldest", 1002},
    };
    for (const Case& c : cases) {
        PointAt(c.x, c.y);
        PostInput({0, c.click ? INPUT_MOUSE_DOWN : INPUT_MOUSE_UP, 1, 0, 0, 0});
        ClearHeadlessTexts();
        Draw(list, 0, 1);
        std::vector<std::string> detailNames;
        for (const DrawnText& t : FrameTestTexts())
            if (t.y == H - 725) detailNames.push_back(t.text);
        if (std::string(c.shown).empty()) EXPECT_TRUE(detailNames.empty()) << c.what;
        else EXPECT_EQ(detailNames, std::vector<std::string>{c.shown}) << c.what;
        EXPECT_EQ(Hiscores.SelectionIndex, c.selection) << c.what;
    }
}

TEST_F(HiscoreScreen, OnlineDetailsSitOnAnOpaqueGreenCard) {
    struct Case {
        int mode;
        int r, g, b;
    };
    // White at 0.6 over black, or the online green as it stands.
    const Case cases[] = {{0, 153, 153, 153}, {-1, 125, 180, 125}};
    for (const Case& c : cases) {
        std::vector<Scores> list = {MakeRun(5, c.mode)};
        Hiscores.SelectionIndex = 1;
        SetClsColor(0, 0, 0);
        Cls();
        Draw(list, c.mode, 1);
        // Virtual (1100, 300) lies inside the card and clear of its texts; the
        // window is 800 / 1280 of the virtual area.
        TPixmap pixel = GrabPixmap(687, 187, 1, 1);
        ASSERT_EQ(pixel.pixels.size(), 4u);
        EXPECT_NEAR(pixel.pixels[0], c.r, 2) << c.mode;
        EXPECT_NEAR(pixel.pixels[1], c.g, 2) << c.mode;
        EXPECT_NEAR(pixel.pixels[2], c.b, 2) << c.mode;
    }
}

TEST_F(HiscoreScreen, TheGraphScrollsInStepsWithinItsLimits) {
    std::vector<Scores> list = {MakeRun(1)};
    // Left zone: (1280 - (400 + 32), 800, 64, 150).
    PointAt(880, 860);
    Draw(list, 0, 1);
    EXPECT_EQ(Hiscores.GraphScroll, 8);
    for (int i = 0; i < 200; i++) Draw(list, 0, 1);
    EXPECT_EQ(Hiscores.GraphScroll, 1000);
    // Hidden tables do not scroll.
    PointAt(1260, 860);
    Draw(list, 0, 0);
    EXPECT_EQ(Hiscores.GraphScroll, 1000);
    for (int i = 0; i < 200; i++) Draw(list, 0, 1);
    EXPECT_EQ(Hiscores.GraphScroll, 0);
}

TEST_F(HiscoreScreen, GraphPointsRiseWithTheScoreUpToTheBestRun) {
    Assets.IconsSmooth = WhiteSheet("marker.png", 16, 8, 8, 64);
    ASSERT_NE(Assets.IconsSmooth, 0);
    struct Case {
        const char* what;
        std::vector<int64_t> scores;  // newest first
        std::vector<int> heights;     // s of each column
    };
    const Case cases[] = {
        {"scaled to the best run", {300, 150, 0}, {150, 75, 0}},
        {"all scores 0 lie on the bottom line", {0, 0, 0}, {0, 0, 0}},
        {"scores of twelve digits", {200000000000, 100000000000, 0}, {150, 75, 0}},
        {"scores of whole multiples of 2^32", {8589934592, 4294967296, 0}, {150, 75, 0}},
    };
    const int H = 960;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Scores> list;
        for (int64_t score : c.scores) list.push_back(MakeRun(score));
        SetClsColor(0, 0, 0);
        Cls();
        Draw(list, 0, 1);
        for (size_t i = 0; i < c.heights.size(); i++) {
            SCOPED_TRACE(i);
            // The newest column is at 1280 - 24, each older one 18 further left;
            // the marker is tinted (255 - s, 255, 80). Its lower left quarter
            // is clear of the joining lines.
            const int gx = 1256 - 18 * static_cast<int>(i);
            const int s = c.heights[i];
            ExpectColour(PixelAt(gx - 4, H - 10 - s + 4), {255 - s, 255, 80});
        }
    }
}

TEST_F(HiscoreScreen, OnlyEarnedBadgesAreDrawnAndAMissingSheetIsHarmless) {
    struct Case {
        const char* what;
        bool sheet;
        int badges;
        std::vector<int> lit;  // badges 1..16 drawn
    };
    const Case cases[] = {
        {"badges 1, 3 and 16 earned", true, 1 | 4 | (1 << 15), {1, 3, 16}},
        {"none earned", true, 0, {}},
        {"every badge earned but no sheet loaded", false, 0x3FFFFFFF, {}},
    };
    const int badgeSheet = WhiteSheet("white_badges.png", 64, 4, 4, 16);
    ASSERT_NE(badgeSheet, 0);
    const int H = 960;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Assets.BadgesImage = c.sheet ? badgeSheet : 0;
        std::vector<Scores> list = {MakeRun(5)};
        list[0].Badges = c.badges;
        Hiscores.SelectionIndex = 1;
        SetClsColor(0, 0, 0);
        Cls();
        Draw(list, 0, 1);
        ASSERT_TRUE(Hiscores.SelectedRecord.has_value());
        for (int k = 1; k <= HISCORE_DEFAULT_BADGES; k++) {
            SCOPED_TRACE(k);
            const bool lit = std::find(c.lit.begin(), c.lit.end(), k) != c.lit.end();
            // Badge k is a 64-unit cell at zoom 0.28 with its top left at
            // (x + 11 + 20 (k - 1), H - 639), on the card (white at 0.6 over black).
            const int grey = lit ? 255 : 153;
            ExpectColour(PixelAt(PANEL_X + 11 + 20 * (k - 1) + 9, H - 639 + 9), {grey, grey, grey});
        }
    }
}

TEST_F(HiscoreScreen, ExtremeScoresDrawWithoutFault) {
    std::vector<Scores> list = {MakeRun(0), MakeRun(0), MakeRun(INT64_MAX), MakeRun(INT64_MIN), MakeRun(-5), MakeRun(int64_t{1} << 40)};
    Hiscores.SelectionIndex = 3;
    Draw(list, 0, 1);
    std::vector<Scores> zeros = {MakeRun(0), MakeRun(0)};
    EXPECT_EQ(Draw(zeros, 0, 1), 0);
    EXPECT_EQ(RankedScores(zeros).size(), 2u);
}

}  // namespace
