// Screenshots: the frame drawn so far, in real display pixels, saved as a PNG
// in "Files/" (one folder up from the game folder) at the highest compression,
// with a notice over the frozen picture while the file is written. The
// notification says whether the file was saved.
#include "frame/screenshot.h"

#include "frame/assets.h"
#include "frame/debug_log.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "frame/game_info.h"
#include "frame/notify.h"
#include "media/media.h"

namespace {

// Characters a file name must not carry, removed in this order.
const char* const SCREENSHOT_BANNED[] = {"#", "'", ",", "`", ".", "\\", "/", ":", "|", "*", "?", "\""};

}  // namespace

std::string SanitiseFileName(const std::string& text) {
    std::string name = text;
    for (const char* banned : SCREENSHOT_BANNED) name = Replace(name, banned, "");
    return name;
}

std::string ScreenshotFileName() {
    return SanitiseFileName(GameInfo.TitleLine1 + " " + GameInfo.TitleLine2 + " (Screenshot_" + CurrentDateText() +
                            "_" + CurrentTimeText() + ")") +
           ".png";
}

void TakeScreenshot() {
    LogLine("");
    LogLine("\tScreenshot");
    ChangeDirectory("..");
    LogLine("\tGrabbing Screenshot");
    TPixmap pixels = GrabPixmap(0, 0, Display.DisplayWidth, Display.DisplayHeight);

    ResetDrawState();
    SetDrawFont(Assets.Fonts[FONT_HUGE]);
    PrintText(Display.VirtualWidth / 2, Display.VirtualHeight / 2 - 30, "Saving Screenshot", 1, 1);
    SetDrawFont(Assets.Fonts[FONT_LARGE]);
    PrintText(Display.VirtualWidth / 2, Display.VirtualHeight / 2 + 30, "Sometimes, this takes a while!", 1, 1);
    Flip(-1);

    std::string name = ScreenshotFileName();
    LogLine("\tSaving Screenshot : " + name);
    bool ok = SavePng(pixels, UserFile(name, name), SCREENSHOT_COMPRESSION);
    LogLine("\tSaved Screenshot " + Str(ok ? 1 : 0));
    LogLine("");
    ChangeDirectory(GameFolderName());
    // A picture that could not be written is not reported as saved.
    Notify(ok ? "Saved Screenshot" : "Screenshot not saved", 1);
}
