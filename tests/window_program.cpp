// The real program in a real window: it starts with a data tree of its own,
// reaches the title, takes a screenshot on F11, writes its setup file on Tab
// and leaves through the closing screen on Escape and a key, with status 0.
// Driven by xdotool; skipped when there is no display.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// Waits up to `seconds` for `ready` to hold, checking ten times a second.
template <typename F>
bool WaitFor(double seconds, F ready) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < until) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return ready();
}

std::vector<fs::path> Screenshots(const fs::path& files) {
    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(files))
        if (entry.path().extension() == ".png") shots.push_back(entry.path());
    return shots;
}

// A key held long enough for the program's polling to see it.
void Press(const std::string& key) {
    Shell("xdotool search --sync --name 'Nimble Shrew' windowactivate --sync >/dev/null 2>&1 || "
        "xdotool search --name 'Nimble Shrew' windowfocus >/dev/null 2>&1");
    Shell("xdotool keydown " + key + " && sleep 0.3 && xdotool keyup " + key);
}

TEST(WindowProgram, StartsDrawsSavesAndClosesWithStatusZero) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (!Shell("command -v xdotool >/dev/null")) GTEST_SKIP() << "no xdotool";

    // The program works in the folder that holds it: give it a tree of its own,
    // with the built assets linked in and nothing written yet.
    fs::path root = fs::temp_directory_path() / ("shrew-window-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Files");
    fs::copy(SHREW_BINARY, root / "nimble-shrew");
    for (const char* folder : {"Common", "266"}) {
        ASSERT_TRUE(Shell("cp -rs '" + (fs::path(SHREW_DATA_DIR) / folder).string() + "' '" + (root / "Files").string() + "/'"));
        for (const char* written : {"Setup.ini", "Debug.txt", "nuscores.dat", "crash.dat"})
            fs::remove(root / "Files" / folder / written);
    }
    fs::path files = root / "Files";

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string program = (root / "nimble-shrew").string();
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }

    // The title appears once loading has finished and its 2.5 s minimum passed.
    bool loaded = WaitFor(120, [&] { return ReadAll(files / "Debug.txt").find("Finished Loading") != std::string::npos; });
    std::this_thread::sleep_for(std::chrono::seconds(4));
    EXPECT_TRUE(loaded) << ReadAll(files / "Debug.txt");

    Press("F11");
    EXPECT_TRUE(WaitFor(30, [&] { return !Screenshots(files).empty(); })) << "F11 saved no picture";
    if (!Screenshots(files).empty()) {
        fs::path shot = Screenshots(files).front();
        EXPECT_NE(shot.filename().string().find("Ultra Merry Nimble Shrew (Screenshot_"), std::string::npos);
        // The PNG header holds the size at bytes 16-23, big-endian.
        std::string png;
        WaitFor(10, [&] { png = ReadAll(shot); return png.size() > 24; });
        ASSERT_GT(png.size(), 24u);
        auto be32 = [&](size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
        };
        EXPECT_EQ(be32(16), 800);
        EXPECT_EQ(be32(20), 600);
    }

    Press("Tab");
    EXPECT_TRUE(WaitFor(10, [&] { return fs::exists(files / "Setup.ini"); })) << "Tab wrote no setup file";
    Press("Tab");

    Press("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Press("space");

    int status = -1;
    bool exited = WaitFor(30, [&] { return waitpid(child, &status, WNOHANG) == child; });
    if (!exited) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(exited) << "the program did not leave";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string log = ReadAll(files / "Debug.txt");
    const std::string closing = "Closing Up\r\n\r\nBye!\r\n\r\nPlay again, soon!!\r\n";
    ASSERT_GE(log.size(), closing.size());
    EXPECT_EQ(log.substr(log.size() - closing.size()), closing) << log;
    fs::remove_all(root);
}

}  // namespace
