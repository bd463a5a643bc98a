// Common assets: fonts sized by the display width, the icon sheet, logos, the
// badge sound and sheet, the numbered sound effects, the start-up splash with
// its jingle, and the stored scores on the first display of the run.
#include "frame/assets.h"

#include "audio/settings.h"
#include "audio/sound_effects.h"
#include "frame/debug_log.h"
#include "frame/display_modes.h"
#include "frame/draw_helpers.h"
#include "frame/frame_state.h"
#include "frame/game_info.h"
#include "media/media.h"

AssetState Assets;

namespace {

// Size factors in tenths, so that base x factor truncates exactly
// (40 x 1.2 is 48, which a binary 1.2 can miss by a hair).
struct FontFactors {
    int a = 10;
    int b = 10;
};

FontFactors FactorsFor(int displayWidth) {
    if (displayWidth >= 900) return {10, 10};
    if (displayWidth >= 600) return {12, 14};
    return {15, 20};
}

const char* FamilyFile(int family, int displayWidth) {
    switch (family) {
        case 1: return displayWidth <= 800 ? ASSETS_FONT_A_SMALL : ASSETS_FONT_A_LARGE;
        case 2: return ASSETS_FONT_B;
        case 3: return ASSETS_FONT_C;
        default: return "";
    }
}

// Which factor a slot's base size takes.
enum FontFactorKind { FACTOR_A, FACTOR_B, FACTOR_NONE };

struct FontSlot {
    int family = 1;
    int base = 0;
    FontFactorKind factor = FACTOR_A;
};

// Fonts[1..13]; entry 0 is unused.
constexpr FontSlot FONT_SLOTS[ASSETS_FONT_SLOTS] = {
    {0, 0, FACTOR_NONE},
    {1, 24, FACTOR_A},  {1, 16, FACTOR_B},  {1, 16, FACTOR_B},  {1, 20, FACTOR_A},
    {2, 96, FACTOR_A},  {2, 72, FACTOR_A},  {2, 32, FACTOR_A},  {1, 32, FACTOR_A},
    {1, 14, FACTOR_A},  {3, 112, FACTOR_NONE}, {3, 96, FACTOR_NONE}, {3, 32, FACTOR_NONE},
    {3, 20, FACTOR_NONE},
};

constexpr int SIZED_FONT_BASES[9] = {8, 12, 18, 24, 32, 40, 52, 64, 96};

// "001.wav" ... "200.wav".
std::string SfxFileName(int number) { return Right("000" + Str(number), 3) + ".wav"; }

void LoadFonts() {
    int width = Display.DisplayWidth;
    for (int slot = 1; slot < ASSETS_FONT_SLOTS; ++slot) {
        FontSpec choice = FontSlotSpec(slot, width);
        Assets.Fonts[static_cast<size_t>(slot)] = LoadFont(choice.file, choice.size, 4);
    }
    for (int family = 1; family <= 3; ++family) {
        for (int size = 0; size <= 8; ++size) {
            FontSpec choice = SizedFontSpec(family, size, width);
            Assets.SizedFonts[static_cast<size_t>((family - 1) * 10 + size)] = LoadFont(choice.file, choice.size, 4);
        }
    }
}

// The first display of the run: the background and the jingle, once.
void ShowSplash() {
    BeginFrame(1);
    DrawBackground();
    int channel = Cue(Assets.BadgeSound);
    SoundEffects.SfxChannels[SFX_JINGLE_CHANNEL] = channel;
    if (channel != 0) {
        const auto& settings = Config.Settings;
        SetVolume(channel, SettingsVolume(settings[SETTING_SOUND_VOLUME], settings[SETTING_MASTER_VOLUME]));
        SetPaused(channel, false);
    }
    Flip(-1);
    Display.DisplayOpened = 1;
}

void LoadSoundEffects() {
    for (int i = 1; i < SFX_SOUND_SLOTS; ++i) {
        std::string name = SfxFileName(i);
        int handle = 0;
        if (PathKind(name) != 0) {
            LogLine("\tSFX(" + Str(i) + ")");
            handle = LoadSoundFile(name, 0);
        }
        SoundEffects.SfxSounds[static_cast<size_t>(i)] = handle;
    }
}

}  // namespace

FontSpec FontSlotSpec(int slot, int displayWidth) {
    if (slot < 1 || slot >= ASSETS_FONT_SLOTS) return {};
    const FontSlot& entry = FONT_SLOTS[slot];
    FontFactors factors = FactorsFor(displayWidth);
    int tenths = entry.factor == FACTOR_A ? factors.a : entry.factor == FACTOR_B ? factors.b : 10;
    return {FamilyFile(entry.family, displayWidth), entry.base * tenths / 10};
}

FontSpec SizedFontSpec(int family, int size, int displayWidth) {
    if (family < 1 || family > 3 || size < 0 || size > 8) return {};
    int tenths = FactorsFor(displayWidth).a;
    return {FamilyFile(family, displayWidth), SIZED_FONT_BASES[size] * tenths / 10};
}

void LoadCommonAssets() {
    bool firstDisplay = Display.DisplayOpened == 0;
    // Back to where we started by name, not by "../": if "Common/" is missing
    // the climb would otherwise leave us one folder too high.
    std::string gameFolder = CurrentDirectory();

    SetAutoMidHandle(true);
    LogLine("");
    LogLine("Loading : Common Objects");
    LogLine("");
    LogLine("Switching to Default Folder");
    LogLine("");
    ChangeDirectory("../");
    ChangeDirectory("Common/");

    LogLine("\tDefault Fonts");
    LoadFonts();

    LogLine("\tDefault Icons");
    Assets.IconsSmooth = LoadAnimImageFile("icons.png", 16, 16, 0, 64, IMAGE_MASKED | IMAGE_FILTERED);
    Assets.IconsCrisp = LoadAnimImageFile("icons.png", 16, 16, 0, 64, IMAGE_MASKED);

    LogLine("\tLogos");
    Assets.FrameworkLogo = LoadImageFile("logo.png", IMAGE_MASKED | IMAGE_FILTERED);
    Assets.SiteLogo = LoadImageFile("Vantrel.png", IMAGE_MASKED | IMAGE_FILTERED);

    LogLine("\tBadgeGet");
    Assets.BadgeSound = LoadSoundFile("open.ogg", 0);

    if (firstDisplay) ShowSplash();

    LogLine("");
    LogLine("Switching to Game Folder");
    if (!ChangeDirectory(gameFolder)) {
        ChangeDirectory("../");
        ChangeDirectory(GameFolderName());
    }

    Assets.BadgesImage = LoadAnimImageFile("badges.png", 64, 64, 0, 16, IMAGE_MASKED | IMAGE_FILTERED);

    LogLine("");
    LogLine("Loading Sound effects");
    LoadSoundEffects();
    LogLine("Sounds loaded");
    LogLine("");

    if (firstDisplay) FrameHooks.LoadStoredScores();
}
