// Text utilities over byte strings (one byte per character, 1-based
// positions) and the number conversions the program leans on: truncation
// toward zero, sine and cosine of degrees. Bad positions, lengths and values
// are clamped, never trusted, so no caller can index outside a text.
#include "media/media.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace {

// Code of a byte as 0-255 whatever the signedness of char.
unsigned ByteOf(char c) { return static_cast<unsigned char>(c); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where the leading blanks (spaces and control characters) end.
size_t SkipBlanks(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && ByteOf(text[i]) <= 32) i++;
    return i;
}

// The power of ten of the first significant digit of the number written in
// text[start, end), exponent included, saturated far beyond double range.
int64_t DecimalOrder(const std::string& text, size_t start, size_t end) {
    int64_t order = 0;
    size_t i = start;
    while (i < end && text[i] == '0') i++;
    if (i < end && IsDigit(text[i])) {
        while (i < end && IsDigit(text[i])) i++, order++;
        order--;
    } else if (i < end && text[i] == '.') {
        i++;
        order = -1;
        while (i < end && text[i] == '0') i++, order--;
    }
    size_t e = text.find_first_of("eE", start);
    if (e < end) {
        size_t j = e + 1;
        bool negative = text[j] == '-';
        if (text[j] == '-' || text[j] == '+') j++;
        int64_t exponent = 0;
        for (; j < end; j++) exponent = std::min<int64_t>(exponent * 10 + (text[j] - '0'), 1000000000);
        order += negative ? -exponent : exponent;
    }
    return order;
}

}  // namespace

std::string Mid(const std::string& text, int start, int length) {
    int64_t size = static_cast<int64_t>(text.size());
    int64_t from = start < 1 ? 0 : static_cast<int64_t>(start) - 1;
    if (from >= size) return "";
    int64_t count = length < 0 ? size - from : std::min<int64_t>(length, size - from);
    return text.substr(static_cast<size_t>(from), static_cast<size_t>(count));
}

std::string Left(const std::string& text, int n) {
    if (n <= 0) return "";
    return text.substr(0, static_cast<size_t>(n));
}

std::string Right(const std::string& text, int n) {
    if (n <= 0) return "";
    size_t count = static_cast<size_t>(n);
    if (count >= text.size()) return text;
    return text.substr(text.size() - count);
}

int Instr(const std::string& text, const std::string& find, int start) {
    size_t from = start < 1 ? 0 : static_cast<size_t>(start) - 1;
    if (from > text.size()) return 0;
    size_t at = text.find(find, from);
    // Positions past INT_MAX cannot be reported; texts that long do not occur.
    if (at == std::string::npos || at >= static_cast<size_t>(std::numeric_limits<int>::max())) return 0;
    return static_cast<int>(at) + 1;
}

std::string Replace(const std::string& text, const std::string& find, const std::string& with) {
    if (find.empty()) return text;
    std::string result;
    result.reserve(text.size());
    size_t from = 0;
    for (size_t at = text.find(find); at != std::string::npos; at = text.find(find, from)) {
        result.append(text, from, at - from);
        result += with;
        from = at + find.size();
    }
    result.append(text, from, std::string::npos);
    return result;
}

std::string Trim(const std::string& text) {
    size_t first = SkipBlanks(text);
    size_t last = text.size();
    while (last > first && ByteOf(text[last - 1]) <= 32) last--;
    return text.substr(first, last - first);
}

// Only ASCII letters change: Latin-1 letters above 127 keep their bytes, so
// upper-casing a key never disturbs names typed with accents.
std::string Upper(const std::string& text) {
    std::string result = text;
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::string Lower(const std::string& text) {
    std::string result = text;
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

std::string Chr(int code) {
    return std::string(1, static_cast<char>(static_cast<unsigned char>(static_cast<unsigned>(code) & 255u)));
}

int Asc(const std::string& text) { return text.empty() ? -1 : static_cast<int>(ByteOf(text[0])); }

std::string Str(int64_t value) { return std::to_string(value); }

int ToInt(const std::string& text) {
    size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // The magnitude grows one past INT_MAX at most, which INT_MIN needs.
    constexpr int64_t LIMIT = static_cast<int64_t>(std::numeric_limits<int>::max()) + 1;
    int64_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); i++) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > LIMIT) magnitude = LIMIT;
    }
    if (negative) return static_cast<int>(-magnitude);
    return static_cast<int>(std::min<int64_t>(magnitude, LIMIT - 1));
}

// Digits, an optional fraction and an optional exponent; no hexadecimal,
// infinities or NaN, whatever the C library would accept.
float ToFloat(const std::string& text) {
    size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    size_t start = i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) i++, digits++;
    if (i < text.size() && text[i] == '.') {
        i++;
        while (i < text.size() && IsDigit(text[i])) i++, digits++;
    }
    if (digits == 0) return 0.0f;
    size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '-' || text[j] == '+')) j++;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) j++;
            end = j;
        }
    }
    double value = 0.0;
    std::errc error = std::from_chars(text.data() + start, text.data() + end, value).ec;
    if (error == std::errc::result_out_of_range) {
        // Far too small reads as zero, far too large as infinity, as a float
        // overflow would; which one follows from the decimal order of magnitude.
        value = DecimalOrder(text, start, end) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc()) {
        return 0.0f;
    }
    if (negative) value = -value;
    // A finite double beyond float range must not be converted directly.
    if (value > static_cast<double>(std::numeric_limits<float>::max())) return std::numeric_limits<float>::infinity();
    if (value < -static_cast<double>(std::numeric_limits<float>::max())) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

std::string Hex(uint32_t value) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string result(8, '0');
    for (int i = 7; i >= 0; i--, value >>= 4) result[static_cast<size_t>(i)] = DIGITS[value & 15u];
    return result;
}

int Trunc(double value) {
    if (std::isnan(value)) return 0;
    // Anything in (-2147483649, 2147483648) truncates into range.
    if (value >= 2147483648.0) return std::numeric_limits<int>::max();
    if (value <= -2147483649.0) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

namespace {

// Reduces to [0, 360) first so that whole quarter turns give exact 0 and 1:
// a sprite turned by 90 degrees lands on whole pixels.
double ReducedDegrees(double degrees) {
    double turned = std::fmod(static_cast<double>(degrees), 360.0);
    return turned < 0 ? turned + 360.0 : turned;
}

}  // namespace

float SinDeg(float degrees) {
    if (!std::isfinite(degrees)) return std::numeric_limits<float>::quiet_NaN();
    double d = ReducedDegrees(degrees);
    if (d == 0.0 || d == 180.0) return 0.0f;
    if (d == 90.0) return 1.0f;
    if (d == 270.0) return -1.0f;
    return static_cast<float>(std::sin(d * (std::numbers::pi / 180.0)));
}

float CosDeg(float degrees) {
    if (!std::isfinite(degrees)) return std::numeric_limits<float>::quiet_NaN();
    double d = ReducedDegrees(degrees);
    if (d == 90.0 || d == 270.0) return 0.0f;
    if (d == 0.0) return 1.0f;
    if (d == 180.0) return -1.0f;
    return static_cast<float>(std::cos(d * (std::numbers::pi / 180.0)));
}

// Fields and hexadecimal numbers of the program's own text formats: setup
// lines, binding values, score records and server replies.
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

std::vector<std::string> GetFields(const std::string& text, const std::string& separator) {
    const std::string trimmed = Trim(text);
    std::vector<std::string> fields;
    if (separator.empty()) {
        fields.push_back(trimmed);
        return fields;
    }
    size_t start = 0;
    while (true) {
        const size_t at = trimmed.find(separator, start);
        if (at == std::string::npos) break;
        fields.push_back(trimmed.substr(start, at - start));
        start = at + separator.size();
    }
    fields.push_back(trimmed.substr(start));
    return fields;
}

int HexValue(std::string_view text) {
    uint32_t value = 0;
    for (const char c : text) {
        uint32_t digit = 0;
        if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
        else if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        value = value * 16u + digit;
    }
    return static_cast<int>(value);
}
