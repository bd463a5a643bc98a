// The installed program: `cmake --install` into a temporary prefix lays out
// the program, its data, the desktop entry, icons and metainfo (checked by
// their validators); then the install, made read-only, is played by a user
// who is not root. Its setup file, log and scores go into that user's folder,
// and a second start finds the scores of the first.
#include "window_support.h"


#include <sys/stat.h>

namespace {

using namespace window_support;

// As root, the program runs as "nobody"; anyone else runs it as themselves.
std::string AsPlayer() { return getuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : ""; }

pid_t StartInstalled(const fs::path& program, const fs::path& userData) {
    pid_t child = fork();
    if (child == 0) {
        const std::string command = AsPlayer() + "env XDG_DATA_HOME='" + userData.string() + "' '" + program.string() + "'";
        execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}


// One run that dies at the first spikes, then the name entry: the name typed
// (or the one offered) and Return until the score file holds `runs` runs.
bool PlayARun(const fs::path& folder, const std::string& typedName, size_t runs) {
    Press("z");
    Shell("xdotool keydown Right && sleep 6 && xdotool keyup Right");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    if (!typedName.empty()) {
        Shell("xdotool key --delay 120 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
        Shell("xdotool type --delay 120 " + typedName);
    }
    return WaitFor(60, [&] {
        Press("Return");
        std::this_thread::sleep_for(std::chrono::seconds(2));
        return StoredRuns(folder).size() >= runs;
    });
}

void Leave() {
    Press("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Press("space");
}

TEST(WindowInstall, AnInstalledReadOnlyCopyPlaysAndKeepsItsFilesInTheUsersFolder) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (!Shell("command -v xdotool >/dev/null")) GTEST_SKIP() << "no xdotool";

    // Others must reach the prefix: the scratch folder is the test's own.
    chmod(ScratchFolder::Path().c_str(), 0755);
    const fs::path prefix = ScratchFolder::Of("prefix");
    fs::remove_all(prefix);
    ASSERT_TRUE(Shell("cmake --install '" SHREW_BUILD_DIR "' --prefix '" + prefix.string() + "' >/dev/null"));

    const fs::path share = prefix / "share";
    for (const fs::path& file :
         {prefix / "bin" / "nimble-shrew", prefix / "bin" / "shrew-score-server", share / "nimble-shrew" / "266" / "gfx.png",
          share / "nimble-shrew" / "266" / "icon.png", share / "nimble-shrew" / "Common" / "November.ttf",
          share / "nimble-shrew" / "Common" / "November - licence.txt",
          share / "applications" / "net.corvello.NimbleShrew.desktop",
          share / "metainfo" / "net.corvello.NimbleShrew.metainfo.xml",
          share / "icons" / "hicolor" / "48x48" / "apps" / "net.corvello.NimbleShrew.png",
          share / "icons" / "hicolor" / "256x256" / "apps" / "net.corvello.NimbleShrew.png"})
        EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_FALSE(fs::exists(share / "nimble-shrew" / "266" / "nuscores.dat")) << "a build's own scores stay behind";
    if (Shell("command -v desktop-file-validate >/dev/null")) {
        EXPECT_TRUE(Shell("desktop-file-validate '" + (share / "applications" / "net.corvello.NimbleShrew.desktop").string() + "'"));
    }
    if (Shell("command -v appstreamcli >/dev/null")) {
        EXPECT_TRUE(Shell("appstreamcli validate --no-net '" +
                          (share / "metainfo" / "net.corvello.NimbleShrew.metainfo.xml").string() + "' >/dev/null"));
    }

    // Read-only, and played by someone who does not own it.
    ASSERT_TRUE(Shell("chmod -R a-w '" + prefix.string() + "'"));
    const fs::path userData = ScratchFolder::Of("player-data");
    fs::create_directories(userData);
    if (getuid() == 0) {
        ASSERT_TRUE(Shell("chown 65534:65534 '" + userData.string() + "'"));
    }
    const fs::path userFolder = userData / "nimble-shrew";
    const fs::path program = prefix / "bin" / "nimble-shrew";

    pid_t child = StartInstalled(program, userData);
    ASSERT_GE(child, 0);
    auto log = [&] { return ReadAll(userFolder / "Debug.txt"); };
    ASSERT_TRUE(WaitFor(120, [&] { return log().find("Finished Loading") != std::string::npos; })) << log();
    EXPECT_NE(log().find("\tWriting into : " + userFolder.string() + "/"), std::string::npos) << log();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_TRUE(PlayARun(userFolder, "Alpha", 1));
    Leave();
    EXPECT_EQ(WaitForExit(child, 30), 0) << log();
    for (const char* file : {"Setup.ini", "Debug.txt", "nuscores.dat"}) EXPECT_TRUE(fs::exists(userFolder / file)) << file;
    EXPECT_FALSE(fs::exists(userFolder / "crash.dat"));
    std::vector<Scores> runs = StoredRuns(userFolder);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Name, "Alpha");

    // The second start loads those scores: its name entry offers the name of the newest run.
    fs::remove(userFolder / "Debug.txt");
    child = StartInstalled(program, userData);
    ASSERT_GE(child, 0);
    ASSERT_TRUE(WaitFor(120, [&] { return log().find("Finished Loading") != std::string::npos; })) << log();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_TRUE(PlayARun(userFolder, "", 2));
    Leave();
    EXPECT_EQ(WaitForExit(child, 30), 0) << log();
    runs = StoredRuns(userFolder);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].Name, "Alpha");
    EXPECT_EQ(runs[1].Name, "Alpha");

    Shell("chmod -R u+w '" + prefix.string() + "'");
    fs::remove_all(prefix);
}

}  // namespace
