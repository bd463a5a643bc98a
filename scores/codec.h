// The scramble codec: turns a line of text into upper-case hexadecimal digits
// behind a key and two checksums, and back again only when both checksums
// agree. The score file and the online messages use it.
#pragma once

#include <string>

// What Unscramble answers for a text that does not decode.
inline const char* const SCRAMBLE_FAILED = "XXX";

// The 27-character salt mixed into the default key. Saved score files depend
// on it: it must never change.
inline const char* const SCRAMBLE_SALT = "Hazel Burrow Quiet Lanterns";

struct CodecState {
    // Built by BuildDefaultKey; used whenever a caller passes the empty key.
    std::string DefaultKey;
};

extern CodecState Codec;

// 0..4095: the sum of code x position x 3 over the text, kept modulo 4096.
int ScrambleChecksum(const std::string& text);

// 2 x (n + 12) upper-case hex digits for n characters; "" for an empty text.
// The empty key selects the default key.
std::string Scramble(const std::string& text, const std::string& key);

// The text Scramble was given, or "XXX" when a checksum does not match or the
// text is too short to carry them. The empty key selects the default key.
std::string Unscramble(const std::string& text, const std::string& key);

// Derives the default key from the title lines, the salt and the week number.
void BuildDefaultKey();
