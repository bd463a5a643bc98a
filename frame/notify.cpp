// Notifications: queued from anywhere in the program, aged and drawn by the
// frame routine as the last drawing of every frame, so they lie over every
// screen and panel.
#include "frame/notify.h"

#include "frame/assets.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "media/media.h"

NotificationState Notices;

namespace {

// The oldest message's row sits this far above the bottom edge.
constexpr int NOTIFY_BOTTOM_MARGIN = 16;
constexpr float NOTIFY_BOX_ALPHA = 0.7f;

}  // namespace

void Notify(const std::string& text, int colour) {
    ment m;
    m.txt = text;
    m.c = colour;
    Notices.Notifications.push_back(m);
}

void DrawNotifications() {
    int y = Display.VirtualHeight - NOTIFY_BOTTOM_MARGIN;
    SetDrawScale(1, 1);
    SetDrawFont(Assets.Fonts[FONT_SMALL]);
    std::list<ment>& list = Notices.Notifications;
    for (auto it = list.begin(); it != list.end();) {
        ment& m = *it;
        m.tick += 1;
        bool fresh = m.tick < NOTIFY_FRESH_FRAMES;
        if (fresh) SetColourAlpha(255, 255, 0, NOTIFY_BOX_ALPHA);
        else SetColourAlpha(0, 0, 0, NOTIFY_BOX_ALPHA);
        DrawRect(0, static_cast<float>(y), static_cast<float>(TextWidthOf(m.txt)), static_cast<float>(TextHeightOf()));
        if (fresh) SetColourAlpha(0, 0, 0, 1);
        else SetColourAlpha(255, 255, 255, 1);
        PrintText(0, y, m.txt, 0, 0);
        y -= NOTIFY_ROW_HEIGHT;
        // Its last frame has been drawn; erase hands back the next record.
        if (m.tick >= NOTIFY_FRAMES) it = list.erase(it);
        else ++it;
    }
}
