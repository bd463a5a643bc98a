// The floor check: reads every #include of the program's folders and reports
// each one that points to a higher floor or to a folder beside its own on the
// same floor, or that reaches below the media layer's one header. Run by CTest
// on the source tree; prints "file:line: ..." for every fault and exits 1 when
// there is one.
//
// Usage: include_floors SOURCE_ROOT
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folders of the program and their floors, from the ground up. A folder
// may include its own files and those of lower floors; folders on one floor
// do not include each other. The game stands on top of the framework. The
// score server is no part of the program but stands on the scores as online
// does, so it is checked as a folder of that floor. Each example game
// (examples/NAME/) stands on top of the framework beside the game, so it may
// include neither the game nor another example. Keep in step with
// CONVENTIONS.md.
const std::map<std::string, int> FLOORS = {
    {"media", 1}, {"controls", 2}, {"audio", 2}, {"frame", 3},
    {"scores", 4}, {"online", 5}, {"server", 5}, {"shell", 6}, {"game", 7},
};

// The one header above its floor a folder may see: the score server keys its
// scores to the game's names, which need nothing of the platform.
const std::set<std::pair<std::string, std::string>> ALLOWED_UP = {{"server", "game/game_names.h"}};

// Above the media layer only its public header is seen, and no platform library.
constexpr int EXAMPLE_FLOOR = 7;

const std::vector<std::string> MEDIA_INSIDE = {"media/media_internal.h", "media/audio_internal.h", "media/gl_loader.h"};
const std::regex PLATFORM_HEADER(R"(^(SDL|GL/|AL/|png\.h|ft2build\.h|freetype|vorbis/|ogg/))");

const std::regex INCLUDE_LINE(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");

int CheckFile(const fs::path& root, const fs::path& file, const std::string& folder, int floor) {
    const std::string name = fs::relative(file, root).generic_string();
    std::ifstream in(file);
    std::string line;
    int number = 0;
    int faults = 0;
    while (std::getline(in, line)) {
        number++;
        std::smatch match;
        if (!std::regex_search(line, match, INCLUDE_LINE)) continue;
        const std::string target = match[2];
        auto fault = [&](const std::string& why) {
            std::printf("%s:%d: includes %s: %s\n", name.c_str(), number, target.c_str(), why.c_str());
            faults++;
        };
        if (match[1] == "<") {
            if (folder != "media" && std::regex_search(target, PLATFORM_HEADER))
                fault("only the media layer sees the platform libraries");
            continue;
        }
        const size_t slash = target.find('/');
        if (slash == std::string::npos) continue;  // a file of the same folder
        std::string other = target.substr(0, slash);
        auto known = FLOORS.find(other);
        int otherFloor = known == FLOORS.end() ? 0 : known->second;
        if (other == "examples") {
            other = target.substr(0, target.find('/', slash + 1));
            otherFloor = EXAMPLE_FLOOR;
        }
        if (otherFloor == 0) continue;
        if (other == folder || ALLOWED_UP.count({folder, target}) != 0) continue;
        if (otherFloor > floor) {
            fault("a higher floor (" + other + " stands on floor " + std::to_string(otherFloor) + ", " + folder +
                  " on floor " + std::to_string(floor) + "); reach up through a hook table instead");
        } else if (otherFloor == floor) {
            fault("a folder beside " + folder + " on floor " + std::to_string(floor) +
                  "; move the shared code down a floor");
        } else if (other == "media") {
            for (const std::string& inside : MEDIA_INSIDE)
                if (target == inside) fault("the media layer's insides; use media/media.h");
        }
    }
    return faults;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: include_floors SOURCE_ROOT\n");
        return 2;
    }
    const fs::path root = argv[1];
    int faults = 0;
    int files = 0;
    auto checkFolder = [&](const std::string& folder, int floor) {
        std::error_code error;
        if (!fs::is_directory(root / folder, error)) return;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder, error)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            files++;
            faults += CheckFile(root, entry.path(), folder, floor);
        }
    };
    for (const auto& [folder, floor] : FLOORS) checkFolder(folder, floor);
    std::error_code error;
    std::vector<std::string> examples;
    for (const auto& entry : fs::directory_iterator(root / "examples", error))
        if (entry.is_directory()) examples.push_back("examples/" + entry.path().filename().string());
    std::sort(examples.begin(), examples.end());
    for (const std::string& example : examples) checkFolder(example, EXAMPLE_FLOOR);
    if (files == 0) {
        std::fprintf(stderr, "include_floors: no source files under %s\n", root.string().c_str());
        return 2;
    }
    std::printf("%d files read, %d faults\n", files, faults);
    return faults == 0 ? 0 : 1;
}
