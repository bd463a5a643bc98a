// Shared by the tests that run the real program in a real window: a data tree
// of its own in a temporary folder, xdotool presses, and waiting with a limit.
#pragma once

#include "scratch_folder.h"

#include "media/media.h"
#include "scores/codec.h"
#include "scores/score_file.h"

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

namespace window_support {

inline std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// Waits up to `seconds` for `ready` to hold, checking ten times a second.
template <typename F>
inline bool WaitFor(double seconds, F ready) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < until) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return ready();
}

inline std::vector<fs::path> Screenshots(const fs::path& files) {
    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(files))
        if (entry.path().extension() == ".png") shots.push_back(entry.path());
    return shots;
}

// A key held long enough for the program's polling to see it, in the window
// whose title holds `window`.
inline void Press(const std::string& key, const std::string& window = "Nimble Shrew") {
    Shell("xdotool search --sync --name '" + window + "' windowactivate --sync >/dev/null 2>&1 || "
        "xdotool search --name '" + window + "' windowfocus >/dev/null 2>&1");
    Shell("xdotool keydown " + key + " && sleep 0.3 && xdotool keyup " + key);
}

// A copy of the program beside links to the built assets, with nothing the
// program writes (setup file, log, scores, crash marker) carried over.
inline fs::path MakeProgramTree(const std::string& name) {
    fs::path root = ScratchFolder::Of(name);
    fs::remove_all(root);
    fs::create_directories(root / "Files");
    fs::copy(SHREW_BINARY, root / "nimble-shrew");
    for (const char* folder : {"Common", "266"}) {
        Shell("cp -rs '" + (fs::path(SHREW_DATA_DIR) / folder).string() + "' '" + (root / "Files").string() + "/'");
        for (const char* written : {"Setup.ini", "Debug.txt", "nuscores.dat", "crash.dat"})
            fs::remove(root / "Files" / folder / written);
    }
    return root;
}

// Starts a program with its arguments; the child's pid.
inline pid_t StartCommand(const std::string& program, const std::vector<std::string>& args = {}) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return child;
}

// Starts the program of a tree; the child's pid.
inline pid_t StartProgram(const fs::path& root, const std::vector<std::string>& args = {}) {
    return StartCommand((root / "nimble-shrew").string(), args);
}

// The window's id and size; the program draws on a 1280 x 960 virtual area
// stretched over it (800 x 600 here).
struct WindowPlace {
    std::string id;
    int width = 0;
    int height = 0;
};

inline WindowPlace FindWindow() {
    WindowPlace place;
    FILE* pipe = popen("xdotool search --name 'Nimble Shrew' getwindowgeometry --shell 2>/dev/null", "r");
    if (!pipe) return place;
    char line[256];
    while (fgets(line, sizeof line, pipe)) {
        const std::string text = line;
        if (text.rfind("WINDOW=", 0) == 0) place.id = text.substr(7, text.find('\n') - 7);
        if (text.rfind("WIDTH=", 0) == 0) place.width = std::atoi(text.c_str() + 6);
        if (text.rfind("HEIGHT=", 0) == 0) place.height = std::atoi(text.c_str() + 7);
    }
    pclose(pipe);
    return place;
}

// Moves the pointer to a point of the virtual area.
inline bool PointAt(int x, int y) {
    const WindowPlace place = FindWindow();
    if (place.id.empty() || place.width <= 0) return false;
    // The middle of the window pixel that holds the point.
    const int px = (x * place.width + place.width / 2) / 1280;
    const int py = (y * place.height + place.height / 2) / 960;
    return Shell("xdotool mousemove --window " + place.id + " " + std::to_string(px) + " " + std::to_string(py) +
                 " && sleep 0.3");
}

inline void ClickAt(int x, int y) {
    PointAt(x, y);
    Shell("xdotool mousedown 1 && sleep 0.2 && xdotool mouseup 1 && sleep 0.3");
}

// Waits for the program to end; its exit status, or -1 when it had to be killed.
inline int WaitForExit(pid_t child, double seconds) {
    int status = -1;
    if (WaitFor(seconds, [&] { return waitpid(child, &status, WNOHANG) == child; }))
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

// The runs of the score file in `folder`, read as the program's next start
// would read them; none when there is no file.
inline std::vector<Scores> StoredRuns(const fs::path& folder) {
    const std::string here = CurrentDirectory();
    std::vector<Scores> runs;
    if (ChangeDirectory(folder.string())) {
        BuildDefaultKey();
        ScoreFile = ScoreFileState{};
        LoadScores();
        runs = ScoreFile.LocalScores;
    }
    ChangeDirectory(here);
    return runs;
}

}  // namespace window_support
