# The game's names for the build: its folder in the data tree (the last three
# digits of its number, as the program names it) and the program's name,
# which also names its installed data folder and the user's.
set(SHREW_GAME_FOLDER 266)
set(SHREW_PROGRAM_NAME nimble-shrew)
