#pragma once

#include "SettingsStore.h"

#include <QList>
#include <QString>

// The program-wide options record. Filled from the settings store by the
// options dialog's reading step; read everywhere, written only by that dialog.
struct OptionsRecord {
    struct GeneralOptions {
        bool chkCloseAddWindowAfterAddingFiles = false;
        bool chkDisplaySplash = false;
        qint32 VideoPlayerMode = 0;  // 1 = system media framework, 0 = FFmpeg
        bool chkOpenAddMenu = false;
        QString txtToPath;  // the items lists' main folder, ending in "/"
        // "Convert up to N items at once" (1 to kMaxItemsAtOnce).
        qint32 ItemsAtOnce = 1;
    } General;
    struct ViewOptions {
        bool chkDisplayPlayer = false;
        bool chkDisplayGridLine = false;
        bool chkDisplayGridHotTrack = false;
        bool chkDisplayTitle = false;
        qint32 picColor = 0;      // 0x00BBGGRR
        qint32 picTextColor = 0;  // 0x00BBGGRR
        qint32 l_Width = 0;       // twips
        qint32 l_Height = 0;      // twips
    } View;
    struct EventsOptions {
        bool chkOpenDestFolder = false;
        bool chkTurnOffComputer = false;
        bool chkPlaySound = false;
        QString SoundPath;
        bool chkNoticeApp = false;
        QString txtAppNotice;
    } Events;
    struct IDvTagsOptions {
        QString txtIDvTitle;
        QString txtIDvAuthor;
        QString txtIDvComment;
    } IDvTags;
};

extern OptionsRecord g_Options;

// The most items a run converts at once.
constexpr qint32 kMaxItemsAtOnce = 16;

// Reads every option from the settings store with the defaults for missing
// values. The main folder and the sound default to the application folder's
// "Main/" and "sound/notify.wav". Creates nothing.
OptionsRecord ReadOptionsFromStore();

// The options as the program uses them: ReadOptionsFromStore, with the main
// folder created when it is the default one, a sound path without a file name
// replaced by the default sound, and "Turn off computer" kept only where the
// system allows this user to power off (`turnOffOffered`). What start-up and
// the options dialog put into g_Options.
OptionsRecord LoadOptions(bool turnOffOffered);

// The installation step's option values: the title colours of the windows
// (a white title on steel blue), so that a first start does not show black
// text on a black title strip. Everything else starts at its default.
QList<SettingsStore::InstalledValue> InstallationOptionValues();

// Writes the main window's last normal size (twips) as General\l_Width and
// General\l_Height.
void SaveWidthHeight(qint32 lWidth, qint32 lHeight);
