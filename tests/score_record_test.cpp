// The score record's three texts (the score file's line, the record text a
// submission carries, a table file's two lines) and their readers: whatever
// text a run travels as, it comes back as the same run.
#include "online/online_scores.h"
#include "scores/codec.h"
#include "scores/login.h"
#include "scores/score_record.h"
#include "server/score_requests.h"

#include <gtest/gtest.h>

namespace {

Scores SampleRun() {
    Scores run;
    run.Score = 2147483647;
    run.Name = "Zo\xEB O'Neil";
    run.Badges = 65535;
    run.Timestamp = 63494092799;
    run.Level = 9;
    run.GameMode = 2;
    run.GameFlags = 999;
    run.Quit = 1;
    for (size_t k = 1; k <= SCORE_BEST_SLOTS; k++) run.Best[k] = static_cast<int32_t>(k * 1000);
    run.Best[30] = 1;
    return run;
}

void ExpectSameRun(const Scores& a, const Scores& b, const char* how) {
    EXPECT_EQ(RecordText(a), RecordText(b)) << how;
}

}  // namespace

TEST(ScoreRecord, EveryTextOfARunReadsBackAsTheSameRun) {
    const Scores run = SampleRun();

    Scores fromLine;
    ASSERT_TRUE(ParseScoreLine(ScoreLine(run), fromLine));
    ExpectSameRun(run, fromLine, "the score file's line");

    Scores fromText;
    ASSERT_EQ(ParseRecordText(RecordText(run), 40, fromText), "");
    ExpectSameRun(run, fromText, "the record text");

    // A table file holds the run as the service keeps it; the client marks
    // its difficulty as an online one.
    const std::vector<Scores> table = ParseOnlineTable(TableLines(run) + TableLines(run));
    ASSERT_EQ(table.size(), 2u);
    Scores fromTable = table[0];
    EXPECT_EQ(fromTable.GameMode, -(run.GameMode + 1));
    fromTable.GameMode = run.GameMode;
    ExpectSameRun(run, fromTable, "the table lines");

    // The three are the same fields around different separators.
    EXPECT_EQ(ScoreLine(run), RecordMainFields(run) + SCORE_BEST_SEPARATOR + RecordBestFields(run));
    EXPECT_EQ(TableLines(run), RecordMainFields(run) + "\n" + RecordBestFields(run) + "\n");
    EXPECT_EQ(TableNumber(run), 2 + 900 + 999000);
}

TEST(ScoreRecord, TheStrictReaderRefusesWhatTheServiceMustNotStore) {
    const std::string main = "10|Ann|0|5|0|1|0|0";
    const std::string best = "|" + SCORE_BEST_SEPARATOR + "|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0";
    Scores good;
    ASSERT_EQ(ParseRecordText(main + best, 40, good), "");
    const struct {
        std::string text;
        const char* what;
    } cases[] = {
        {main, "no separator"},
        {"10|Ann|0|5|0|1|0" + best, "seven main fields"},
        {main + best + "|0", "thirty-one best values"},
        {"-1|Ann|0|5|0|1|0|0" + best, "a negative score"},
        {"2147483648|Ann|0|5|0|1|0|0" + best, "a score past 31 bits"},
        {"10|Ann|0|5|10|1|0|0" + best, "level 10"},
        {"10|Ann|0|5|0|3|0|0" + best, "game mode 3"},
        {"10|Ann|0|5|0|1|0|2" + best, "quit 2"},
        {"+10|Ann|0|5|0|1|0|0" + best, "a plus sign"},
        {" 10|Ann|0|5|0|1|0|0" + best, "a leading blank"},
        {"10|A\nn|0|5|0|1|0|0" + best, "a line break in the name"},
        {"10|" + std::string(41, 'a') + "|0|5|0|1|0|0" + best, "a name too long"},
    };
    for (const auto& c : cases) {
        Scores record;
        record.Score = 77;
        EXPECT_NE(ParseRecordText(c.text, 40, record), "") << c.what;
        EXPECT_EQ(record.Score, 77) << c.what << ": the record was touched";
    }
}

// The client may scramble its own credentials under another key; the
// service reads every request under the one fixed key.
TEST(ScoreRecord, TheServiceReadsCredentialsUnderTheFixedKeyAlone) {
    BuildDefaultKey();
    const std::string good = Scramble("Ann|" + Scramble("Ann|acorn", SCORE_CREDENTIAL_KEY), "");
    const std::string other = Scramble("Ann|" + Scramble("Ann|acorn", "OTHERKEY"), "");
    Login = LoginState{};
    Login.CredentialKey = "OTHERKEY";
    Credentials read;
    EXPECT_EQ(DecodeLogin(good, read), "");
    EXPECT_EQ(read.Password, "acorn");
    EXPECT_NE(DecodeLogin(other, read), "");
    Login = LoginState{};
}
