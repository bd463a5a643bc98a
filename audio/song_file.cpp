// Reading song files into the pattern store, and the note-letter table. Lines
// are trimmed, then a bracketed line chooses a group, a STRETCH line sets its
// rule and a line opening with a double quote adds a pattern; everything else
// is a comment. Leans on the media layer's streams and text helpers.
#include "audio/song_file.h"

#include "media/media.h"

#include <cstddef>

PatternStoreState Patterns;

namespace {

// Group headers as they read once upper-cased and stripped of every "]".
constexpr const char* MUSIC_GROUP_HEADERS[MUSIC_GROUPS] = {"[DRUMS", "[CHORDS", "[BASS", "[MELODY", "[ACCOMPANY"};

// Before the first header there is no current group.
constexpr int NO_GROUP = -1;

struct NoteLetter {
    char letter;
    float rate;
};

// Rounded equal-tempered ratios from 11 semitones below "q" to 19 above.
constexpr NoteLetter NOTE_LETTERS[] = {
    {'s', 0.5295f}, {'x', 0.561f}, {'d', 0.5945f}, {'c', 0.63f},  {'v', 0.6675f}, {'g', 0.707f},
    {'b', 0.749f},  {'h', 0.7935f}, {'n', 0.841f}, {'j', 0.891f}, {'m', 0.944f},  {'q', 1.0f},
    {'2', 1.059f},  {'w', 1.122f},  {'3', 1.189f}, {'e', 1.26f},  {'r', 1.335f},  {'5', 1.414f},
    {'t', 1.498f},  {'6', 1.587f},  {'y', 1.682f}, {'7', 1.782f}, {'u', 1.888f},  {'i', 2.0f},
    {'9', 2.118f},  {'o', 2.244f},  {'0', 2.378f}, {'p', 2.52f},  {'[', 2.67f},   {'=', 2.828f},
    {']', 2.996f},
};

int HeaderGroup(const std::string& line) {
    const std::string name = Replace(Upper(line), "]", "");
    for (int g = 0; g < MUSIC_GROUPS; g++)
        if (name == MUSIC_GROUP_HEADERS[g]) return g;
    return NO_GROUP;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The rule a STRETCH line asks for, or `current` when its ending names none.
// Every ending is tested and the last match wins.
int StretchRule(const std::string& line, int current) {
    const std::string upper = Upper(line);
    int rule = current;
    if (EndsWith(upper, "FALSE")) rule = STRETCH_NEVER;
    if (EndsWith(upper, "RANDOM")) rule = STRETCH_SOMETIMES_ONCE;
    if (EndsWith(upper, "RANDOM+")) rule = STRETCH_SOMETIMES_TWICE;
    if (EndsWith(upper, "DOUBLE")) rule = STRETCH_ALWAYS_TWICE;
    return rule;
}

void ReadSongLine(const std::string& raw, int& group) {
    const std::string line = Trim(raw);
    if (line.empty()) return;
    if (line[0] == '[') {
        const int header = HeaderGroup(line);
        if (header != NO_GROUP) group = header;
        return;
    }
    if (group == NO_GROUP) return;
    const size_t g = static_cast<size_t>(group);
    if (Upper(Left(line, 7)) == "STRETCH") {
        Patterns.StretchMode[g] = StretchRule(line, Patterns.StretchMode[g]);
        return;
    }
    if (line[0] != '"') return;
    // A full group ignores further patterns, so the count always equals the
    // patterns stored for this song.
    int& count = Patterns.PatternCount[g];
    if (count >= MUSIC_GROUP_PATTERNS) return;
    count += 1;
    Patterns.PatternTable[g * MUSIC_GROUP_STRIDE + static_cast<size_t>(count)] = Replace(line, "\"", "");
}

}  // namespace

bool ReadSongFile(const std::string& path) {
    Patterns.PatternCount.fill(0);
    Patterns.StretchMode.fill(STRETCH_ALWAYS_ONCE);
    if (PathKind(path) == 0) return false;
    const int stream = OpenRead(path);
    int group = NO_GROUP;
    while (!Eof(stream)) ReadSongLine(ReadLine(stream), group);
    CloseStream(stream);
    return true;
}

float NoteRate(std::string_view text) {
    if (text.size() != 1) return 0.0f;
    char letter = text[0];
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    for (const NoteLetter& note : NOTE_LETTERS)
        if (note.letter == letter) return note.rate;
    return 0.0f;
}
