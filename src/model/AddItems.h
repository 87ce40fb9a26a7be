#pragma once

#include "ItemRecord.h"

#include <QString>
#include <QStringList>

#include <functional>

class ItemsListModel;
class Messages;
class QObject;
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

// What adding files asks of whoever adds them. The windows answer with message
// boxes (BoxAddQuestions); the command line by its own rules.
class AddQuestions {
public:
    enum class Duplicate { Add, Skip, Stop };

    virtual ~AddQuestions() = default;
    // A file cannot be added; `text` says which and why ("Cannot add: ...").
    // True to go on with the next file, false to stop adding.
    virtual bool Refused(const QString& text) = 0;
    // An item of the list already holds `path`: add it once more?
    virtual Duplicate AskDuplicate(const QString& path) = 0;
};

// The questions as message boxes (OK / Cancel, Yes / No / Cancel) in front of
// `owner`'s window.
class BoxAddQuestions : public AddQuestions {
public:
    explicit BoxAddQuestions(Messages& messages, QObject* owner = nullptr)
        : m_messages(messages), m_owner(owner) {}
    bool Refused(const QString& text) override;
    Duplicate AskDuplicate(const QString& path) override;

private:
    Messages& m_messages;
    QObject* m_owner;
};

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
    // Fields kept of each new item.
    int columns = kItemColumns;
};
int AddMediaFiles(const QStringList& paths, ItemsListModel& items, VideoEngine& engine,
                  AddQuestions& questions, const AddFilesHooks& hooks = {});
