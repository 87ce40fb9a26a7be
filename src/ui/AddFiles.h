#pragma once

#include <QString>
#include <QStringList>

class ItemsGrid;
class MainWindowHost;
class QWidget;
class VideoEngine;
struct Services;

// The supported-formats filter: description and pattern texts, each followed
// by a NUL. It is at once the add dialog's filter and the list of accepted
// extensions (CheckFormatSupported). Besides the video formats it accepts the
// audio formats the program converts from and to.
const QString& SupportedFormatsFilter();

// True when the lower-cased last dot-part of the name (the whole name when it
// has no dot) is one of the extensions of the filter's patterns, exactly:
// clip.MP4 and clip.qt pass; clip.mp, clip and a.mp4.txt do not. So the add
// dialog shows exactly the files this accepts.
bool CheckFormatSupported(const QString& sFileName);

// The two-line stream description of the file last opened in `engine`:
// "Video: codec, resolution, fps" CR LF "Audio: codec, sample, bitrate, STEREO"
// (MONO unless the source has 2 channels).
QString GetFileInfo(const VideoEngine& engine);

// The text without the characters : ? < > \ / * and |.
QString getLegaName(const QString& sPath);

// The paths that name an existing file longer than 0 bytes, in order (folders
// and empty or missing files are dropped out silently).
QStringList UsableFilesToAdd(const QStringList& paths);

// The add dialog: asks for files with the title "Add all supported media
// files" and the supported-formats filter. Returns the chosen files that
// exist and are longer than 0 bytes (none when cancelled).
QStringList ChooseFilesToAdd(Services& services, QWidget* owner);

// Turns paths into items of `grid`, in order. Shows the "Adding..." window
// (frmStat, owned by `owner`) with Cancel; opens every file in `engine` to
// learn its duration and streams; asks "Cannot add: ..." (OK / Cancel) for a
// file the engine cannot open or whose extension is not supported, and asks
// before adding a path that some row already holds (Yes / No / Cancel); skips
// files of 0 bytes. Appends one row per accepted file, filled by the column
// numbers of the items grid (writes beyond the grid's last column are
// dropped). At the end selects row 1, shows the owner's empty-list panel
// (its descendant named "picEmptyMsg") when the grid has no rows and hides it
// otherwise, and saves the main window's list through `mainWindow` (may be
// null). What was added before a Cancel stays and is saved.
//
// Adding to the main window's grid goes through MainWindowHost::AddFilesToList,
// which first opens a list when none is open.
void AddVideoFilesToList(const QStringList& paths, ItemsGrid* grid, QWidget* owner,
                         VideoEngine* engine, Services& services, MainWindowHost* mainWindow);
