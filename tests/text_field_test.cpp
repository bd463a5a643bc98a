// Field cutting and hexadecimal reading: the edge cases every reader of the
// program's text formats leans on (setup lines, binding values, records).
#include "controls/text_field.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FieldCase {
    std::string text;
    std::string separator;
    int n;
    std::string expected;
};

TEST(TextFieldTest, GetFieldCutsTrimmedTextAtEverySeparator) {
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
    }
}

TEST(TextFieldTest, GetFieldFindsTheLastFieldOfAHugeLine) {
    const std::string line = "KEY=" + std::string(10 * 1024 * 1024, '7');
    EXPECT_EQ(GetField(line, "=", 2).size(), 10u * 1024 * 1024);
    EXPECT_EQ(GetField(line, "=", 3), "-+-");
}

TEST(TextFieldTest, HexValueReadsUpperCaseDigitsOnly) {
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
