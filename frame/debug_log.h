// The debug log "Debug.txt": one line per step of start-up, graphics changes,
// the engine test, screenshots and closing. Every line is flushed as it is
// written, so the log of a run that dies half-way still shows how far it got.
#pragma once

#include <string>

inline const char* const DEBUG_LOG_NAME = "Debug.txt";

struct DebugLogState {
    // The open stream of "Debug.txt", 0 when there is no log.
    int DebugLog = 0;
};

extern DebugLogState Logging;

// Creates "Debug.txt" in the working folder (the data tree's root) or the
// user's folder, replacing an earlier one. When it cannot be created the
// program runs on and LogLine writes nothing.
void OpenDebugLog();

// Appends one line (CR LF) and flushes it.
void LogLine(const std::string& text);

// Closes the log; later LogLine calls write nothing.
void CloseDebugLog();
