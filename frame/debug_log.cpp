// The debug log. A line reaches the disk as soon as it is logged, so a start
// that hangs or crashes (the crash marker's case) leaves a log up to its last
// step. Without a log file every call quietly does nothing.
#include "frame/debug_log.h"

#include "frame/game_info.h"
#include "media/media.h"

DebugLogState Logging;

void OpenDebugLog() {
    CloseDebugLog();
    Logging.DebugLog = OpenWrite(UserFile(DEBUG_LOG_NAME, DEBUG_LOG_NAME));
}

void LogLine(const std::string& text) {
    if (Logging.DebugLog == 0) return;
    WriteLine(Logging.DebugLog, text);
    FlushStream(Logging.DebugLog, false);
}

void CloseDebugLog() {
    if (Logging.DebugLog == 0) return;
    CloseStream(Logging.DebugLog);
    Logging.DebugLog = 0;
}
