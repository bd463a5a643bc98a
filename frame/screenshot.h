// Screenshots: F11 saves the whole display, in real pixels, as a PNG in
// "Files/" named after the game and the date and time.
#pragma once

#include <string>

// Compression level of the saved picture.
constexpr int SCREENSHOT_COMPRESSION = 9;

// Grabs the frame drawn so far, shows a notice while saving and queues a notification.
void TakeScreenshot();

// The text without any of the characters # ' , ` . \ / : | * ? and the double quote.
std::string SanitiseFileName(const std::string& text);

// "<title> (Screenshot_<date>_<time>).png", sanitised, for the current clock.
std::string ScreenshotFileName();
