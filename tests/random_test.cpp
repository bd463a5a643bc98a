// The reproducible generator: seeding, the exact sequence, and ranged draws.
#include "media/media.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace {

class RandomTest : public testing::Test {
protected:
    void SetUp() override {
        UseHeadlessMedia();
        ResetMedia();
    }
    void TearDown() override { ResetMedia(); }
};

std::vector<double> Units(int count) {
    std::vector<double> values;
    for (int i = 0; i < count; i++) values.push_back(RandUnit());
    return values;
}

// Worked out from the step rule with state 4660: the steps are 224942860,
// 539475828, 650989866 and 1951098782 (the first is just 4660 x 48271).
TEST_F(RandomTest, DefaultSequenceIsTheDocumentedOne) {
    double first = (224942860.0 + 2604912.0 / 134217728.0) / 536870912.0;
    double second = (114118952.0 + 340486040.0 / 134217728.0) / 536870912.0;
    EXPECT_EQ(RandUnit(), first);
    EXPECT_EQ(RandUnit(), second);

    SeedRandom(4660);
    std::vector<int> draws;
    for (int i = 0; i < 8; i++) draws.push_back(RandRange(1, 100));
    EXPECT_EQ(draws, (std::vector<int>{42, 22, 70, 15, 58, 18, 77, 37}));

    SeedRandom(12345);
    draws.clear();
    for (int i = 0; i < 10; i++) draws.push_back(RandRange(0, 9));
    EXPECT_EQ(draws, (std::vector<int>{1, 7, 6, 5, 3, 8, 5, 9, 1, 3}));
}

TEST_F(RandomTest, DegenerateSeedsFallBackToTheDefaultState) {
    SeedRandom(4660);
    std::vector<double> expected = Units(20);
    for (int seed : {0, -1, INT_MAX, INT_MIN}) {
        SeedRandom(seed);
        EXPECT_EQ(Units(20), expected) << "seed " << seed;
    }
    // Only the low 31 bits of a seed count.
    SeedRandom(5);
    std::vector<double> five = Units(5);
    SeedRandom(5 | INT_MIN);
    EXPECT_EQ(Units(5), five);
    EXPECT_NE(five, std::vector<double>(expected.begin(), expected.begin() + 5));
}

TEST_F(RandomTest, ResettingTheMediaLayerRestartsTheSequence) {
    std::vector<double> fresh = Units(3);
    ResetMedia();
    EXPECT_EQ(Units(3), fresh);
}

TEST_F(RandomTest, UnitDrawsStayInsideTheUnitInterval) {
    SeedRandom(987654321);
    for (int i = 0; i < 100000; i++) {
        double u = RandUnit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

struct RangeCase {
    int min;
    int max;
    int low;
    int high;
};

// Either order of the bounds gives the same inclusive range, every value of
// a small range turns up, and nothing outside it does.
TEST_F(RandomTest, RangesAreInclusiveInEitherOrder) {
    const RangeCase cases[] = {
        {5, 5, 5, 5}, {10, 1, 1, 10}, {1, 10, 1, 10}, {-5, 5, -5, 5}, {5, -5, -5, 5}, {-3, -7, -7, -3}, {0, 1, 0, 1},
    };
    SeedRandom(42);
    for (const RangeCase& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 5000; i++) seen.insert(RandRange(c.min, c.max));
        EXPECT_EQ(*seen.begin(), c.low) << c.min << ".." << c.max;
        EXPECT_EQ(*seen.rbegin(), c.high) << c.min << ".." << c.max;
        EXPECT_EQ(static_cast<int>(seen.size()), c.high - c.low + 1) << c.min << ".." << c.max;
    }
}

TEST_F(RandomTest, SpansWiderThanAnIntDoNotOverflow) {
    SeedRandom(4660);
    std::vector<int> draws;
    for (int i = 0; i < 4; i++) draws.push_back(RandRange(INT_MIN, INT_MAX));
    EXPECT_EQ(draws, (std::vector<int>{-347940768, -1234532012, 834446490, -1505976676}));
    // Reversed, the span is 2^32 values; draws must still cover both halves.
    bool negative = false;
    bool positive = false;
    for (int i = 0; i < 1000; i++) {
        int v = RandRange(INT_MAX, INT_MIN);
        negative = negative || v < 0;
        positive = positive || v > 0;
        ASSERT_GE(RandRange(INT_MAX - 1, INT_MAX), INT_MAX - 1);
        ASSERT_LE(RandRange(INT_MIN + 1, INT_MIN), INT_MIN + 1);
    }
    EXPECT_TRUE(negative);
    EXPECT_TRUE(positive);
}

}  // namespace
