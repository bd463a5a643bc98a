// The program's icon: the running shrew on a rounded tile of sky and meadow,
// drawn at every size a desktop asks for (so small sizes are drawn, not
// shrunk), and once more into the game folder for the window's own icon.
#include "gen_common.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace gen {

namespace {

constexpr const char* ICON_NAME = "net.corvello.NimbleShrew.png";
constexpr int ICON_SIZES[] = {16, 24, 32, 48, 64, 128, 256};
// The window icon the program sets for itself.
constexpr int WINDOW_ICON_SIZE = 64;

void DrawIcon(Picture& picture) {
    cairo_t* cr = picture.cr();
    const double size = picture.Width();
    const double radius = size * 0.22;
    const double inset = std::max(0.5, size / 64.0);

    RoundedRectPath(cr, inset, inset, size - 2 * inset, size - 2 * inset, radius);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, size);
    AddStop(sky, 0.0, Hex(0x6cc8ff));
    AddStop(sky, 0.62, Hex(0xc8ecff));
    AddStop(sky, 0.63, Hex(0x7ccf46));
    AddStop(sky, 1.0, Hex(0x3f9a2c));
    cairo_set_source(cr, sky);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(sky);
    SetColour(cr, Hex(0x2b5d1c), 0.9);
    cairo_set_line_width(cr, std::max(1.0, size / 40.0));
    cairo_stroke(cr);

    // The shrew mid-stride, nose to the right.
    cairo_save(cr);
    RoundedRectPath(cr, inset, inset, size - 2 * inset, size - 2 * inset, radius);
    cairo_clip(cr);
    const double scale = size / 64.0 * 0.8;
    cairo_translate(cr, size * 0.47 - 32 * scale, size * 0.5 - 32 * scale);
    cairo_scale(cr, scale, scale);
    ShrewPose pose;
    pose.phase = 3 / 7.0;
    DrawShrew(cr, pose);
    cairo_restore(cr);
}

}  // namespace

bool MakeIcons(const std::string& dataDir, const std::string& iconDir) {
    bool ok = true;
    for (int size : ICON_SIZES) {
        const std::string folder = iconDir + "/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        Picture picture(size, size);
        DrawIcon(picture);
        ok = SavePng(picture, folder + "/" + ICON_NAME) && ok;
    }
    Picture window(WINDOW_ICON_SIZE, WINDOW_ICON_SIZE);
    DrawIcon(window);
    return SavePng(window, dataDir + "/266/icon.png") && ok;
}

}  // namespace gen
