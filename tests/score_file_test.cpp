// The score records and the local score file: save and load round trips, the
// credential line, the newest-first order, damaged files that must load what
// is sound and skip the rest, and saves that never destroy the old file, the
// lines it could not read or a file it could not open.
#include "frame/debug_log.h"
#include "frame/game_info.h"
#include "media/media.h"
#include "scores/codec.h"
#include "scores/login.h"
#include "scores/name_entry.h"
#include "scores/score_file.h"
#include "temp_tree.h"
#include "program_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class ScoreFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseHeadlessMedia();
        ResetMedia();
        ClearProgramRecords();
        Codec = CodecState{};
        ScoreFile = ScoreFileState{};
        BuildDefaultKey();
        ASSERT_TRUE(ChangeDirectory(tree.Game()));
    }
    void TearDown() override { CloseDebugLog(); }

    // Opens "Debug.txt" in Files/, as start-up does, and comes back.
    void OpenLog() const {
        ASSERT_TRUE(ChangeDirectory(tree.Files()));
        OpenDebugLog();
        ASSERT_TRUE(ChangeDirectory(tree.Game()));
    }
    std::string LogText() const { return TempTree::ReadBytes(tree.Files() + "Debug.txt"); }

    std::string FilePath() const { return tree.Game() + SCORE_FILE_NAME; }
    // The names in the game folder: what a save left behind.
    std::vector<std::string> GameEntries() const { return TempTree::Entries(tree.Game()); }
    void WriteFile(const std::string& bytes) const { TempTree::WriteBytes(FilePath(), bytes); }

    TempTree tree;
};

Scores Record(int64_t score, const std::string& name, int64_t timestamp, int gameMode) {
    Scores record;
    record.Score = score;
    record.Name = name;
    record.Timestamp = timestamp;
    record.GameMode = gameMode;
    return record;
}

std::string CredentialLine(const std::string& user, const std::string& password) {
    return Scramble(user + "|" + password, "7QM24ZT1");
}

std::string RecordLine(const Scores& record) { return Scramble(ScoreLine(record), ""); }

// Puts a bound local socket at path: it exists, cannot be opened as a file
// even by the super-user, and a rename would replace it.
void MakeSocketAt(const std::string& path) {
    std::filesystem::remove(path);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    close(fd);
}

void ExpectSameRecord(const Scores& a, const Scores& b) {
    EXPECT_EQ(a.Score, b.Score);
    EXPECT_EQ(a.Timestamp, b.Timestamp);
    EXPECT_EQ(a.Badges, b.Badges);
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Best, b.Best);
    EXPECT_EQ(a.Level, b.Level);
    EXPECT_EQ(a.GameMode, b.GameMode);
    EXPECT_EQ(a.GameFlags, b.GameFlags);
    EXPECT_EQ(a.Quit, b.Quit);
}

TEST_F(ScoreFileTest, SaveThenLoadGivesBackEveryLocalRecord) {
    Scores full = Record(987654321012LL, "Zo\xEB Smith", 63494092799LL, 2);
    full.Badges = 5;
    full.Level = 3;
    full.GameFlags = 4;
    full.Quit = 1;
    for (int k = 1; k <= 30; k++) full.Best[static_cast<size_t>(k)] = k * 1000 + 7;
    const Scores older = Record(-12, "Old", 100, 0);
    const Scores newest = Record(40, "Ann", 63494092800LL, 1);
    ScoreFile.LocalScores = {older, full, newest, Record(7, "Online", 63494092801LL, -2)};
    ScoreFile.OnlineScores = {Record(9, "Elsewhere", 1, -1)};
    Login.UserName = "ann";
    Login.UserPassword = "pa ss";

    ASSERT_TRUE(SaveScores());
    EXPECT_EQ(GameEntries(), (std::vector<std::string>{SCORE_FILE_NAME, SCORE_FILE_LOCK}));

    ScoreFile = ScoreFileState{};
    ClearProgramRecords();
    LoadScores();
    ASSERT_EQ(ScoreFile.LocalScores.size(), 3u);
    ExpectSameRecord(ScoreFile.LocalScores[0], newest);
    ExpectSameRecord(ScoreFile.LocalScores[1], full);
    ExpectSameRecord(ScoreFile.LocalScores[2], older);
    EXPECT_EQ(NameEntry.PlayerName, "Ann");
    EXPECT_EQ(Login.UserName, "ann");
    EXPECT_EQ(Login.UserPassword, "pa ss");
    EXPECT_EQ(ScoreFile.RecordCount, 3);
}

TEST_F(ScoreFileTest, FileIsUpperHexLinesWithTheLoginFirst) {
    ScoreFile.LocalScores = {Record(1234, "Ann", 500, 1)};
    ASSERT_TRUE(SaveScores());
    const std::string bytes = TempTree::ReadBytes(FilePath());
    const std::string first = bytes.substr(0, bytes.find("\r\n"));
    // Empty credentials still make a line: the bar alone.
    EXPECT_EQ(Unscramble(first, "7QM24ZT1"), "|");
    const std::string second = bytes.substr(first.size() + 2, bytes.size() - first.size() - 4);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    EXPECT_EQ(second.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(Unscramble(second, ""),
              "1234|Ann|0|500|0|1|0|0" + SCORE_BEST_SEPARATOR + "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0");
}

TEST_F(ScoreFileTest, MissingFileLeavesEverythingAsItWas) {
    ScoreFile.LocalScores = {Record(3, "Kept", 1, 0)};
    LoadScores();
    ASSERT_EQ(ScoreFile.LocalScores.size(), 1u);
    EXPECT_EQ(NameEntry.PlayerName, "Player");
    EXPECT_EQ(Login.UserName, "");
    // A folder in the file's place cannot be read either.
    std::filesystem::create_directory(FilePath());
    LoadScores();
    EXPECT_EQ(ScoreFile.LocalScores.size(), 1u);
}

TEST_F(ScoreFileTest, CredentialLine) {
    struct Case {
        const char* what;
        std::string firstLine;
        std::string user, password;
    };
    const std::vector<Case> cases = {
        {"stored login", CredentialLine("bob", "hunter2"), "bob", "hunter2"},
        {"empty login", CredentialLine("", ""), "", ""},
        {"undecodable", "0123456789ABCDEF0123456789ABCDEF", "XXX", "-+-"},
        {"junk", "hello", "XXX", "-+-"},
        {"under the wrong key", Scramble("bob|pw", ""), "XXX", "-+-"},
    };
    const Scores run = Record(55, "Cat", 10, 0);
    for (const Case& c : cases) {
        WriteFile(c.firstLine + "\r\n" + RecordLine(run) + "\r\n");
        ScoreFile = ScoreFileState{};
        LoadScores();
        EXPECT_EQ(Login.UserName, c.user) << c.what;
        EXPECT_EQ(Login.UserPassword, c.password) << c.what;
        // The records are read whatever became of the login.
        ASSERT_EQ(ScoreFile.LocalScores.size(), 1u) << c.what;
        EXPECT_EQ(ScoreFile.LocalScores[0].Score, 55);
    }
    WriteFile(CredentialLine("bob", "pw") + "\r\n");
    LoadScores();
    EXPECT_TRUE(ScoreFile.LocalScores.empty());
}

TEST_F(ScoreFileTest, DamagedFilesLoadWhatIsSound) {
    const Scores a = Record(10, "Ann", 300, 0);
    const Scores b = Record(20, "Bob", 200, 1);
    const Scores c = Record(30, "Cy", 100, 2);
    const std::string lineA = RecordLine(a);
    std::string lowerA = lineA;
    for (char& ch : lowerA) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::string login = CredentialLine("u", "p");
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<int64_t> scores;  // newest first
    };
    const std::vector<Case> cases = {
        {"junk lines between records",
         login + "\r\nnot a record\r\n" + lineA + "\r\n\r\n#$%^&*\r\n" + RecordLine(b) + "\r\n", {10, 20}},
        {"LF line ends and no final line end", login + "\n" + lineA + "\n" + RecordLine(c), {10, 30}},
        {"lower-case hex", login + "\r\n" + lowerA + "\r\n" + RecordLine(b) + "\r\n", {20}},
        {"odd-length hex", login + "\r\n" + lineA.substr(0, lineA.size() - 1) + "\r\n" + RecordLine(b), {20}},
        {"a trailing odd digit", login + "\r\n" + lineA + "F\r\n", {10}},
        {"lines shorter than a record", login + "\r\n5|\r\n|\r\nA|B\r\n" + RecordLine(c) + "\r\n", {30}},
        {"a 10 MB line", login + "\r\n" + std::string(10 * 1024 * 1024, 'A') + "\r\n" + RecordLine(b), {20}},
        {"a 10 MB line of bars", login + "\r\n" + std::string(10 * 1024 * 1024, '|') + "\r\n" + lineA, {10}},
        {"NUL bytes", login + "\r\n" + lineA.substr(0, 30) + std::string(3, '\0') + lineA.substr(30) + "\r\n" +
                          RecordLine(c) + std::string("\0\0", 2), {30}},
        {"only NUL bytes", std::string(100, '\0'), {}},
        {"binary junk", std::string("\xFF\xFE\x01\x02\r\r\n\x80\n", 9) + lineA, {10}},
        {"empty file", "", {}},
    };
    for (const Case& k : cases) {
        WriteFile(k.bytes);
        ScoreFile = ScoreFileState{};
        LoadScores();
        std::vector<int64_t> loaded;
        for (const Scores& record : ScoreFile.LocalScores) loaded.push_back(record.Score);
        EXPECT_EQ(loaded, k.scores) << k.what;
    }
}

TEST_F(ScoreFileTest, RecordLineFields) {
    const std::string sep = SCORE_BEST_SEPARATOR;
    struct Case {
        const char* what;
        std::string plain;
        bool isRecord;
        Scores expected;
    };
    Scores negative = Record(-5, "Bob", -100, 2);
    negative.Badges = 3;
    negative.Level = 1;
    negative.GameFlags = 7;
    negative.Quit = 1;
    negative.Best[1] = 4;
    negative.Best[30] = 9;
    // Numbers too large saturate; the smallest 32-bit value has no positive twin.
    Scores extremes = Record(std::numeric_limits<int64_t>::max(), "Max", -std::numeric_limits<int64_t>::max(), 0);
    extremes.Badges = std::numeric_limits<int32_t>::max();
    std::string negativeBest = "-4";
    for (int k = 2; k <= 29; k++) negativeBest += "|0";
    negativeBest += "|-9";
    const std::vector<Case> cases = {
        {"score alone", "5|", true, Record(5, "", 0, 0)},
        {"negative fields", "-5| Bob |-3|-100|-1|-2|-7|-1" + sep + negativeBest, true, negative},
        {"numbers out of range",
         "99999999999999999999|Max|-2147483648|-99999999999999999999|x|y|z|w" + sep + "abc", true, extremes},
        {"no bar before the separator", "5" + sep + "1|2|3", false, Scores{}},
        {"the failure text", "XXX", false, Scores{}},
        {"empty", "", false, Scores{}},
    };
    for (const Case& c : cases) {
        Scores record = Record(77, "stale", 77, 1);
        EXPECT_EQ(ParseScoreLine(c.plain, record), c.isRecord) << c.what;
        if (c.isRecord) ExpectSameRecord(record, c.expected);
        // The scrambled line decodes to the same answer.
        Scores decoded;
        EXPECT_EQ(DecodeScoreLine(Scramble(c.plain, ""), decoded), c.isRecord && !c.plain.empty()) << c.what;
    }
}

TEST_F(ScoreFileTest, CompareAndSortPutTheNewestFirst) {
    struct Case {
        int64_t mine, other;
        int expected;
    };
    const std::vector<Case> cases = {
        {100, 100, 0},
        {100, 160, 60},
        {160, 100, -60},
        // Only the low 32 bits of the difference count.
        {0, (int64_t{1} << 32) + 5, 5},
        {0, int64_t{1} << 31, std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Record(0, "", c.mine, 0).Compare(Record(0, "", c.other, 0)), c.expected) << c.mine << " " << c.other;
    }

    // Timestamps far apart, as a damaged file may give, still sort newest first.
    std::vector<Scores> list = {Record(1, "", 0, 0), Record(2, "", std::numeric_limits<int64_t>::max(), 0),
                                Record(3, "", std::numeric_limits<int64_t>::min(), 0), Record(4, "", 5, 0),
                                Record(5, "", 5, 0)};
    SortScores(list);
    std::vector<int64_t> order;
    for (const Scores& record : list) order.push_back(record.Score);
    EXPECT_EQ(order, (std::vector<int64_t>{2, 4, 5, 1, 3}));
}

TEST_F(ScoreFileTest, FailedSaveKeepsTheOldFile) {
    ScoreFile.LocalScores = {Record(1, "First", 1, 0)};
    ASSERT_TRUE(SaveScores());
    const std::string before = TempTree::ReadBytes(FilePath());

    // The new file cannot be created.
    SetHeadlessFileFaults({}, {SCORE_FILE_NAME});
    ScoreFile.LocalScores.push_back(Record(2, "Second", 2, 0));
    EXPECT_FALSE(SaveScores());
    EXPECT_EQ(TempTree::ReadBytes(FilePath()), before);
    EXPECT_EQ(ScoreFile.LocalScores.size(), 2u) << "the run is still there for the next save";
    SetHeadlessFileFaults({}, {});

    // Saving again after each run keeps every finished run on disk.
    ASSERT_TRUE(SaveScores());
    ScoreFile = ScoreFileState{};
    LoadScores();
    ASSERT_EQ(ScoreFile.LocalScores.size(), 2u);
    EXPECT_EQ(ScoreFile.LocalScores[0].Name, "Second");
}

TEST_F(ScoreFileTest, FileThatCouldNotBeReadIsNeverReplaced) {
    OpenLog();
    const std::string history = CredentialLine("u", "p") + "\r\n" + RecordLine(Record(500, "Old", 9, 0)) + "\r\n";
    struct Case {
        const char* what;
        void (*makeUnreadable)(const std::string& path);
        void (*makeReadable)(const std::string& path);
        // Proves nothing for the super-user, who reads any file.
        bool byPermission = false;
    };
    const std::vector<Case> cases = {
        {"a folder in the file's place",
         [](const std::string& path) {
             std::filesystem::remove(path);
             std::filesystem::create_directory(path);
             TempTree::WriteBytes(path + "/inside", "x");
         },
         [](const std::string& path) { std::filesystem::remove_all(path); }},
        {"a socket in the file's place", [](const std::string& path) { MakeSocketAt(path); },
         [](const std::string& path) { std::filesystem::remove(path); }},
        // Reading the memory file fails at its first byte, as a disk error
        // part way through a real file would.
        {"a file whose reading fails",
         [](const std::string& path) {
             std::filesystem::remove(path);
             std::filesystem::create_symlink("/proc/self/mem", path);
         },
         [](const std::string& path) { std::filesystem::remove(path); }},
        {"a file without read permission",
         [](const std::string& path) { std::filesystem::permissions(path, std::filesystem::perms::none); },
         [](const std::string& path) { std::filesystem::remove(path); }, true},
        {"a file the headless back end may not read",
         [](const std::string&) { SetHeadlessFileFaults({SCORE_FILE_NAME}, {}); },
         [](const std::string& path) {
             SetHeadlessFileFaults({}, {});
             std::filesystem::remove(path);
         }},
    };
    for (const Case& c : cases) {
        WriteFile(history);
        c.makeUnreadable(FilePath());
        if (c.byPermission && access(FilePath().c_str(), R_OK) == 0) {
            c.makeReadable(FilePath());
            continue;
        }
        const std::filesystem::file_time_type stamp = std::filesystem::last_write_time(FilePath());

        ScoreFile = ScoreFileState{};
        ClearProgramRecords();
        LoadScores();
        EXPECT_TRUE(ScoreFile.LocalScores.empty()) << c.what;
        EXPECT_EQ(NameEntry.PlayerName, "Player") << c.what;
        // A run is played and stored; the game goes on without saving it.
        ScoreFile.LocalScores.push_back(Record(1, "New", 10, 1));
        EXPECT_FALSE(SaveScores()) << c.what;
        EXPECT_FALSE(SaveScores()) << c.what;
        EXPECT_EQ(std::filesystem::last_write_time(FilePath()), stamp) << c.what;
        std::vector<std::string> entries = GameEntries();
        std::erase(entries, std::string(SCORE_FILE_LOCK));
        EXPECT_EQ(entries, std::vector<std::string>{SCORE_FILE_NAME}) << c.what;
        EXPECT_NE(LogText().find("\tCould not read nuscores.dat"), std::string::npos) << c.what;
        EXPECT_NE(LogText().find("\tScores not saved : nuscores.dat could not be read\r\n"), std::string::npos)
            << c.what;

        // Once the file is gone there is no history left to lose.
        c.makeReadable(FilePath());
        ASSERT_TRUE(SaveScores()) << c.what;
        ScoreFile = ScoreFileState{};
        LoadScores();
        ASSERT_EQ(ScoreFile.LocalScores.size(), 1u) << c.what;
        EXPECT_EQ(ScoreFile.LocalScores[0].Name, "New") << c.what;
    }

    // A later load of a readable file lifts the guard.
    WriteFile(history);
    ScoreFile.FileUnreadable = true;
    LoadScores();
    EXPECT_FALSE(ScoreFile.FileUnreadable);
    EXPECT_TRUE(SaveScores());
}

TEST_F(ScoreFileTest, LinesThatGaveNoRecordAreWrittenBackUnchanged) {
    const Scores a = Record(10, "Ann", 300, 0);
    const Scores b = Record(20, "Bob", 200, 1);
    // A record from another week's folder, scrambled under that week's key.
    GameInfo.WeekNumber = 265;
    BuildDefaultKey();
    const std::string foreign = RecordLine(Record(99, "Elsewhere", 400, 2));
    NameGame();
    BuildDefaultKey();
    std::string damaged = RecordLine(b);
    damaged[10] = damaged[10] == '0' ? '1' : '0';
    const std::string notARecord = Scramble("no bar here", "");
    // Junk that could never be a scrambled record is dropped: not hex, or
    // longer than any record.
    const std::vector<std::string> kept = {foreign, damaged, notARecord};
    WriteFile(CredentialLine("u", "p") + "\r\n" + foreign + "\r\n" + RecordLine(a) + "\r\n\r\n" + damaged + "\n" +
              "5|\r\n   \r\njunk \xA3 line\r\n" + notARecord + "\r\n" + RecordLine(b) + "\r\n  padded  \r\n" +
              std::string(SCORE_KEPT_LINE_MAX + 1, 'A') + "\r\n");

    OpenLog();
    LoadScores();
    ASSERT_EQ(ScoreFile.LocalScores.size(), 2u);
    EXPECT_EQ(ScoreFile.KeptLines, kept);
    // Both counted in the log: the kept lines, and the junk without the blank lines.
    EXPECT_NE(LogText().find("\tDamaged score lines kept as they are : 3\r\n"), std::string::npos) << LogText();
    EXPECT_NE(LogText().find("\tLines that could be no score line, dropped : 4\r\n"), std::string::npos);
    ScoreFile.LocalScores.push_back(Record(30, "Cy", 500, 2));
    ASSERT_TRUE(SaveScores());

    // The records first, newest first, then the kept lines as they were read;
    // blank lines carry nothing and are gone.
    std::string expected = CredentialLine("u", "p") + "\r\n" + RecordLine(Record(30, "Cy", 500, 2)) + "\r\n" +
                           RecordLine(a) + "\r\n" + RecordLine(b) + "\r\n";
    for (const std::string& line : kept) expected += line + "\r\n";
    EXPECT_EQ(TempTree::ReadBytes(FilePath()), expected);

    // Saving again neither loses nor repeats them.
    ScoreFile = ScoreFileState{};
    LoadScores();
    EXPECT_EQ(ScoreFile.LocalScores.size(), 3u);
    EXPECT_EQ(NameEntry.PlayerName, "Cy");
    ASSERT_TRUE(SaveScores());
    EXPECT_EQ(TempTree::ReadBytes(FilePath()), expected);

    // Back in its own week the foreign record reads again.
    GameInfo.WeekNumber = 265;
    BuildDefaultKey();
    ScoreFile = ScoreFileState{};
    LoadScores();
    ASSERT_EQ(ScoreFile.LocalScores.size(), 1u);
    EXPECT_EQ(ScoreFile.LocalScores[0].Name, "Elsewhere");
}

TEST_F(ScoreFileTest, UndecodableLoginLineIsKeptUntilALoginReplacesIt) {
    const std::string damagedLogin = "0123456789ABCDEF0123456789ABCDEF";
    const std::string run = RecordLine(Record(55, "Cat", 10, 0));
    struct Case {
        const char* what;
        std::string firstLine;
        std::string user, password;  // the login at save time
        std::string expectedFirstLine;
    };
    const std::vector<Case> cases = {
        {"unchanged", damagedLogin, "XXX", "-+-", damagedLogin},
        {"as the title screen shows it", damagedLogin, "XXX", "___", damagedLogin},
        {"a new login", damagedLogin, "bob", "pw", CredentialLine("bob", "pw")},
        {"a new password", damagedLogin, "XXX", "pw", CredentialLine("XXX", "pw")},
        {"a blank first line keeps nothing", "  ", "XXX", "-+-", CredentialLine("XXX", "-+-")},
        {"nor does junk", "not a login", "XXX", "-+-", CredentialLine("XXX", "-+-")},
        {"a sound login is written afresh", CredentialLine("amy", "x"), "amy", "x", CredentialLine("amy", "x")},
    };
    for (const Case& c : cases) {
        WriteFile(c.firstLine + "\r\n" + run + "\r\n");
        ScoreFile = ScoreFileState{};
        LoadScores();
        ASSERT_EQ(ScoreFile.LocalScores.size(), 1u) << c.what;
        Login.UserName = c.user;
        Login.UserPassword = c.password;
        ASSERT_TRUE(SaveScores()) << c.what;
        EXPECT_EQ(TempTree::ReadBytes(FilePath()), c.expectedFirstLine + "\r\n" + run + "\r\n") << c.what;
    }
}

// Two copies of the program on one data folder: each loads, plays and saves
// in turn, and every run of both is in the file at the end.
TEST_F(ScoreFileTest, TwoCopiesSavingIntoOneFolderKeepEveryRunOfBoth) {
    WriteFile(CredentialLine("u", "p") + "\r\n" + RecordLine(Record(1, "Before", 100, 0)) + "\r\n");
    LoadScores();
    ScoreFileState first = ScoreFile;
    ScoreFile = ScoreFileState{};
    LoadScores();
    ScoreFileState second = ScoreFile;

    // Runs finished in turn; the last of each is the same run twice over.
    struct Turn {
        ScoreFileState* copy;
        Scores run;
    };
    const Scores same = Record(7, "Same", 150, 1);
    const std::vector<Turn> turns = {
        {&first, Record(10, "First", 200, 0)},  {&second, Record(20, "Second", 210, 0)},
        {&first, Record(11, "First", 220, 2)},  {&second, Record(21, "Second", 230, 1)},
        {&first, same}, {&second, same},
    };
    for (const Turn& turn : turns) {
        ScoreFile = *turn.copy;
        ScoreFile.LocalScores.push_back(turn.run);
        SortScores(ScoreFile.LocalScores);
        ASSERT_TRUE(SaveScores());
        *turn.copy = ScoreFile;
    }
    // Each copy's history now holds what the other saved before it.
    EXPECT_EQ(second.LocalScores.size(), 6u);

    ScoreFile = ScoreFileState{};
    LoadScores();
    std::vector<std::string> names;
    for (const Scores& record : ScoreFile.LocalScores) names.push_back(record.Name + Str(record.Score));
    EXPECT_EQ(names, (std::vector<std::string>{"Second21", "First11", "Second20", "First10", "Same7", "Before1"}));
    EXPECT_EQ(Login.UserName, "u");
}

// Two processes saving run after run into one folder at the same time.
TEST_F(ScoreFileTest, TwoProcessesSavingAtOnceLoseNoRun) {
    constexpr int RUNS_EACH = 20;
    std::vector<pid_t> children;
    for (int copy = 0; copy < 2; copy++) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ScoreFile = ScoreFileState{};
            LoadScores();
            int failures = 0;
            for (int i = 0; i < RUNS_EACH; i++) {
                // Runs alternate between two difficulties, so nothing is old enough to prune.
                ScoreFile.LocalScores.push_back(Record(i, "Copy" + Str(copy), 1000 + i, (i + copy) % 2));
                SortScores(ScoreFile.LocalScores);
                if (!SaveScores()) failures++;
            }
            _exit(failures);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    }
    ScoreFile = ScoreFileState{};
    LoadScores();
    EXPECT_EQ(ScoreFile.LocalScores.size(), 2u * RUNS_EACH);
}

TEST_F(ScoreFileTest, TheSameRunWrittenAnotherWayIsNotRepeated) {
    const std::string sep = SCORE_BEST_SEPARATOR;
    std::string zeros = "0";
    for (int k = 2; k <= 30; k++) zeros += "|0";
    // Blanks, leading zeros and signs read as the same record the program writes.
    const std::string loose = Scramble("0005|  Bob |0|+100|0|0|0|0" + sep + zeros, "");
    const std::string exact = RecordLine(Record(5, "Bob", 100, 0));
    ASSERT_NE(loose, exact);
    WriteFile(CredentialLine("", "") + "\r\n" + loose + "\r\n" + exact + "\r\n");
    LoadScores();
    ASSERT_EQ(ScoreFile.LocalScores.size(), 2u) << "the file holds the run twice";
    ASSERT_TRUE(SaveScores());
    ASSERT_TRUE(SaveScores());
    EXPECT_EQ(TempTree::ReadBytes(FilePath()), CredentialLine("", "") + "\r\n" + exact + "\r\n" + exact + "\r\n");
}

TEST_F(ScoreFileTest, ASaveKeepsWhatTheHiscoreRulesKeep) {
    // Sixty Easy runs, newest first, of which the 55th newest is the best of
    // all and the 56th the second best; and ten Hard runs, too few to prune.
    std::vector<Scores> easy;
    for (int n = 1; n <= 60; n++) easy.push_back(Record(n == 55 ? 1000 : n == 56 ? 999 : n % 10, "E", 1000 - n, 0));
    WriteFile(CredentialLine("", "") + "\r\n");
    for (const Scores& record : easy) ScoreFile.LocalScores.push_back(record);
    for (int n = 1; n <= 10; n++) ScoreFile.LocalScores.push_back(Record(n, "H", 500 - n, 2));
    SortScores(ScoreFile.LocalScores);
    ASSERT_TRUE(SaveScores());
    ScoreFile = ScoreFileState{};
    LoadScores();

    // Of the ten oldest Easy runs only those among the 25 best stay: the two
    // best, and the 9, 8 and 7 (six runs score each of 9, 8 and 7).
    std::vector<int64_t> oldEasy;
    size_t hard = 0;
    for (const Scores& record : ScoreFile.LocalScores) {
        if (record.GameMode == 2) hard++;
        if (record.GameMode == 0 && record.Timestamp < 1000 - 50) oldEasy.push_back(record.Score);
    }
    EXPECT_EQ(hard, 10u);
    EXPECT_EQ(oldEasy, (std::vector<int64_t>{1000, 999, 7, 8, 9}));
    EXPECT_EQ(ScoreFile.LocalScores.size(), 50u + 5u + 10u);
}

TEST_F(ScoreFileTest, NothingPlantedBesideTheFileRedirectsTheSave) {
    const std::string victim = tree.Root() + "victim.txt";
    struct Case {
        const char* what;
        void (*plant)(const std::string& game, const std::string& victim);
    };
    const Case cases[] = {
        {"a link at the old temporary name",
         [](const std::string& game, const std::string& v) { std::filesystem::create_symlink(v, game + "nuscores.tmp"); }},
        {"a folder at the old temporary name",
         [](const std::string& game, const std::string&) { std::filesystem::create_directory(game + "nuscores.tmp"); }},
        {"links at names beside the file",
         [](const std::string& game, const std::string& v) {
             std::filesystem::create_symlink(v, game + "nuscores.dat.new");
             std::filesystem::create_symlink(v, game + "nuscores.dat.tmp");
         }},
    };
    for (const Case& c : cases) {
        for (const auto& entry : std::filesystem::directory_iterator(tree.Game())) std::filesystem::remove_all(entry);
        TempTree::WriteBytes(victim, "precious");
        WriteFile(CredentialLine("", "") + "\r\n" + RecordLine(Record(1, "Old", 100, 0)) + "\r\n");
        c.plant(tree.Game(), victim);
        ScoreFile = ScoreFileState{};
        LoadScores();
        ScoreFile.LocalScores.push_back(Record(2, "New", 200, 0));
        EXPECT_TRUE(SaveScores()) << c.what;
        EXPECT_EQ(TempTree::ReadBytes(victim), "precious") << c.what;
        ScoreFile = ScoreFileState{};
        LoadScores();
        EXPECT_EQ(ScoreFile.LocalScores.size(), 2u) << c.what;
    }
}

TEST_F(ScoreFileTest, OutsideTheGameFolderNothingIsSaved) {
    OpenLog();
    ScoreFile.LocalScores = {Record(1, "Lost", 1, 0)};
    // The data tree lacks its game folder: start-up stays in "Files/".
    ASSERT_TRUE(ChangeDirectory(tree.Files()));
    EXPECT_FALSE(SaveScores());
    ASSERT_TRUE(ChangeDirectory(tree.Root()));
    EXPECT_FALSE(SaveScores());
    EXPECT_FALSE(TempTree::Exists(tree.Files() + SCORE_FILE_NAME));
    EXPECT_FALSE(TempTree::Exists(tree.Root() + SCORE_FILE_NAME));
    EXPECT_NE(LogText().find("\tScores not saved : no game folder 266/\r\n"), std::string::npos);

    // Another week's game folder is its own.
    GameInfo.WeekNumber = 7;
    std::filesystem::create_directory(tree.Files() + "007");
    ASSERT_TRUE(ChangeDirectory(tree.Files() + "007/"));
    EXPECT_TRUE(SaveScores());
    GameInfo = GameInfoState{};
    DescribeGame();
    EXPECT_TRUE(TempTree::Exists(tree.Files() + "007/" + SCORE_FILE_NAME));
}

TEST(ScoreBits, TestBit) {
    struct Case {
        int value, n, expected;
    };
    const std::vector<Case> cases = {{1, 1, 1}, {1, 2, 0}, {6, 2, 1}, {6, 3, 1}, {1 << 29, 30, 1},
                                     {-1, 30, 1}, {-1, 31, 0}, {-1, 0, 0}, {0, 5, 0}};
    for (const Case& c : cases) EXPECT_EQ(TestBit(c.value, c.n), c.expected) << c.value << " bit " << c.n;
}

}  // namespace
