// The scramble codec: round trips for every key length, the shape of the
// output, the checksums' grip on damage and wrong keys, inputs too short or
// malformed to decode, and the default key that saved files depend on.
#include "frame/game_info.h"
#include "media/media.h"
#include "scores/codec.h"
#include "program_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string CREDENTIAL_KEY = "7QM24ZT1";

// A record line as the first release wrote it with the default key.
const std::string GOLDEN_LINE =
    "3F4E33153E3C7954226C6C48227007265B483B4949025C112C445C544D1930783218422B7D111B00740E";

class CodecTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseHeadlessMedia();
        ResetMedia();
        ClearProgramRecords();
        Codec = CodecState{};
        BuildDefaultKey();
    }
};

std::string AllCodes() {
    std::string text;
    for (int code = 255; code >= 0; code--) text += static_cast<char>(code);
    return text;
}

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

bool IsUpperHex(const std::string& text) {
    return text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

TEST_F(CodecTest, RoundTripsEveryKeyLengthAndText) {
    const std::vector<std::string> texts = {
        "a", "|", "ab", "abcd", "1234|Ann|0|63494092799|0|1|0|0", "contains XXX inside", "XXX",
        std::string(1, '\0'), std::string("\0a\0", 3), AllCodes(), std::string(5000, 'z')};
    for (size_t keyLength = 1; keyLength <= 40; keyLength++) {
        std::string key;
        for (size_t i = 0; i < keyLength; i++) key += static_cast<char>((i * 37 + keyLength * 11) % 256);
        for (const std::string& text : texts) {
            const std::string scrambled = Scramble(text, key);
            SCOPED_TRACE("key length " + std::to_string(keyLength) + ", text length " + std::to_string(text.size()));
            EXPECT_EQ(scrambled.size(), 2 * (text.size() + 12));
            EXPECT_TRUE(IsUpperHex(scrambled));
            EXPECT_EQ(Unscramble(scrambled, key), text);
        }
    }
    // The empty key stands for the default key, which is longer than any above.
    for (const std::string& text : texts) EXPECT_EQ(Unscramble(Scramble(text, ""), ""), text);
    EXPECT_EQ(Unscramble(Scramble("abc", Codec.DefaultKey), ""), "abc");
}

TEST_F(CodecTest, WorkedExampleOfOnePass) {
    EXPECT_EQ(ScrambleChecksum("abcd"), 2970);
    // A key of code 0 makes the XOR step a no-op, so the output shows the
    // two passes plainly: pass 1 gives "cdab002970", pass 2 rotates that and
    // appends its own checksum text.
    const std::string secondPass = FromHex(Scramble("abcd", std::string(1, '\0')));
    const std::string firstPass = "cdab002970";
    ASSERT_EQ(secondPass.size(), 16u);
    const int checksum = ScrambleChecksum(firstPass);
    EXPECT_EQ(secondPass.substr(10), Right("000000" + std::to_string(checksum), 6));
    const size_t r = static_cast<size_t>(checksum) % firstPass.size();
    EXPECT_EQ(secondPass.substr(0, 10), firstPass.substr(r) + firstPass.substr(0, r));
}

TEST_F(CodecTest, OneCharacterGivesTwentySixDigits) {
    EXPECT_EQ(Scramble("Q", CREDENTIAL_KEY).size(), 26u);
    EXPECT_EQ(Unscramble(Scramble("Q", CREDENTIAL_KEY), CREDENTIAL_KEY), "Q");
    EXPECT_EQ(Scramble("", CREDENTIAL_KEY), "");
}

TEST_F(CodecTest, KeysKeepTheirTextsApart) {
    const std::string text = "Ann|secret";
    const std::string withCredentialKey = Scramble(text, CREDENTIAL_KEY);
    const std::string withDefaultKey = Scramble(text, "");
    EXPECT_NE(withCredentialKey, withDefaultKey);
    EXPECT_EQ(Unscramble(withCredentialKey, ""), "XXX");
    EXPECT_EQ(Unscramble(withDefaultKey, CREDENTIAL_KEY), "XXX");
}

TEST_F(CodecTest, AnyChangedDigitFailsToDecode) {
    const std::string scrambled = Scramble("1234|Ann|0|63494092799|0|1|0|0", "");
    for (size_t i = 0; i < scrambled.size(); i++) {
        std::string damaged = scrambled;
        damaged[i] = damaged[i] == 'A' ? 'B' : 'A';
        EXPECT_EQ(Unscramble(damaged, ""), "XXX") << "digit " << i;
    }
}

TEST_F(CodecTest, MalformedTextsDecodeSafely) {
    const std::string valid = Scramble("hello", CREDENTIAL_KEY);
    std::string lower = valid;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"empty", "", "XXX"},
        {"one digit", "0", "XXX"},
        {"one digit short of a one-character scramble", valid.substr(0, 25), "XXX"},
        {"all zeros of the shortest length", std::string(26, '0'), "XXX"},
        {"lower-case hex", lower, "XXX"},
        {"foreign characters", std::string(40, '#'), "XXX"},
        {"NUL bytes", std::string(40, '\0'), "XXX"},
        {"truncated by one pair", valid.substr(0, valid.size() - 2), "XXX"},
        {"an odd last digit is ignored", valid + "7", "hello"},
        {"a long run of digits", std::string(200000, 'F'), "XXX"},
    };
    for (const Case& c : cases) EXPECT_EQ(Unscramble(c.text, CREDENTIAL_KEY), c.expected) << c.what;
}

TEST_F(CodecTest, DefaultKeyHasItsFixedShape) {
    const std::string key = Codec.DefaultKey;
    const size_t titleLength = (GameInfo.TitleLine1 + " " + GameInfo.TitleLine2).size();
    EXPECT_EQ(std::string(SCRAMBLE_SALT).size(), 27u);
    EXPECT_EQ(key.size(), 2 * (titleLength + 27));
    for (const char c : key) {
        EXPECT_GE(static_cast<unsigned char>(c), 31);
        EXPECT_LE(static_cast<unsigned char>(c), 106);
    }
    BuildDefaultKey();
    EXPECT_EQ(Codec.DefaultKey, key);
    // Another week of the series scrambles differently.
    GameInfo.WeekNumber = 267;
    BuildDefaultKey();
    EXPECT_NE(Codec.DefaultKey, key);
}

TEST_F(CodecTest, LinesSavedByEarlierBuildsStillDecode) {
    // Written by this game's first release; a changed salt, title or key
    // rule would make every saved score file unreadable.
    EXPECT_EQ(Unscramble(GOLDEN_LINE, ""), "1234|Ann|0|63494092799|0|1|0|0");
}

}  // namespace
