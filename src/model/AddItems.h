#pragma once

#include "ItemRecord.h"

#include <QString>
#include <QStringList>

#include <functional>

class ItemsListModel;
class Messages;
class QWidget;
class VideoEngine;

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

// The new item for a file just opened in `engine`: marked, its kind, name,
// length, size and stream properties, "All" as range, "Ready." as progress
// and the default tags of the options. Only the first `columns` fields are
// kept (a grid of fewer columns).
ItemRecord NewItem(const QString& path, const VideoEngine& engine, int columns = kItemColumns);

// Turns paths into items of `items`, in order: opens every file in `engine`
// to learn its duration and streams; asks "Cannot add: ..." (OK / Cancel) for
// a file the engine cannot open or whose extension is not supported, and asks
// before adding a path that some item already holds (Yes / No / Cancel);
// skips files of 0 bytes. `beforeEach` (may be empty) is called before each
// file with its index and path and answers false to stop there (Cancel);
// `added` (may be empty) is called for each path that became an item. The
// list is saved once at the end, with what was added before a stop.
// Answers the number of items added.
struct AddFilesHooks {
    std::function<bool(qsizetype index, const QString& path)> beforeEach;
    std::function<void(qsizetype index, const QString& path)> added;
    // Called before a question is asked (the window shows the list first).
    std::function<void()> beforeQuestion;
    // Where questions are asked (may be null).
    QWidget* askOwner = nullptr;
    // Fields kept of each new item.
    int columns = kItemColumns;
};
int AddMediaFiles(const QStringList& paths, ItemsListModel& items, VideoEngine& engine,
                  Messages& messages, const AddFilesHooks& hooks = {});
