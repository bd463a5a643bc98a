// The score server's pages in a real browser: headless Chromium takes
// screenshots of the front page and of a player's page at a phone's and a
// laptop's size. A screenshot must show more than a blank page, and the
// document must be no wider than the window: a copy of the page in a frame
// of the window's size, inside a page whose script writes the document's
// scroll width into itself, read back with --dump-dom (the pages are
// self-contained, so the copy lays out as the served page does). Chromium
// reaches only the loopback server.
#include "scores/score_record.h"
#include "server/score_store.h"
#include "tests/page_parts.h"
#include "tests/score_server_process.h"
#include "tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

namespace {

// Set to a folder to keep the screenshots there for a look.
const char* const KEEP_SHOTS = "SHREW_PAGE_SHOTS";

// What a command printed on stdout, and its status.
std::string Output(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    status = pclose(pipe);
    return out;
}

std::string ChromiumCommand(const std::string& profile, int width, int height) {
    return std::string("timeout 90 chromium --headless=new ") + (geteuid() == 0 ? "--no-sandbox " : "") +
           "--disable-gpu --no-first-run --no-default-browser-check --disable-background-networking "
           "--disable-component-update --disable-sync --disable-extensions --no-pings --mute-audio "
           "--host-resolver-rules='MAP * ~NOTFOUND, EXCLUDE 127.0.0.1' --user-data-dir='" +
           profile + "' --window-size=" + std::to_string(width) + "," + std::to_string(height) + " ";
}

class ScoreServerPagesInABrowser : public testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Pages, ScoreServerPagesInABrowser, testing::Values("/", "/players/Zo%C3%AB"),
                         [](const testing::TestParamInfo<const char*>& page) {
                             return std::string(page.param == std::string("/") ? "Front" : "Player");
                         });

TEST_P(ScoreServerPagesInABrowser, ShowsSomethingAndFitsTheWindow) {
    int status = 0;
    Output("chromium --version >/dev/null 2>&1", status);
    if (status != 0) GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it)";
    Output("convert -version >/dev/null 2>&1", status);
    if (status != 0) GTEST_SKIP() << "ImageMagick's convert is needed to read the screenshots";

    const std::string page = GetParam();
    const std::string name = page == "/" ? "front" : "player";
    const std::string database = ScratchFolder::Of("browser-" + name + ".db");
    ASSERT_EQ(OpenScoreStore(database), "");
    const int64_t stamp = ((((int64_t{2026} * 12 + 12) * 31 + 13) * 24 + 10) * 60 + 0) * 60 + 5;
    const char* const names[] = {"Hazel", "Zo\xEB", "A&B \"quoted\" <name>", "Bramble", "NoSpacesInThisVeryLongNameAtAll!",
                                 "Acorn", "Juniper", "Thistle"};
    for (int k = 0; k < 40; k++) {
        Scores run;
        run.Name = names[k % 8];
        run.Score = 5000 - 97 * k;
        run.Timestamp = stamp + k * 3600;
        run.GameMode = k % 3;
        EXPECT_EQ(StoreRun(266, run, 0), STORE_DONE);
    }
    CloseScoreStore();
    std::vector<std::string> arguments = {"--listen", "127.0.0.1:0", "--db", database, "--registrations-per-hour", "1000"};
    const std::string icon = std::string(SHREW_DATA_DIR) + "/266/icon.png";
    if (std::filesystem::exists(icon)) arguments.insert(arguments.end(), {"--icon", icon});
    ScoreServerProcess server = StartScoreServer(SHREW_SCORE_SERVER, arguments);
    ASSERT_GT(server.Pid, 0) << server.Output;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port) + page;

    // A copy of the page to measure, as the served page lays out.
    const httplib::Result answer = GetPage(server.Port, page);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    const std::string copy = ScratchFolder::Of("copy-" + name + ".html");
    std::ofstream(copy, std::ios::binary) << answer->body;

    const char* keep = std::getenv(KEEP_SHOTS);
    for (const auto& [width, height] : {std::pair{390, 844}, std::pair{1280, 800}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const std::string shot = ScratchFolder::Of(name + "-" + size + ".png");
        const std::string profile = ScratchFolder::Of("chromium-" + name + "-" + size);
        Output(ChromiumCommand(profile, width, height) + "--screenshot='" + shot + "' '" + url + "' >/dev/null 2>&1",
               status);
        ASSERT_TRUE(std::filesystem::exists(shot)) << "chromium took no screenshot of " << url << " at " << size;
        // Not blank: many colours, and the image the window's size.
        const std::string facts =
            Output("convert '" + shot + "' -format '%w %h %k' info: 2>/dev/null", status);
        int shotWidth = 0, shotHeight = 0, colours = 0;
        ASSERT_EQ(std::sscanf(facts.c_str(), "%d %d %d", &shotWidth, &shotHeight, &colours), 3) << facts;
        EXPECT_EQ(shotWidth, width);
        EXPECT_EQ(shotHeight, height);
        EXPECT_GT(colours, 50) << page << " at " << size << " looks blank";
        if (keep != nullptr) std::filesystem::copy_file(shot, std::string(keep) + "/" + name + "-" + size + ".png",
                                                        std::filesystem::copy_options::overwrite_existing);

        // The copy in a frame of the window's size, which a browser window
        // of any width holds, measured by the page around it.
        const std::string frame = ScratchFolder::Of("frame-" + name + "-" + size + ".html");
        std::ofstream(frame) << "<!DOCTYPE html><html><body style=\"margin:0\"><iframe id=\"f\" src=\"" << copy
                             << "\" width=\"" << width << "\" height=\"" << height
                             << "\" style=\"border:0;display:block\"></iframe><script>window.onload=function(){"
                                "var d=document.getElementById('f').contentDocument;document.body.setAttribute("
                                "'data-measured',d.documentElement.scrollWidth+'x'+d.defaultView.innerWidth)}"
                                "</script></body></html>";
        const std::string dom = Output(ChromiumCommand(profile, width + 100, height + 100) +
                                           "--allow-file-access-from-files --virtual-time-budget=3000 --dump-dom "
                                           "'file://" + frame + "' 2>/dev/null",
                                       status);
        std::smatch found;
        ASSERT_TRUE(std::regex_search(dom, found, std::regex("data-measured=\"([0-9]+)x([0-9]+)\"")))
            << "the copy measured nothing at " << size;
        const int scrollWidth = std::stoi(found[1]);
        const int innerWidth = std::stoi(found[2]);
        EXPECT_EQ(innerWidth, width) << "the frame's width";
        EXPECT_LE(scrollWidth, innerWidth) << page << " scrolls sideways at " << size;
    }
    EXPECT_EQ(StopScoreServer(server), 0);
}

}  // namespace
