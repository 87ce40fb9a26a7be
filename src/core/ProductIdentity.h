#pragma once

#include <QString>
#include <vector>

// The program-wide constants of the product and the edition switches that make
// this build one edition of the multi-tool framework. Filled once by
// FillProductIdentity() before anything else runs; read-only afterwards (tests
// may flip switches to check what a window offers).
struct ProductIdentityRecord {
    QString ProductName;
    QString ProductVersion;
    QString ProductBuildVersion;
    QString MakerKey;
    QString HomePageUrl;
    QString ProductPageUrl;
    QString SupportPageUrl;
    QString DeveloperPageUrl;
    QString ProductDescription;
    QString FormBackColor;
    QString SkinBackground;
    QString SkinBottomPanel;
    QString SkinToolbar;
    QString SkinTitleBar;

    int EnableConverter = 0;
    int EnableJoiner = 0;
    int EnableSplitter = 0;
    int EnableCdBurner = 0;
    int EnableYouTube = 0;
    int EnableEffects = 0;
    int EnableCamera = 0;
    int EnableRecorder = 0;
    int EnableNotes = 0;
    int CompactToolbar = 0;
    int ShowListTitle = 0;
};

// One output format the program knows by a short name.
struct FormatEntry {
    QString Name;
    QString Description;
    int Kind = 0;  // 0 video, 1 audio
};

extern ProductIdentityRecord ProductIdentity;
extern FormatEntry MainFormat;
extern std::vector<FormatEntry> FormatTable;

// Fills ProductIdentity, MainFormat and FormatTable with this edition's values.
void FillProductIdentity();

// The full edition: the joiner, the splitter and the audio CD burner are
// switched on as well (the command-line option --full-edition, or the value
// "FullEdition" = "1" under General). Called after FillProductIdentity and
// before the main window is built.
void SwitchOnFullEdition();
// The settings value under General that starts the full edition.
inline constexpr char kFullEditionValue[] = "FullEdition";

// "Vidtrove 1.0": the title of the application and of its message boxes.
QString AppTitle();
