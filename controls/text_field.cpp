// Field cutting and hexadecimal reading for the program's own text formats:
// setup lines, binding values, score records and server replies.
#include "controls/text_field.h"

#include "media/media.h"

#include <cstdint>

std::string GetField(const std::string& text, const std::string& separator, int n) {
    // Spaces and control characters (codes up to 32) go at both ends.
    const std::string trimmed = Trim(text);
    if (separator.empty()) return n <= 1 ? trimmed : FIELD_END;

    const int wanted = n <= 1 ? 1 : n;
    size_t start = 0;
    // Walk to the start of the wanted field; each separator passed opens the next one.
    for (int field = 1; field < wanted; field++) {
        const size_t at = trimmed.find(separator, start);
        if (at == std::string::npos) return FIELD_END;
        start = at + separator.size();
    }
    const size_t end = trimmed.find(separator, start);
    return trimmed.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int HexValue(const std::string& text) {
    uint32_t value = 0;
    for (const char c : text) {
        uint32_t digit = 0;
        if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
        else if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        value = value * 16u + digit;
    }
    return static_cast<int>(value);
}
