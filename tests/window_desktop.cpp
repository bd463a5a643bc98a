// The real program as a desktop program: its command line and the starts
// that cannot work (each one line on stderr and an honest status), SIGTERM
// at the title and in a run (saved, status 0, no wait), and a run whose
// window loses the focus (it pauses; Quit and Continue both work after).
#include "window_support.h"


#include <csignal>

namespace {

using namespace window_support;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program with arguments (and an environment prefix such as
// "env -u DISPLAY"), its output and errors kept apart.
Outcome RunProgramWith(const std::string& program, const std::string& args, const std::string& environment = "") {
    const std::string out = ScratchFolder::Of("run.out");
    const std::string err = ScratchFolder::Of("run.err");
    const std::string command =
        environment + " '" + program + "' " + args + " >'" + out + "' 2>'" + err + "' </dev/null";
    const int raw = std::system(command.c_str());
    Outcome outcome;
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = ReadAll(out);
    outcome.err = ReadAll(err);
    return outcome;
}

int Lines(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    return lines;
}

TEST(WindowDesktop, TheCommandLineAndStartsThatCannotWorkSayWhyInOneLine) {
    const fs::path root = MakeProgramTree("shrew-cli");
    const std::string program = (root / "nimble-shrew").string();

    Outcome help = RunProgramWith(program, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: nimble-shrew [--data DIR] [--online HOST[:PORT]]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    EXPECT_EQ(help.err, "");

    Outcome version = RunProgramWith(program, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("nimble-shrew 1.", 0), 0u) << version.out;
    EXPECT_EQ(Lines(version.out), 1);

    struct Case {
        std::string args;
        std::string environment;
        int status;
        std::string err;
    };
    const fs::path bare = ScratchFolder::Of("shrew-bare");
    fs::create_directories(bare / "Files");
    const std::vector<Case> cases = {
        {"--bogus", "", 2, "nimble-shrew: unknown option '--bogus' (try --help)\n"},
        {"--data", "", 2, "nimble-shrew: --data needs a folder (try --help)\n"},
        {"--online", "", 2, "nimble-shrew: --online needs HOST or HOST:PORT with a port from 1 to 65535 (try --help)\n"},
        {"--online host:0", "", 2,
         "nimble-shrew: --online needs HOST or HOST:PORT with a port from 1 to 65535 (try --help)\n"},
        {"--online=:8080", "", 2,
         "nimble-shrew: --online needs HOST or HOST:PORT with a port from 1 to 65535 (try --help)\n"},
        {"stray", "", 2, "nimble-shrew: unexpected argument 'stray' (try --help)\n"},
        {"--data /nonexistent/tree", "", 1, "nimble-shrew: no data folder: /nonexistent/tree/ does not exist\n"},
        {"--data '" + bare.string() + "/Files'", "", 1,
         "nimble-shrew: no game folder: " + bare.string() + "/Files/266/ does not exist\n"},
        {"", "env -u DISPLAY -u WAYLAND_DISPLAY", 1,
         "nimble-shrew: no display: the game needs a graphical desktop (DISPLAY or WAYLAND_DISPLAY is not set)\n"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunProgramWith(program, c.args, c.environment);
        EXPECT_EQ(outcome.status, c.status) << c.args;
        // SDL's audio back ends may add their own chatter; our line is the last.
        const std::string last = outcome.err.substr(outcome.err.rfind("nimble-shrew:") == std::string::npos
                                                        ? 0
                                                        : outcome.err.rfind("nimble-shrew:"));
        EXPECT_EQ(last, c.err) << c.args;
        EXPECT_EQ(outcome.out, "") << c.args;
    }
    // Nothing was written into the tree by the starts that could not work.
    EXPECT_FALSE(fs::exists(root / "Files" / "Debug.txt"));

    // A program with no data beside it names both places it looked.
    const fs::path alone = ScratchFolder::Of("shrew-alone");
    fs::create_directories(alone);
    fs::copy(program, alone / "nimble-shrew");
    const Outcome lonely = RunProgramWith((alone / "nimble-shrew").string(), "");
    EXPECT_EQ(lonely.status, 1);
    EXPECT_NE(lonely.err.find("nimble-shrew: no data folder: neither " + alone.string() + "/Files/ nor "),
              std::string::npos)
        << lonely.err;
    fs::remove_all(root);
}

TEST(WindowDesktop, SigtermAtTheTitleAndInARunSavesAndEndsWithStatusZero) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (!Shell("command -v xdotool >/dev/null")) GTEST_SKIP() << "no xdotool";
    for (bool inRun : {false, true}) {
        SCOPED_TRACE(inRun ? "in a run" : "at the title");
        const fs::path root = MakeProgramTree("shrew-sigterm");
        const fs::path files = root / "Files";
        const pid_t child = StartProgram(root);
        ASSERT_GE(child, 0);
        ASSERT_TRUE(WaitFor(120, [&] { return ReadAll(files / "Debug.txt").find("Finished Loading") != std::string::npos; }));
        std::this_thread::sleep_for(std::chrono::seconds(3));
        // The shrew starts and stands: without Right held it never reaches a hazard.
        if (inRun) Press("z");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto sent = std::chrono::steady_clock::now();
        kill(child, SIGTERM);
        EXPECT_EQ(WaitForExit(child, 20), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(5)) << "no wait for a key";
        EXPECT_TRUE(fs::exists(files / "Setup.ini"));
        EXPECT_TRUE(fs::exists(files / "266" / "nuscores.dat"));
        const std::string log = ReadAll(files / "Debug.txt");
        EXPECT_NE(log.find("Closing Up\r\n\r\nBye!\r\n"), std::string::npos) << log;
        fs::remove_all(root);
    }
}

// The pause menu has no keyboard while the window has no focus: another
// window (xmessage) takes it, then the game's window gets it back.
void TakeFocusAway() {
    Shell("xmessage -geometry 200x50+0+0 elsewhere >/dev/null 2>&1 & sleep 1");
    Shell("xdotool search --sync --name '^xmessage$' windowfocus --sync >/dev/null 2>&1; sleep 0.5");
}

void GiveFocusBack() {
    Shell("pkill -x xmessage; sleep 0.5");
    Shell("xdotool search --name 'Nimble Shrew' windowfocus --sync >/dev/null 2>&1; sleep 0.5");
}

// A run starts and the shrew stands; the focus goes elsewhere for a second
// and comes back.
void StartARunAndLeaveItsWindow() {
    Press("z");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    TakeFocusAway();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    GiveFocusBack();
}

// Presses Return every two seconds until the score file holds `runs` runs.
bool StoredAfterReturns(const fs::path& files, size_t runs) {
    return WaitFor(60, [&] {
        Press("Return");
        std::this_thread::sleep_for(std::chrono::seconds(2));
        return StoredRuns(files / "266").size() >= runs;
    });
}

TEST(WindowDesktop, ARunWhoseWindowLosesTheFocusPausesUntilThePlayerChooses) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (!Shell("command -v xdotool >/dev/null && command -v xmessage >/dev/null")) GTEST_SKIP() << "no xdotool";
    const fs::path root = MakeProgramTree("shrew-focus");
    const fs::path files = root / "Files";
    const pid_t child = StartProgram(root);
    ASSERT_GE(child, 0);
    ASSERT_TRUE(WaitFor(120, [&] { return ReadAll(files / "Debug.txt").find("Finished Loading") != std::string::npos; }));
    std::this_thread::sleep_for(std::chrono::seconds(3));

    // First run: the focus goes away while the shrew stands; back in the
    // window, Down and Space choose Quit, which ends the run as a quit one.
    StartARunAndLeaveItsWindow();
    Press("Down");
    Press("space");
    // "Game Over", then the name entry: Return until the run is stored (a
    // Return on the title does nothing), however slowly the machine draws.
    ASSERT_TRUE(StoredAfterReturns(files, 1));
    std::this_thread::sleep_for(std::chrono::seconds(3));

    // Second run: the focus goes away and comes back; Space continues the run,
    // which then ends by running into the first spikes.
    StartARunAndLeaveItsWindow();
    Press("space");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Shell("xdotool keydown Right && sleep 6 && xdotool keyup Right");
    ASSERT_TRUE(StoredAfterReturns(files, 2));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Press("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Press("space");
    EXPECT_EQ(WaitForExit(child, 30), 0);

    const std::vector<Scores> runs = StoredRuns(files / "266");
    ASSERT_EQ(runs.size(), 2u);
    // Newest first: the continued run died running, the first one was quit.
    EXPECT_EQ(runs[0].Quit, 0);
    EXPECT_GT(runs[0].Score, 1);
    EXPECT_EQ(runs[1].Quit, 1);
    fs::remove_all(root);
}

}  // namespace
