/*
 * Builds the program's options record from the settings store and writes the main window's size
 * back. ReadOptionsFromStore reads the General, Events and IDv Tags subkeys in turn through one
 * SettingsStore whose Subkey is switched between the groups, turning the stored texts into flags
 * and numbers. LoadOptions adds the run-time rules on top of that reading.
 */
#include "Options.h"

#include "AppFolder.h"
#include "Helpers.h"
#include "SettingsStore.h"

OptionsRecord g_Options;

namespace {
// Only the text "1", after trimming, is true; "true", "2", the empty text and a missing value are
// all false.
bool readFlag(const SettingsStore& s, const char* name) {
    return s.GetRegistryValue(QLatin1String(name)).toString().trimmed() == QLatin1String("1");
}

// toInt answers 0 for text it cannot read, so a missing or malformed number reads as 0.
qint32 readNumber(const SettingsStore& s, const char* name) {
    return s.GetRegistryValue(QLatin1String(name)).toString().trimmed().toInt();
}

QString readText(const SettingsStore& s, const char* name) {
    return s.GetRegistryValue(QLatin1String(name)).toString();
}
}  // namespace

OptionsRecord ReadOptionsFromStore() {
    OptionsRecord o;
    SettingsStore s;
    s.KeyRoot = SettingsStore::ProgramKeyRoot();

    // Every read uses the Subkey last set, so each group of reads must stay below the line that
    // selects its subkey; the View options are stored under General.
    s.Subkey = QStringLiteral("General");
    o.General.chkCloseAddWindowAfterAddingFiles = readFlag(s, "chkCloseAddWindowAfterAddingFiles");
    o.View.chkDisplayPlayer = readFlag(s, "chkDisplayPlayer");
    o.View.chkDisplayGridHotTrack = readFlag(s, "chkDisplayGridHotTrack");
    o.View.chkDisplayTitle = readFlag(s, "chkDisplayTitle");
    o.View.chkDisplayGridLine = readFlag(s, "chkDisplayGridLine");
    o.View.picColor = readNumber(s, "picColor");
    o.View.picTextColor = readNumber(s, "picTextColor");
    // Any text but "1" selects mode 0.
    o.General.VideoPlayerMode =
        readText(s, "VideoPlayerMode").trimmed() == QLatin1String("1") ? 1 : 0;
    o.General.txtToPath = readText(s, "txtToPath");
    if (o.General.txtToPath.isEmpty())
        o.General.txtToPath = AppFolder() + QStringLiteral("Main/");
    o.View.l_Width = readNumber(s, "l_Width");
    o.View.l_Height = readNumber(s, "l_Height");
    o.General.chkDisplaySplash = readFlag(s, "chkDisplaySplash");
    o.General.chkOpenAddMenu = readFlag(s, "chkOpenAddMenu");
    // A missing value reads 0 and becomes 1; a stored 40 becomes kMaxItemsAtOnce, 16.
    o.General.ItemsAtOnce = qBound(1, readNumber(s, "ItemsAtOnce"), kMaxItemsAtOnce);

    s.Subkey = QStringLiteral("Events");
    o.Events.chkOpenDestFolder = readFlag(s, "chkOpenDestFolder");
    o.Events.chkTurnOffComputer = readFlag(s, "chkTurnOffComputer");
    o.Events.chkPlaySound = readFlag(s, "chkPlaySound");
    // The sound path is stored under the name txtPlayAtEnd.
    o.Events.SoundPath = readText(s, "txtPlayAtEnd");
    if (o.Events.SoundPath.isEmpty())
        o.Events.SoundPath = AppFolder() + QStringLiteral("sound/notify.wav");
    o.Events.chkNoticeApp = readFlag(s, "chkNoticeApp");
    o.Events.txtAppNotice = readText(s, "txtAppNotice");

    s.Subkey = QStringLiteral("IDv Tags");
    o.IDvTags.txtIDvTitle = readText(s, "txtIDvTitle");
    o.IDvTags.txtIDvAuthor = readText(s, "txtIDvAuthor");
    o.IDvTags.txtIDvComment = readText(s, "txtIDvComment");
    return o;
}

OptionsRecord LoadOptions(bool turnOffOffered) {
    OptionsRecord o = ReadOptionsFromStore();
    // Only the default folder is created, and a failure of MakeFolder is not reported; a folder
    // the user chose is left as it is.
    if (o.General.txtToPath == AppFolder() + QStringLiteral("Main/"))
        MakeFolder(o.General.txtToPath);
    o.Events.chkTurnOffComputer = o.Events.chkTurnOffComputer && turnOffOffered;
    // An empty path was already replaced while reading, so this catches a path ending in "/", such
    // as "/media/sounds/", whose GetFileName is empty.
    if (GetFileName(o.Events.SoundPath).isEmpty())
        o.Events.SoundPath = AppFolder() + QStringLiteral("sound/notify.wav");
    return o;
}

void SaveWidthHeight(qint32 lWidth, qint32 lHeight) {
    SettingsStore s;
    s.KeyRoot = SettingsStore::ProgramKeyRoot();
    s.Subkey = QStringLiteral("General");
    // The sizes are stored as decimal text, which readNumber turns back into numbers.
    s.SetRegistryValue(QStringLiteral("l_Width"), QString::number(lWidth), SettingsStore::REG_SZ);
    s.SetRegistryValue(QStringLiteral("l_Height"), QString::number(lHeight), SettingsStore::REG_SZ);
}

QList<SettingsStore::InstalledValue> InstallationOptionValues() {
    const QString general = SettingsStore::ProgramKeyRoot() + QStringLiteral("\\General");
    // 0x00BBGGRR: RGB(70, 110, 160) behind RGB(255, 255, 255).
    return {
        {general, QStringLiteral("picColor"), QString::number(0xA06E46), SettingsStore::REG_SZ},
        {general, QStringLiteral("picTextColor"), QString::number(0xFFFFFF), SettingsStore::REG_SZ},
    };
}
