// The Online tab in the real program against our own score server: the
// server runs on a free loopback port with a message file, the game starts
// with --online on a data tree holding a finished run, the tab is opened with
// 2, a new name and a password are typed and Login is clicked. The login
// registers the name and shows the message lines, the table is fetched, and
// the run lands in the server's table.
#include "window_support.h"

#include "score_server_process.h"

#include "media/media.h"
#include "online/online_scores.h"
#include "scores/codec.h"
#include "scores/login.h"
#include "scores/score_file.h"


namespace {

using namespace window_support;

// The finished run the tree holds: Easy, 4321 points, under "Hazel".
void StoreFinishedRun(const fs::path& gameFolder) {
    const std::string here = CurrentDirectory();
    ASSERT_TRUE(ChangeDirectory(gameFolder.string()));
    BuildDefaultKey();
    ScoreFile = ScoreFileState{};
    Login = LoginState{};
    Scores run;
    run.Score = 4321;
    run.Name = "Hazel";
    run.Badges = 3;
    run.Timestamp = 1765600000;
    run.Best[30] = 1;
    ScoreFile.LocalScores.push_back(run);
    EXPECT_TRUE(SaveScores());
    ChangeDirectory(here);
}

TEST(WindowOnline, TheOnlineTabLogsInShowsTheMessagesAndSendsTheBestRun) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (!Shell("command -v xdotool >/dev/null")) GTEST_SKIP() << "no xdotool";

    const fs::path root = MakeProgramTree("shrew-online");
    const fs::path files = root / "Files";
    StoreFinishedRun(files / "266");
    {
        std::ofstream motd(root / "motd.txt");
        motd << "Welcome to the burrow!\nWeek 266 is open.\n";
    }
    ScoreServerProcess server = StartScoreServer(SHREW_SCORE_SERVER, {"--listen", "127.0.0.1:0", "--db",
                                                                      (root / "scores.db").string(), "--motd",
                                                                      (root / "motd.txt").string()});
    ASSERT_GE(server.Pid, 0) << server.Output;
    const std::string address = "127.0.0.1:" + std::to_string(server.Port);
    Online = OnlineState{};
    Online.ServerHost = "127.0.0.1";
    Online.ServerPort = server.Port;

    const pid_t child = StartProgram(root, {"--online", address});
    ASSERT_GE(child, 0);
    auto log = [&] { return ReadAll(files / "Debug.txt"); };
    ASSERT_TRUE(WaitFor(120, [&] { return log().find("Finished Loading") != std::string::npos; }));
    std::this_thread::sleep_for(std::chrono::seconds(4));

    Press("2");
    // The name field, then the password field, then Login (the panel at rest
    // on an 800-wide window: x 860, virtual height 960).
    ClickAt(960, 855);
    Shell("xdotool type --delay 120 Hazel");
    ClickAt(960, 915);
    Shell("xdotool type --delay 120 nutshell");
    ClickAt(1010, 945);
    EXPECT_TRUE(WaitFor(20, [&] { return log().find("\tOnline table 0 : ") != std::string::npos; })) << log();
    EXPECT_NE(log().find("\tLogged in to " + address + " as Hazel, 2 message lines"), std::string::npos) << log();
    EXPECT_NE(log().find("\tBest run sent : 4321"), std::string::npos) << log();
    Press("F11");
    EXPECT_TRUE(WaitFor(10, [&] { return !Screenshots(files).empty(); }));

    // The run is in the server's table now.
    const std::string table = FetchTable("0");
    EXPECT_EQ(table.rfind("4321|Hazel|3|1765600000|0|0|0|0\n", 0), 0u) << table;

    Press("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Press("space");
    EXPECT_EQ(WaitForExit(child, 30), 0);
    EXPECT_EQ(StopScoreServer(server), 0);
    fs::remove_all(root);
}

}  // namespace
