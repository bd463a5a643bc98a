// Every test program plays this game: the game table is filled before the
// first test, as the program's main fills it before the framework starts.
#include "game/game_names.h"

#include <gtest/gtest.h>

namespace {

class GameTable : public ::testing::Environment {
public:
    void SetUp() override { DescribeGame(); }
};

// Registered before main runs; gtest calls SetUp once main has started.
[[maybe_unused]] const auto* const GAME_TABLE = ::testing::AddGlobalTestEnvironment(new GameTable);

}  // namespace
