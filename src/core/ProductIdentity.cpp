/*
 * Sets up the program-wide product record and the output formats this edition offers.
 * FillProductIdentity must run first; SwitchOnFullEdition then changes three of its switches, and
 * AppTitle reads name and version from the filled record.
 */
#include "ProductIdentity.h"

ProductIdentityRecord ProductIdentity;
FormatEntry MainFormat;
std::vector<FormatEntry> FormatTable;

// The record is built in a local and assigned whole at the end, so fields not set here, such as
// the skin names, hold their empty defaults rather than any earlier values.
void FillProductIdentity() {
    ProductIdentityRecord p;
    p.ProductName = QStringLiteral("Vidtrove");
    p.ProductVersion = QStringLiteral("1.0");
    p.ProductBuildVersion = QStringLiteral("1.0.4");
    p.MakerKey = QStringLiteral("Trovelabs");
    p.HomePageUrl = QStringLiteral("https://www.vidtrove.org");
    p.ProductPageUrl = QStringLiteral("https://www.vidtrove.org/converter");
    p.SupportPageUrl = QStringLiteral("https://www.vidtrove.org/support");
    p.DeveloperPageUrl = QStringLiteral("https://www.vidtrove.org/developers");
    p.ProductDescription = QStringLiteral(
        "Vidtrove converts lists of video and audio files into other formats with named "
        "converting scenarios.");
    p.FormBackColor = QStringLiteral("-2147483633");
    p.EnableConverter = 1;
    p.EnableJoiner = 0;
    p.EnableSplitter = 0;
    p.EnableCdBurner = -1;
    p.EnableYouTube = 0;
    p.EnableEffects = 1;
    p.EnableCamera = 1;
    p.EnableRecorder = 1;
    p.EnableNotes = 1;
    p.CompactToolbar = 1;
    p.ShowListTitle = 0;
    ProductIdentity = p;

    MainFormat = {QStringLiteral("AVI"),
                  QStringLiteral("Video AVI - Audio Video Interleave (DIVX)"), 0};
    FormatTable = {
        {QStringLiteral("MPG"), QStringLiteral("Video MPEG - Moving Picture Experts Group"), 0},
        {QStringLiteral("WMV"), QStringLiteral("Video WMV - Windows Media Video"), 0},
        {QStringLiteral("FLV"), QStringLiteral("Video FLV - Flash Video"), 0},
        {QStringLiteral("MP3"), QStringLiteral("Audio MP3 - MPEG-1 Audio Layer 3"), 1},
        {QStringLiteral("WAV"), QStringLiteral("Audio WAV - Waveform Audio Format"), 1},
    };
}

// Changes only the joiner, splitter and CD burner switches; the burner's -1 from
// FillProductIdentity becomes 1. Run before FillProductIdentity, its changes would be lost to that
// function's whole-record assignment.
void SwitchOnFullEdition() {
    ProductIdentity.EnableJoiner = 1;
    ProductIdentity.EnableSplitter = 1;
    ProductIdentity.EnableCdBurner = 1;
}

QString AppTitle() {
    return ProductIdentity.ProductName + QLatin1Char(' ') + ProductIdentity.ProductVersion;
}
