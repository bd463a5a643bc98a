// shrew-assets: draws and synthesises every picture, sound and tune that the
// game loads, into the data tree beside the program, plus an asset sheet that
// shows every picture enlarged and labelled, and the program's desktop icons
// in icons/ beside the sheet.
//
//   shrew-assets DATA_DIR SHEET_PNG DISPLAY_FONT LABEL_FONT BOLD_FONT
//   shrew-assets --tune RENDER_WAV TUNE_OGG
//
// DATA_DIR gets Common/, 266/ and 266/music/. Files the program itself writes
// there (setup file, log, scores, screenshots) are never touched. The output
// depends only on these sources: every random choice uses a fixed seed.
// The second form masters the game tune, which the build renders from the
// pattern song written by the first through the framework's sequencer.
#include "gen_common.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--tune") return gen::MakeTune(argv[2], argv[3]) ? 0 : 1;
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s DATA_DIR SHEET_PNG DISPLAY_FONT LABEL_FONT BOLD_FONT\n", argv[0]);
        std::fprintf(stderr, "       %s --tune RENDER_WAV TUNE_OGG\n", argv[0]);
        return 2;
    }
    const std::string dataDir = argv[1];
    const std::string sheetPath = argv[2];
    std::error_code error;
    for (const char* sub : {"Common", "266", "266/music"}) {
        std::filesystem::create_directories(dataDir + "/" + sub, error);
        if (error) {
            std::fprintf(stderr, "cannot create %s/%s: %s\n", dataDir.c_str(), sub, error.message().c_str());
            return 1;
        }
    }

    bool ok = true;
    {
        // The music (synthesis and Vorbis encoding) runs beside the pictures
        // on a second core.
        bool musicOk = false;
        std::thread music([&] { musicOk = gen::MakeMusic(dataDir); });

        gen::Fonts fonts;
        fonts.display = std::make_unique<gen::FontFile>(argv[3]);
        fonts.label = std::make_unique<gen::FontFile>(argv[4]);
        fonts.bold = std::make_unique<gen::FontFile>(argv[5]);
        if (!fonts.display->Ok() || !fonts.label->Ok() || !fonts.bold->Ok()) {
            std::fprintf(stderr, "cannot open the fonts %s, %s, %s\n", argv[3], argv[4], argv[5]);
            ok = false;
        } else {
            std::vector<gen::SheetEntry> sheet;
            gen::MakeGameSprites(dataDir, sheet);
            gen::MakePictures(dataDir, fonts, sheet);
            // The desktop's icons sit beside the asset sheet, outside the data tree.
            const std::string iconDir = std::filesystem::path(sheetPath).parent_path().string() + "/icons";
            if (!gen::MakeIcons(dataDir, iconDir)) {
                std::fprintf(stderr, "cannot write the icons into %s\n", iconDir.c_str());
                ok = false;
            }
            if (!gen::MakeAssetSheet(sheet, fonts, sheetPath)) {
                std::fprintf(stderr, "cannot write %s\n", sheetPath.c_str());
                ok = false;
            }
        }
        if (!gen::MakeSoundEffects(dataDir)) {
            std::fprintf(stderr, "cannot write the sound effects\n");
            ok = false;
        }
        music.join();
        if (!musicOk) {
            std::fprintf(stderr, "cannot write the music\n");
            ok = false;
        }
    }
    gen::FontsShutdown();
    return ok ? 0 : 1;
}
