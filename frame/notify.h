// Notifications: one-line messages shown in the bottom-left corner of every
// screen for 180 frames, newest on top, drawn last in each frame.
#pragma once

#include <list>
#include <string>

// One notification.
struct ment {
    int tick = 0;     // frames shown so far
    std::string txt;  // the message
    int c = 0;        // colour code given by the caller; kept, not drawn
};

// Frames a notification is drawn for.
constexpr int NOTIFY_FRAMES = 180;
// Frames of the first, black-on-yellow look.
constexpr int NOTIFY_FRESH_FRAMES = 60;
// Rows are this far apart, newest on top.
constexpr int NOTIFY_ROW_HEIGHT = 14;

struct NotificationState {
    // Oldest first.
    std::list<ment> Notifications;
};

extern NotificationState Notices;

// Queues a message; it is first drawn in the current frame's drawing step.
void Notify(const std::string& text, int colour);

// Ages, draws and retires the notifications (the last drawing of a frame).
void DrawNotifications();
