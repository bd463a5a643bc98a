// The text-field editor. Typed characters come from the media layer's queue,
// one per frame, so a burst of typing fills the field over the next frames.
#include "controls/text_field.h"

#include "media/media.h"

bool FieldCharAccepted(int code) {
    return code >= FIELD_CHAR_MIN && code <= FIELD_CHAR_MAX && code != FIELD_CHAR_REFUSED;
}

std::string EditLine(const std::string& text, const std::string& refused) {
    std::string result = text;
    int code = NextChar();
    if (FieldCharAccepted(code)) {
        result += Chr(code);
        if (!refused.empty() && result.ends_with(refused)) result.pop_back();
    }
    // However many presses were counted, one Backspace per frame.
    if (KeyHitCount(KEY_BACKSPACE) > 0 && !result.empty()) result.pop_back();
    return result;
}
