// The scramble codec. A pass checksums the text, rotates it by the checksum,
// appends the checksum as six decimal digits and XORs every character with
// the key; a scramble is two passes written as hex. Decoding undoes the two
// passes and insists on both checksums, so damage and wrong keys give "XXX".
#include "scores/codec.h"

#include "frame/game_info.h"
#include "media/media.h"

#include <cstdint>

CodecState Codec;

namespace {

// The shortest valid scramble: one character plus two checksum texts, as hex.
constexpr size_t SCRAMBLE_MIN_DIGITS = 2 * (1 + 12);
constexpr int SCRAMBLE_CHECKSUM_DIGITS = 6;

const std::string& EffectiveKey(const std::string& key) {
    if (!key.empty()) return key;
    // A caller before start-up (a tool, a test) still gets the same key the
    // program would build.
    if (Codec.DefaultKey.empty()) BuildDefaultKey();
    return Codec.DefaultKey;
}

// The key character for 1-based position i: the key's second character for
// position 1, its first for position key length.
unsigned char KeyCode(const std::string& key, size_t i) {
    return static_cast<unsigned char>(key[i % key.size()]);
}

void XorWithKey(std::string& text, const std::string& key) {
    // KeyCode(key, i + 1) for every index i, stepped instead of divided.
    size_t k = 1 % key.size();
    for (char& c : text) {
        c = static_cast<char>(static_cast<unsigned char>(c) ^ static_cast<unsigned char>(key[k]));
        if (++k == key.size()) k = 0;
    }
}

std::string ChecksumText(int checksum) {
    return Right("000000" + std::to_string(checksum), SCRAMBLE_CHECKSUM_DIGITS);
}

std::string ScramblePass(const std::string& text, const std::string& key) {
    const size_t n = text.size();
    const int checksum = ScrambleChecksum(text);
    const size_t r = static_cast<size_t>(checksum) % n;
    std::string result = text.substr(r) + text.substr(0, r) + ChecksumText(checksum);
    XorWithKey(result, key);
    return result;
}

// Splits off the checksum text and rotates the rest back; false when the
// text is too short or the checksum does not match.
bool UndoPass(const std::string& text, std::string& plain) {
    if (text.size() <= static_cast<size_t>(SCRAMBLE_CHECKSUM_DIGITS)) return false;
    const size_t m = text.size() - SCRAMBLE_CHECKSUM_DIGITS;
    const int64_t checksum = ToInt(text.substr(m));
    const int64_t shift = ((checksum % static_cast<int64_t>(m)) + static_cast<int64_t>(m)) % static_cast<int64_t>(m);
    const size_t r = static_cast<size_t>(shift);
    // The scrambled text starts at original position r + 1.
    plain = text.substr(m - r, r) + text.substr(0, m - r);
    return ScrambleChecksum(plain) == checksum;
}

}  // namespace

int ScrambleChecksum(const std::string& text) {
    int64_t checksum = 0;
    for (size_t i = 0; i < text.size(); i++) {
        const int64_t position = static_cast<int64_t>((i + 1) % 4096);
        checksum = (checksum + static_cast<unsigned char>(text[i]) * position * 3) % 4096;
    }
    return static_cast<int>(checksum);
}

std::string Scramble(const std::string& text, const std::string& key) {
    if (text.empty()) return "";
    const std::string& useKey = EffectiveKey(key);
    const std::string twice = ScramblePass(ScramblePass(text, useKey), useKey);
    static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(twice.size() * 2);
    for (const char c : twice) {
        const unsigned char code = static_cast<unsigned char>(c);
        hex += HEX_DIGITS[code >> 4];
        hex += HEX_DIGITS[code & 15];
    }
    return hex;
}

std::string Unscramble(const std::string& text, const std::string& key) {
    if (text.size() < SCRAMBLE_MIN_DIGITS) return SCRAMBLE_FAILED;
    const std::string& useKey = EffectiveKey(key);
    std::string outer;
    outer.reserve(text.size() / 2);
    const std::string_view digits = text;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int value = HexValue(digits.substr(i, 2));
        outer += static_cast<char>((value & 255) ^ KeyCode(useKey, i / 2 + 1));
    }
    std::string inner;
    if (!UndoPass(outer, inner)) return SCRAMBLE_FAILED;
    XorWithKey(inner, useKey);
    std::string plain;
    if (!UndoPass(inner, plain)) return SCRAMBLE_FAILED;
    return plain;
}

void BuildDefaultKey() {
    const std::string title = GameInfo.TitleLine1 + " " + GameInfo.TitleLine2;
    const std::string salt = SCRAMBLE_SALT;
    const int64_t week = GameInfo.WeekNumber;
    const int64_t count = static_cast<int64_t>(title.size() + salt.size());
    std::string key;
    key.reserve(static_cast<size_t>(count) * 2);
    for (int64_t i = 1; i <= count; i++) {
        int64_t a = static_cast<unsigned char>(title[static_cast<size_t>(i % static_cast<int64_t>(title.size()))]);
        a = ((a + week + 7 * i) % 76 + 76) % 76 + 32;
        a = ((a + week + 5 * i) % 75 + 75) % 75 + 31;
        key += static_cast<char>(a);
        int64_t b = static_cast<unsigned char>(salt[static_cast<size_t>(i % static_cast<int64_t>(salt.size()))]);
        b = ((b + week + 3 * i) % 74 + 74) % 74 + 34;
        b = ((b + week + 11 * i) % 71 + 71) % 71 + 36;
        key += static_cast<char>(b);
    }
    Codec.DefaultKey = key;
}
