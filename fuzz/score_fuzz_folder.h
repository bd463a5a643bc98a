// What the score file's fuzz targets share: a private folder with a game
// folder inside (the only place scores are saved), so the score file never
// lands where a real one lives and is removed when the target exits; and the
// check that stops a target at the first rule it finds broken.
#pragma once

#include "game/game_names.h"
#include "frame/game_info.h"
#include "media/media.h"
#include "scores/codec.h"
#include "scores/score_file.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

struct ScoreFuzzState {
    // What the target checks, for its messages.
    const char* What = "";
    // The private folder, and the game folder in it with a trailing slash.
    std::string Root;
    std::string Game;
};

inline ScoreFuzzState ScoreFuzz;

// Where a target keeps its files: a folder in memory when the system has one,
// since every save syncs the disk and a target saves thousands of times.
inline std::string FuzzScratchBase() { return PathKind("/dev/shm") == 2 ? "/dev/shm" : "/tmp"; }

inline void Require(bool condition, const char* rule) {
    if (condition) return;
    std::fprintf(stderr, "%s broke a rule: %s\n", ScoreFuzz.What, rule);
    std::abort();
}

inline void RemoveScoreFuzzFolder() {
    std::remove((ScoreFuzz.Game + SCORE_FILE_NAME).c_str());
    std::remove((ScoreFuzz.Game + SCORE_FILE_LOCK).c_str());
    rmdir(ScoreFuzz.Game.c_str());
    rmdir(ScoreFuzz.Root.c_str());
}

// The start every score target makes: the headless back end, the default
// key, and its folders.
inline void StartScoreFuzz(const char* what) {
    UseHeadlessMedia();
    ResetMedia();
    NameGame();
    BuildDefaultKey();
    ScoreFuzz.What = what;
    std::string folder = FuzzScratchBase() + "/shrew-scores-fuzz-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) std::abort();
    ScoreFuzz.Root = folder;
    ScoreFuzz.Game = ScoreFuzz.Root + "/" + GameFolderName();
    if (mkdir(ScoreFuzz.Game.c_str(), 0700) != 0) std::abort();
    std::atexit(RemoveScoreFuzzFolder);
}

// Writes bytes as the game folder's score file.
inline void WriteFuzzScoreFile(const std::string& bytes) {
    std::FILE* file = std::fopen((ScoreFuzz.Game + SCORE_FILE_NAME).c_str(), "wb");
    if (file == nullptr) std::abort();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}
