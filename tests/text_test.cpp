// Text utilities and number conversions: 1-based positions clamped like a
// BASIC runtime's, byte-exact case and trimming, saturating conversions.
#include "media/media.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

// The result is computed when the table is built, so every call in the table runs before the first
// check.
struct SliceCase {
    const char* what;
    std::string result;
    std::string expected;
};

// Positions are 1-based. A start below 1 counts as 1, a negative length means the rest, and a
// length past the end stops at the end. Example: Mid("abcdef", 0, 2) starts at 1 and gives "ab",
// and Mid("abc", INT_MAX, INT_MAX) still gives "".
TEST(TextTest, SlicesClampPositionsAndLengths) {
    const SliceCase cases[] = {
        {"Mid from 2", Mid("abcdef", 2), "bcdef"},
        {"Mid from 2 for 3", Mid("abcdef", 2, 3), "bcd"},
        {"Mid past the end", Mid("abc", 5), ""},
        {"Mid just past the end", Mid("abc", 4), ""},
        {"Mid at the last", Mid("abc", 3), "c"},
        {"Mid from 0", Mid("abcdef", 0, 2), "ab"},
        {"Mid from negative", Mid("abcdef", -100, 3), "abc"},
        {"Mid length 0", Mid("abc", 1, 0), ""},
        {"Mid length too long", Mid("abc", 2, 100), "bc"},
        {"Mid length INT_MAX", Mid("abc", 2, INT_MAX), "bc"},
        {"Mid start INT_MAX", Mid("abc", INT_MAX, INT_MAX), ""},
        {"Mid start INT_MIN", Mid("abc", INT_MIN, 1), "a"},
        {"Mid negative length is the rest", Mid("abcdef", 3, -5), "cdef"},
        {"Mid of empty", Mid("", 1, 1), ""},
        {"Left 2", Left("abc", 2), "ab"},
        {"Left 0", Left("abc", 0), ""},
        {"Left negative", Left("abc", -1), ""},
        {"Left more", Left("abc", 10), "abc"},
        {"Left INT_MAX", Left("abc", INT_MAX), "abc"},
        {"Right 2", Right("abc", 2), "bc"},
        {"Right 0", Right("abc", 0), ""},
        {"Right negative", Right("abc", INT_MIN), ""},
        {"Right more", Right("abc", 10), "abc"},
        {"zero bytes are characters", Mid("a\0b"s, 2, 2), "\0b"s},
    };
    // The s suffix in the last case keeps the inner zero byte. Mid counts it as a character, so
    // "a\0b" from 2 for 2 is "\0b".
    for (const SliceCase& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

// start is the 1-based position the search begins at, and an expected 0 means not found.
struct FindCase {
    const char* text;
    const char* find;
    int start;
    int expected;
};

// A start below 1 counts as 1, a start past the text gives 0, and an empty search text is found at
// the start itself ("abc", "", 2 gives 2). Example: "hello", "l" from 4 finds the second l at 4,
// and from 5 there is none left.
TEST(TextTest, InstrIsOneBasedAndZeroWhenAbsent) {
    const FindCase cases[] = {
        {"hello", "l", 1, 3},   {"hello", "l", 4, 4},  {"hello", "l", 5, 0},   {"hello", "lo", 1, 4},
        {"hello", "x", 1, 0},   {"hello", "h", 0, 1},  {"hello", "h", -9, 1},  {"hello", "o", INT_MAX, 0},
        {"a|b|c", "|", 3, 4},   {"", "a", 1, 0},       {"abc", "abcd", 1, 0},  {"abc", "", 2, 2},
    };
    for (const FindCase& c : cases)
        EXPECT_EQ(Instr(c.text, c.find, c.start), c.expected) << '"' << c.text << "\" / \"" << c.find << "\" from " << c.start;
    // With no start given, the search begins at position 1.
    EXPECT_EQ(Instr("hello", "e"), 2);
}

// Matches are taken left to right without overlap, so "aaaa" with "aa" becomes "bb". An empty
// search text leaves the text unchanged.
TEST(TextTest, ReplaceChangesEveryOccurrenceOnce) {
    EXPECT_EQ(Replace("a-b-c", "-", "+"), "a+b+c");
    EXPECT_EQ(Replace("aaaa", "aa", "b"), "bb");
    // The replacement is not searched again.
    EXPECT_EQ(Replace("abc", "b", "bb"), "abbc");
    EXPECT_EQ(Replace("abc", "b", ""), "ac");
    EXPECT_EQ(Replace("abc", "", "x"), "abc");
    EXPECT_EQ(Replace("", "a", "x"), "");
    EXPECT_EQ(Replace("abc", "abc", "XYZ"), "XYZ");
    EXPECT_EQ(Replace("x\r\ny\r\n", "\r\n", "\n"), "x\ny\n");
}

// Only bytes from 0 to 32 are removed, and only at the two ends; blanks inside the text stay.
TEST(TextTest, TrimStripsSpacesAndControlsOnly) {
    EXPECT_EQ(Trim("  WIDTH=800 \t\r\n"), "WIDTH=800");
    EXPECT_EQ(Trim("\x01\x1F x \x20"), "x");
    // The s suffix keeps the zero bytes, since a plain literal would end at the first one.
    EXPECT_EQ(Trim("\0a\0"s), "a");
    EXPECT_EQ(Trim(" \t "), "");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(Trim("a b"), "a b");
    // Latin-1 letters and the no-break space (160) are above 32 and stay.
    EXPECT_EQ(Trim("\xA0\xE9 "), "\xA0\xE9");
}

// The bytes '@', '[', '`' and '{' sit right beside the letter ranges and must not change, and
// neither may Latin-1 letters. A zero byte in the middle does not stop the conversion.
TEST(TextTest, CaseChangesAsciiLettersOnly) {
    EXPECT_EQ(Upper("Fullscreen = true"), "FULLSCREEN = TRUE");
    EXPECT_EQ(Lower("GFX Engine DX7"), "gfx engine dx7");
    EXPECT_EQ(Upper("\xE9\xE0\xFF@[`{"), "\xE9\xE0\xFF@[`{");
    EXPECT_EQ(Lower("\xC9\xC0\xDE@[`{"), "\xC9\xC0\xDE@[`{");
    EXPECT_EQ(Upper("a\0z"s), "A\0Z"s);
}

// Chr keeps the low byte of the code: 256 + 66 gives "B" and -1 gives byte 255. Asc of an empty
// text is -1, which sets it apart from the 0 of a zero byte.
TEST(TextTest, CharacterCodesAreBytes) {
    EXPECT_EQ(Chr(65), "A");
    EXPECT_EQ(Chr(0), "\0"s);
    EXPECT_EQ(Chr(233), "\xE9");
    EXPECT_EQ(Chr(256 + 66), "B");
    EXPECT_EQ(Chr(-1), "\xFF");
    EXPECT_EQ(Asc("A"), 65);
    EXPECT_EQ(Asc("\xE9xyz"), 233);
    EXPECT_EQ(Asc(""), -1);
    EXPECT_EQ(Asc("\0"s), 0);
    // Every byte value comes back unchanged through Chr and then Asc.
    for (int code = 0; code < 256; code++) EXPECT_EQ(Asc(Chr(code)), code);
}

struct IntCase {
    const char* text;
    int expected;
};

// Leading blanks are skipped, one sign may stand right before the digits, and reading stops at the
// first non-digit. No digit gives 0, and values beyond the int range stop at INT_MAX or INT_MIN.
// Example: "- 5" has a blank after the sign, so it reads 0, and "3.9" stops at the point, so it
// reads 3.
TEST(TextTest, ToIntReadsTheLeadingNumberAndSaturates) {
    const IntCase cases[] = {
        {"123", 123},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"  42", 42},
        {"\t-17 ", -17},
        {"+8", 8},
        {"-", 0},
        {"- 5", 0},
        {"--5", 0},
        {"007", 7},
        {"3.9", 3},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999999999", INT_MIN},
        {"$FF", 0},
    };
    for (const IntCase& c : cases) EXPECT_EQ(ToInt(c.text), c.expected) << '"' << c.text << '"';
}

struct FloatCase {
    const char* text;
    float expected;
};

// A decimal number with an optional exponent is read. An exponent with no digits is dropped, so
// "4e+" reads 4, while "nan", "inf" and "0x10" read 0. A comma ends the number, so "1,5" is 1.
TEST(TextTest, ToFloatReadsTheLeadingNumber) {
    const FloatCase cases[] = {
        {"1.5", 1.5f},       {" -0.25xyz", -0.25f}, {"3", 3.0f},     {".5", 0.5f},     {"7.", 7.0f},
        {"1e3", 1000.0f},    {"2.5E-1", 0.25f},     {"4e", 4.0f},    {"4e+", 4.0f},    {"abc", 0.0f},
        {"", 0.0f},          {".", 0.0f},           {"-", 0.0f},     {"nan", 0.0f},    {"inf", 0.0f},
        {"0x10", 0.0f},      {"1e-999", 0.0f},      {"+2", 2.0f},    {"1,5", 1.0f},
    };
    for (const FloatCase& c : cases) EXPECT_EQ(ToFloat(c.text), c.expected) << '"' << c.text << '"';
    // A value too large for a float gives infinity with its sign kept, and one too small gives 0.
    EXPECT_EQ(ToFloat("1e39"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ToFloat("-1e999"), -std::numeric_limits<float>::infinity());
    // Even 401 digits before the point, or 400 zeros after it, convert to those same limits.
    EXPECT_EQ(ToFloat("1" + std::string(400, '0')), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ToFloat("0." + std::string(400, '0') + "1"), 0.0f);
}

// Str takes 64-bit values. Hex always gives eight upper-case digits, padded with zeros.
TEST(TextTest, DecimalAndHexadecimalForms) {
    EXPECT_EQ(Str(0), "0");
    EXPECT_EQ(Str(-42), "-42");
    EXPECT_EQ(Str(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(Hex(0), "00000000");
    EXPECT_EQ(Hex(255), "000000FF");
    EXPECT_EQ(Hex(0xDEADBEEF), "DEADBEEF");
    EXPECT_EQ(Hex(static_cast<uint32_t>(-1)), "FFFFFFFF");
}

struct TruncCase {
    double value;
    int expected;
};

// Fractions are dropped toward zero, and values past the int range stop at INT_MAX or INT_MIN. NaN
// of either sign gives 0. Examples: 2147483647.9 gives INT_MAX and -2.9 gives -2.
TEST(TextTest, TruncGoesTowardZeroAndSaturates) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const TruncCase cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {2.9, 2},
        {-2.9, -2},
        {0.999999, 0},
        {-0.999999, 0},
        {2147483647.0, INT_MAX},
        {2147483647.9, INT_MAX},
        {2147483648.0, INT_MAX},
        {1e300, INT_MAX},
        {inf, INT_MAX},
        {-2147483648.0, INT_MIN},
        {-2147483648.9, INT_MIN},
        {-2147483649.0, INT_MIN},
        {-1e300, INT_MIN},
        {-inf, INT_MIN},
        {nan, 0},
        {-nan, 0},
    };
    for (const TruncCase& c : cases) EXPECT_EQ(Trunc(c.value), c.expected) << c.value;
}

// Arguments are in degrees, and whole turns make no difference, so 720 and -270 land on exact
// quarter-turn values. Infinity and NaN give NaN.
TEST(TextTest, SineAndCosineTakeDegrees) {
    // Quarter turns are exact, so turned sprites stay on whole pixels.
    EXPECT_EQ(SinDeg(0), 0.0f);
    EXPECT_EQ(SinDeg(90), 1.0f);
    EXPECT_EQ(SinDeg(180), 0.0f);
    EXPECT_EQ(SinDeg(-90), -1.0f);
    EXPECT_EQ(CosDeg(90), 0.0f);
    EXPECT_EQ(CosDeg(180), -1.0f);
    EXPECT_EQ(CosDeg(720), 1.0f);
    EXPECT_EQ(CosDeg(-270), 0.0f);
    EXPECT_NEAR(SinDeg(30), 0.5f, 1e-6f);
    EXPECT_NEAR(CosDeg(60), 0.5f, 1e-6f);
    EXPECT_NEAR(SinDeg(-45), -std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(SinDeg(3600 + 30), 0.5f, 1e-6f);
    EXPECT_TRUE(std::isnan(SinDeg(std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(std::isnan(CosDeg(std::numeric_limits<float>::quiet_NaN())));
}

// Fields and hexadecimal numbers: the edge cases every reader of the
// program's text formats leans on (setup lines, binding values, records).
struct FieldCase {
    std::string text;
    std::string separator;
    // The 1-based field wanted; 0 and negative numbers mean the first field.
    int n;
    std::string expected;
};

// The whole text is trimmed of bytes up to 32 and then cut at every separator, so two separators
// in a row give an empty field. Asking past the last field gives the end mark "-+-", and an empty
// separator leaves the whole text as one field.
TEST(FieldTest, GetFieldCutsTrimmedTextAtEverySeparator) {
    const FieldCase cases[] = {
        {"  WIDTH=800 \t", "=", 1, "WIDTH"},
        {"  WIDTH=800 \t", "=", 2, "800"},
        {"ESS", "=", 1, "ESS"},
        {"ESS", "=", 2, "-+-"},
        {"a|b", "|", 3, "-+-"},
        {"a|", "|", 2, ""},
        {"a||b", "|", 2, ""},
        {"a||b", "|", 3, "b"},
        {"5,38", ",", 2, "38"},
        {"a|b|c", "|", 0, "a"},
        {"a|b|c", "|", -7, "a"},
        {"no separator here", "|", 1, "no separator here"},
        // Fields themselves keep their blanks; only the whole text is trimmed.
        {"Key = 3 , 40", "=", 2, " 3 , 40"},
        {"x<>y<>z", "<>", 2, "y"},
        {"x<>y<>z", "<>", 3, "z"},
        {"x<>y<>z", "<>", 4, "-+-"},
        {"", "=", 1, ""},
        {"", "=", 2, "-+-"},
        {"=", "=", 2, ""},
        {"a=b", "", 1, "a=b"},
        {"a=b", "", 2, "-+-"},
        {"\x01 in\x7f \x1f", "=", 1, "in\x7f"},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(GetField(c.text, c.separator, c.n), c.expected)
            << "text \"" << c.text << "\" separator \"" << c.separator << "\" field " << c.n;
        // All fields at once give the same answers.
        const std::vector<std::string> fields = GetFields(c.text, c.separator);
        // An n of 1 or less maps to index 0, as GetField reads it. An index past the last field is
        // compared as FIELD_END, so n = 4 of "x<>y<>z" checks the end mark on both paths.
        const size_t index = c.n <= 1 ? 0 : static_cast<size_t>(c.n - 1);
        EXPECT_EQ(index < fields.size() ? fields[index] : std::string(FIELD_END), c.expected)
            << "all fields of \"" << c.text << "\" separator \"" << c.separator << "\" field " << c.n;
    }
}

// A 10 MiB second field comes back whole, and the field beyond it is still the end mark.
TEST(FieldTest, GetFieldFindsTheLastFieldOfAHugeLine) {
    const std::string line = "KEY=" + std::string(10 * 1024 * 1024, '7');
    EXPECT_EQ(GetField(line, "=", 2).size(), 10u * 1024 * 1024);
    EXPECT_EQ(GetField(line, "=", 3), "-+-");
}

// Each character shifts the value 4 bits left in 32 bits, so a ninth digit pushes out the first.
// Only 0-9 and A-F add their value; any other character adds 0. Example: "1 1" goes 1, then 0x10,
// then 0x101, and "123456789" loses its leading 1.
TEST(FieldTest, HexValueReadsUpperCaseDigitsOnly) {
    const std::pair<std::string, int> cases[] = {
        {"FF", 255},
        {"0A", 10},
        {"ff", 0},
        {"", 0},
        {"10", 16},
        {"ABCDEF", 0xABCDEF},
        {"7FFFFFFF", 0x7FFFFFFF},
        // 32-bit arithmetic that wraps: the ninth digit pushes the first out.
        {"FFFFFFFF", -1},
        {"100000000", 0},
        {"123456789", 0x23456789},
        // Anything that is not a digit or A-F counts as the digit 0.
        {"G1", 1},
        {"1 1", 0x101},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(HexValue(text), expected) << text;
}

}  // namespace
