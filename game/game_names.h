// Ultra Merry Nimble Shrew's entries in the game table: its number, title
// lines, program name, help and About lines and title entries, and its
// routines. The names need nothing of the platform, so the score server
// names the same game.
#pragma once

// Fills the game table's names (game_names.cpp).
void NameGame();

// Fills the whole game table: the names and the runner's routines
// (game_table.cpp).
void DescribeGame();
