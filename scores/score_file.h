// Score records and the local score file "nuscores.dat" in the game folder:
// the run history (newest first) and the stored login, every line scrambled.
#pragma once

#include "scores/score_record.h"

#include <optional>
#include <string>
#include <vector>

// The score file's name, and the lock file beside it that copies of the
// program sharing the game folder take turns with.
inline const char* const SCORE_FILE_NAME = "nuscores.dat";
inline const char* const SCORE_FILE_LOCK = "nuscores.lock";
// How long a save waits for another copy's save to finish before it goes
// on without the lock.
constexpr int SCORE_LOCK_WAIT_MS = 5000;

// The longest line a save carries over without reading it; a record line
// is a few hundred characters.
constexpr size_t SCORE_KEPT_LINE_MAX = 4096;

struct ScoreFileState {
    std::vector<Scores> LocalScores;   // this machine's history, newest first after every sort
    std::vector<Scores> OnlineScores;  // from the score service; never saved
    int RecordCount = 0;               // records read by the last load
    // The file was there at the last load but could not be read: it still
    // holds a history this run never saw, so saves leave it alone.
    bool FileUnreadable = false;
    // The first line as read when it did not decode; written back in its
    // place as long as the login is still the one the failed decode gave.
    std::string KeptLoginLine;
    // Hex lines that gave no record (damaged, or scrambled under another
    // key), written back unchanged after the records.
    std::vector<std::string> KeptLines;
    // A finished run waiting for its name and time while the name entry is
    // on screen; the closing screen stores it if the program closes then.
    std::optional<Scores> PendingRun;
};

extern ScoreFileState ScoreFile;

// Sorts a list newest first.
void SortScores(std::vector<Scores>& list);

// Unscrambles one line of the file and reads it; false when it does not
// decode or holds no record.
bool DecodeScoreLine(const std::string& line, Scores& record);

// Stamps the pending run with PlayerName and the time and adds it to
// LocalScores as the file will give it back (a name's outer blanks go);
// nothing when no run is pending.
void AddPendingRun();

// Reads the stored runs and login from the game folder (start-up, once).
// A file that is there but cannot be read is logged and marked unreadable.
void LoadScores();

// Saves into the game folder what this run adds to the file. Under the lock,
// reads the file again, adds the runs and kept lines this run has that it
// lacks (a run is the same run when its record text is the same), prunes
// the whole history as the hiscore screen would, and replaces the file in one
// step with the login, the runs and the kept lines. The merged history
// becomes LocalScores. False (and the old file kept) when it could not be
// written, could not be read now or at the last load, or when the working
// folder is not the game folder. Called at closing and right after every
// finished run.
bool SaveScores();
