// Program entry. Until the framework's start-up lands this opens the window,
// draws a small scene on the media layer and leaves on Escape or close.
#include "media/media.h"

#include <cstdio>

int main() {
    ChangeDirectory(ProgramDirectory());
    SetWindowTitle("#266 : Ultra Merry Nimble Shrew");
    SelectRenderer("TGLRenderDriver");
    if (!OpenDisplay(800, 600, 0, 60)) {
        std::fprintf(stderr, "The display could not be opened.\n");
        return 1;
    }
    SetVirtualArea(1280, 960);
    float angle = 0;
    while (!KeyHitCount(KEY_ESCAPE) && !CloseRequested()) {
        SetClsColor(20, 10, 30);
        Cls();
        SetBlend(BLEND_ALPHA);
        for (int i = 0; i < 96; i++) {
            SetDrawRotation(-45);
            SetColor(26 + i, 0, (26 + i) / 5);
            DrawRect(-100, static_cast<float>(i * 30), 3080, 30);
        }
        SetDrawRotation(angle);
        SetColor(255, 220, 120);
        DrawRect(640, 480, 120, 120);
        SetDrawRotation(0);
        SetColor(255, 255, 255);
        SetDrawScale(4, 4);
        DrawTextAt("Ultra Merry Nimble Shrew", 100, 100);
        SetDrawScale(1, 1);
        angle += 1;
        Flip(-1);
    }
    CloseDisplay();
    return 0;
}
