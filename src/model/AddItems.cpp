#include "AddItems.h"

#include "AvsScript.h"
#include "Helpers.h"
#include "ItemsListModel.h"
#include "Messages.h"
#include "Options.h"
#include "VideoEngine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <vector>

namespace {
// A path as a box shows it: a very long one (a name made up to hang the
// window's layout) keeps its start and its end around "...".
QString BoxPath(const QString& path) {
    constexpr qsizetype kMost = 300;
    if (path.size() <= kMost)
        return path;
    return path.left(kMost / 2) + QStringLiteral("...") + path.right(kMost / 2 - 3);
}
}  // namespace

namespace {

// Description and pattern of every entry, in the add dialog's order. Newer
// entries come after the older ones so that those keep their places. The
// descriptions keep their wording; the patterns are what the dialog matches
// and what CheckFormatSupported accepts, so the first entry shows every file
// that can be added.
const char* const kFilterEntries[] = {
    "All supported audio files "
    "(*.avi;*.avs;*.flv;*.hdmov;*.mpg;*.m2v;*.mpeg;*.mpv;*.mp4;*.m4v;*.*.qt;*.mov;*.wmv;*.asf;)",
    "*.avi;*.avs;*.flv;*.hdmov;*.mpg;*.m2v;*.mpeg;*.mpv;*.mp4;*.m4v;*.qt;*.mov;*.wmv;*.asf;"
    "*.wav;*.mp3;*.ogg;*.wma;*.aac;*.ac3;*.mp2;*.m4a;*.flac;"
    "*.mkv;*.webm;*.ts;*.m2ts;*.mts;*.3gp;*.ogv;*.opus;"
    "*.divx;*.avf;*.vob;*.mpe;*.f4v;*.lrv;*.moov;*.qtvr;*.m2t;*.3gpp;*.3ga;*.mpga;*.oga;*.adts;"
    "*.f4a;",
    "AVI files (*.avi)",
    "*.avi",
    "AviSynth script files (*.avs)",
    "*.avs",
    "Flash Video files (*.flv)",
    "*.flv",
    "HD QuickTime files (*.hdmov)",
    "*.hdmov",
    "MPEG video files (*.mpg;*.m2v;*.mpeg;*.mpv)",
    "*.mpg;*.m2v;*.mpeg;*.mpv",
    "MPEG-4 files (*.mp4;*.m4v)",
    "*.mp4;*.m4v",
    "QuickTime files (*.*.qt;*.mov)",
    "*.qt;*.mov",
    "Windows Media Video files (*.wmv;*.asf)",
    "*.wmv;*.asf",
    "Audio files (*.wav;*.mp3;*.ogg;*.wma;*.aac;*.ac3;*.mp2;*.m4a;*.flac)",
    "*.wav;*.mp3;*.ogg;*.wma;*.aac;*.ac3;*.mp2;*.m4a;*.flac",
    // Today's files, after the entries above so that those keep their places.
    "Matroska and WebM files (*.mkv;*.webm)",
    "*.mkv;*.webm",
    "MPEG transport streams and camcorder files (*.ts;*.m2ts;*.mts)",
    "*.ts;*.m2ts;*.mts",
    "Phone and Ogg video files (*.3gp;*.ogv)",
    "*.3gp;*.ogv",
    "Opus audio files (*.opus)",
    "*.opus",
    // The other names of the types the desktop entry offers the program for
    // (a file manager's "Open with"), that FFmpeg reads.
    "More video and audio files "
    "(*.divx;*.avf;*.vob;*.mpe;*.f4v;*.lrv;*.moov;*.qtvr;*.m2t;*.3gpp;*.3ga;*.mpga;*.oga;*.adts;"
    "*.f4a)",
    "*.divx;*.avf;*.vob;*.mpe;*.f4v;*.lrv;*.moov;*.qtvr;*.m2t;*.3gpp;*.3ga;*.mpga;*.oga;*.adts;"
    "*.f4a",
};

QString BuildFilter() {
    QString filter;
    for (const char* text : kFilterEntries) {
        filter += QLatin1String(text);
        filter += QChar(0);
    }
    return filter;
}

}  // namespace

const QString& SupportedFormatsFilter() {
    static const QString filter = BuildFilter();
    return filter;
}

bool CheckFormatSupported(const QString& sFileName) {
    // Every "*.ext" of the patterns (the odd entries of the filter).
    static const QSet<QString> extensions = [] {
        QSet<QString> set;
        const QStringList parts = SupportedFormatsFilter().split(QChar(0));
        for (qsizetype i = 1; i < parts.size(); i += 2)
            for (const QString& pattern : parts.at(i).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                set.insert(pattern.mid(2));
        return set;
    }();
    return extensions.contains(sFileName.section(QLatin1Char('.'), -1).toLower());
}

QString GetFileInfo(const VideoEngine& engine) {
    return QStringLiteral("Video: ") + engine.SourceVideoCodec() + QStringLiteral(", ") +
           engine.SourceVideoResolution() + QStringLiteral(", ") + engine.SourceVideoFPS() +
           QStringLiteral("\r\n") + QStringLiteral("Audio: ") + engine.SourceAudioCodec() +
           QStringLiteral(", ") + engine.SourceAudioSample() + QStringLiteral(", ") +
           engine.SourceAudioBitrate() + QStringLiteral(", ") +
           (engine.SourceAudioChannels() == 2 ? QStringLiteral("STEREO") : QStringLiteral("MONO"));
}

QString getLegaName(const QString& sPath) {
    static const QString removed = QStringLiteral(":?<>\\/*|");
    QString name;
    name.reserve(sPath.size());
    for (QChar c : sPath) {
        if (!removed.contains(c))
            name += c;
    }
    return name;
}

QStringList UsableFilesToAdd(const QStringList& paths) {
    QStringList usable;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isFile() && info.size() > 0)
            usable << path;
    }
    return usable;
}

ItemRecord NewItem(const QString& path, const VideoEngine& engine, int columns) {
    ItemRecord item;
    item.mark = ICON_MARKED;
    const bool video = !engine.SourceVideoCodec().isEmpty() ||
                       !engine.SourceVideoResolution().isEmpty() ||
                       !engine.SourceVideoFPS().isEmpty();
    item.type = video ? ICON_VIDEO : ICON_AUDIO;
    item.fileName = getLegaName(GetFileName(path));
    item.time = engine.FileInfoText();
    item.size = SizeAsText(static_cast<double>(QFileInfo(path).size()));
    item.source = path;
    item.range = QStringLiteral("All");
    item.rangeAll = QStringLiteral("1");
    item.fileInfo = GetFileInfo(engine);
    item.tagTitle = g_Options.IDvTags.txtIDvTitle;
    item.tagAuthor = g_Options.IDvTags.txtIDvAuthor;
    item.tagComment = g_Options.IDvTags.txtIDvComment;
    item.videoCodec = engine.SourceVideoCodec();
    item.videoResolution = engine.SourceVideoResolution();
    item.videoFps = engine.SourceVideoFPS();
    item.videoBitrate = engine.SourceVideoBitrate();
    item.audioCodec = engine.SourceAudioCodec();
    item.audioSample = engine.SourceAudioSample();
    item.audioBitrate = engine.SourceAudioBitrate();
    item.audioChannels = QString::number(engine.SourceAudioChannels());
    // DrowProgress(row, "Ready.", false): the status text over an empty bar.
    item.progress = QStringLiteral("Ready.");
    item.percent = QStringLiteral("0");
    // A grid with fewer columns keeps only the fields it has.
    for (int c = columns + 1; c <= kItemColumns; ++c) {
        item.setText(c, QString());
        item.setIcon(c, ItemRecord::kNoIcon);
    }
    return item;
}

bool BoxAddQuestions::Refused(const QString& text) {
    return m_messages.OkCancel(text, QString(), m_owner) != Messages::Cancel;
}

AddQuestions::Duplicate BoxAddQuestions::AskDuplicate(const QString& path) {
    switch (m_messages.YesNoCancel(QStringLiteral("The file: '") + BoxPath(path) +
                                       QStringLiteral("' is already exists.") +
                                       QStringLiteral("\n\n") + QStringLiteral("Add it anyway?"),
                                   QString(), m_owner)) {
        case Messages::Cancel:
            return Duplicate::Stop;
        case Messages::No:
            return Duplicate::Skip;
        default:
            return Duplicate::Add;
    }
}

int AddMediaFiles(const QStringList& paths, ItemsListModel& items, VideoEngine& engine,
                  AddQuestions& questions, const AddFilesHooks& hooks) {
    // One save at the end, whatever happens.
    ItemsListModel::Batch batch(items);
    // The sources of the list that are among the paths (a look-up per item,
    // no copy of every source), and then each path added.
    const QSet<QString> wanted(paths.begin(), paths.end());
    QSet<QString> sources;
    sources.reserve(paths.size());
    for (const ItemRecord& item : items.items())
        if (wanted.contains(item.source))
            sources.insert(item.source);

    // New items are handed to the list in groups: a list shown in a grid
    // takes one group at a time far faster than one item at a time.
    std::vector<ItemRecord> pending;
    QElapsedTimer sinceFlush;
    sinceFlush.start();
    int added = 0;
    auto flush = [&] {
        if (!pending.empty())
            items.append(std::exchange(pending, {}));
        sinceFlush.restart();
    };
    auto ask = [&] {
        flush();
        if (hooks.beforeQuestion)
            hooks.beforeQuestion();
    };

    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths.at(i);
        if (hooks.beforeEach && !hooks.beforeEach(i, path))
            break;
        const QFileInfo info(path);
        // A file that cannot be read at all says so, not that its format is
        // wrong (nor, when it reports no size, that it is empty).
        const QString unreadable = ReadFailure(path);
        if (unreadable.isEmpty() && info.exists() && info.isFile() && info.size() == 0)
            continue;

        // The extension is tested first: a file it refuses needs no probing.
        const bool supported = CheckFormatSupported(path);
        if (!unreadable.isEmpty() || !supported || engine.OpenSource(path) != 0) {
            ask();
            QString reason = QStringLiteral("Format is not supported.");
            if (!unreadable.isEmpty())
                reason = QStringLiteral("The file cannot be read: ") + unreadable + u'.';
            else if (supported && info.exists() && !info.isFile())
                reason = QStringLiteral("The file cannot be read: it is not a regular file.");
            QString text = QStringLiteral("Cannot add: ") + QStringLiteral("\n") + BoxPath(path) +
                           QStringLiteral("\n\n") + reason;
            // An effects script says what in it is at fault.
            if (supported && IsAvsScriptPath(path) && !engine.OpenError().isEmpty())
                text += QStringLiteral("\n\n") + engine.OpenError();
            if (!questions.Refused(text))
                break;
            continue;
        }

        if (sources.contains(path)) {
            ask();
            const AddQuestions::Duplicate answer = questions.AskDuplicate(path);
            if (answer == AddQuestions::Duplicate::Stop)
                break;
            if (answer == AddQuestions::Duplicate::Skip)
                continue;
        }

        pending.push_back(NewItem(path, engine, hooks.columns));
        sources.insert(path);
        ++added;
        if (sinceFlush.elapsed() >= 100)
            flush();
        if (hooks.added)
            hooks.added(i, path);
    }
    flush();
    return added;
}
