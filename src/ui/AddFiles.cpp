#include "AddFiles.h"

#include "AvsScript.h"
#include "Dialogs.h"
#include "Helpers.h"
#include "ItemsGrid.h"
#include "MainWindowHost.h"
#include "Messages.h"
#include "Options.h"
#include "Services.h"
#include "VideoEngine.h"
#include "frmStat.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QSet>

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
    "*.mkv;*.webm;*.ts;*.m2ts;*.mts;*.3gp;*.ogv;*.opus;",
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
};

QString BuildFilter() {
    QString filter;
    for (const char* text : kFilterEntries) {
        filter += QLatin1String(text);
        filter += QChar(0);
    }
    return filter;
}

// The owner's empty-list panel: its descendant "picEmptyMsg" in the owner's
// own window (an owned window may hold a panel of the same name).
QWidget* EmptyListPanel(QWidget* owner) {
    if (!owner)
        return nullptr;
    const QList<QWidget*> panels = owner->findChildren<QWidget*>(QStringLiteral("picEmptyMsg"));
    for (QWidget* panel : panels) {
        if (panel->window() == owner->window())
            return panel;
    }
    return nullptr;
}

// A new row of an items grid, every cell by its column number.
ItemRecord NewRow(const QString& path, const VideoEngine& engine, int columns) {
    ItemRecord item;
    item.icon(COL_INC) = ICON_MARKED;
    item.format(COL_INC) = FMT_SINGLE_LINE | FMT_WORD_ELLIPSIS;
    const bool video = !engine.SourceVideoCodec().isEmpty() ||
                       !engine.SourceVideoResolution().isEmpty() ||
                       !engine.SourceVideoFPS().isEmpty();
    item.icon(COL_TYPE) = video ? ICON_VIDEO : ICON_AUDIO;
    item.format(COL_TYPE) = FMT_SINGLE_LINE | FMT_WORD_ELLIPSIS;
    item.cell(COL_FILE) = getLegaName(GetFileName(path));
    item.cell(COL_TIME) = engine.FileInfoText();
    item.cell(COL_SIZE) = SizeAsText(static_cast<double>(QFileInfo(path).size()));
    item.cell(COL_SOURCE) = path;
    item.cell(COL_RANGE) = QStringLiteral("All");
    item.cell(COL_RANGE_ALL) = QStringLiteral("1");
    item.cell(COL_FILE_INFO) = GetFileInfo(engine);
    item.cell(COL_TAG_TITLE) = g_Options.IDvTags.txtIDvTitle;
    item.cell(COL_TAG_AUTH) = g_Options.IDvTags.txtIDvAuthor;
    item.cell(COL_TAG_COMMENT) = g_Options.IDvTags.txtIDvComment;
    item.cell(COL_FILEPROP_VIDEO_CODEC) = engine.SourceVideoCodec();
    item.cell(COL_FILEPROP_VIDEO_RESOLUTION) = engine.SourceVideoResolution();
    item.cell(COL_FILEPROP_VIDEO_FPS) = engine.SourceVideoFPS();
    item.cell(COL_FILEPROP_VIDEO_BITRATE) = engine.SourceVideoBitrate();
    item.cell(COL_FILEPROP_VIDEO_AUDIO_CODEC) = engine.SourceAudioCodec();
    item.cell(COL_FILEPROP_VIDEO_AUDIO_SAMPLE) = engine.SourceAudioSample();
    item.cell(COL_FILEPROP_VIDEO_AUDIO_BITRATE) = engine.SourceAudioBitrate();
    item.cell(COL_FILEPROP_VIDEO_AUDIO_CHANNELS) = QString::number(engine.SourceAudioChannels());
    item.format(COL_PROGRESS) = FMT_CENTER | FMT_SINGLE_LINE | FMT_END_ELLIPSIS;
    // DrowProgress(row, "Ready.", false): the status text over an empty bar.
    item.cell(COL_PROGRESS) = QStringLiteral("Ready.");
    item.cell(COL_PERCENT) = QStringLiteral("0");
    // A grid with fewer columns keeps only the cells it has.
    for (int c = columns + 1; c <= kItemColumns; ++c) {
        item.cell(c).clear();
        item.icon(c) = ItemRecord::kNoIcon;
        item.format(c) = 0;
    }
    return item;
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

QStringList ChooseFilesToAdd(Services& services, QWidget* owner) {
    const FileSelection chosen = services.dialogs->OpenFilesDialog(
        owner, QStringLiteral("Add all supported media files"), SupportedFormatsFilter(), true);
    if (chosen.Cancelled)
        return {};
    QString folder = chosen.Folder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QStringList paths;
    for (const QString& name : chosen.Names) paths << folder + name;
    return UsableFilesToAdd(paths);
}

void AddVideoFilesToList(const QStringList& paths, ItemsGrid* grid, QWidget* owner,
                         VideoEngine* engine, Services& services, MainWindowHost* mainWindow) {
    if (!grid)
        return;
    frmStat stat(owner);
    // Only the add window takes input while files are added; it is served
    // between files so that Cancel is seen.
    stat.setWindowModality(Qt::ApplicationModal);
    stat.cProgressBar1()->setMinimum(1);
    stat.cProgressBar1()->setMaximum(static_cast<int>(paths.size()) + 1);
    stat.cProgressBar1()->setValue(1);
    stat.show();
    // The questions open over a window that is already in its place: the add
    // window may not have been placed by the window manager yet, and a box
    // owned by it would land in a corner of the screen.
    QWidget* askOwner = owner && owner->isVisible() ? owner->window() : &stat;

    grid->setRedraw(false);
    const int base = grid->Rows();

    QSet<QString> sources;
    sources.reserve(base + paths.size());
    for (int r = 1; r <= base; ++r) sources.insert(grid->CellText(r, COL_SOURCE));

    for (qsizetype i = 0; i < paths.size(); ++i) {
        QCoreApplication::processEvents();
        if (frmStat::Cancelled())
            break;
        const QString& path = paths.at(i);
        const QFileInfo info(path);
        if (info.exists() && info.isFile() && info.size() == 0)
            continue;

        // The extension is tested first: a file it refuses needs no probing.
        const bool supported = CheckFormatSupported(path);
        if (!supported || !engine || engine->OpenSource(path) != 0) {
            grid->setRedraw(true);
            QString text = QStringLiteral("Cannot add: ") + QStringLiteral("\n") + path +
                           QStringLiteral("\n\n") + QStringLiteral("Format is not supported.");
            // An effects script says what in it is at fault.
            if (supported && engine && IsAvsScriptPath(path) && !engine->OpenError().isEmpty())
                text += QStringLiteral("\n\n") + engine->OpenError();
            const Messages::Answer answer = services.messages->OkCancel(text, QString(), askOwner);
            if (answer == Messages::Cancel)
                break;
            continue;
        }

        stat.lblStat()->setText(QStringLiteral("Adding ") + path);
        stat.setWindowTitle(QStringLiteral("Adding ") + path);

        if (sources.contains(path)) {
            const Messages::Answer answer = services.messages->YesNoCancel(
                QStringLiteral("The file: '") + path + QStringLiteral("' is already exists.") +
                    QStringLiteral("\n\n") + QStringLiteral("Add it anyway?"),
                QString(), askOwner);
            if (answer == Messages::Cancel)
                break;
            if (answer == Messages::No)
                continue;
        }

        std::vector<ItemRecord> row;
        row.push_back(NewRow(path, *engine, grid->Cols()));
        grid->gridModel()->AppendItems(std::move(row));
        sources.insert(path);
        stat.cProgressBar1()->setValue(static_cast<int>(i) + 1);
    }

    grid->setRedraw(true);
    QWidget* panel = EmptyListPanel(owner);
    if (grid->Rows() > 0) {
        grid->setSelectedRow(1);
        if (panel)
            panel->hide();
    } else if (panel) {
        panel->show();
    }
    if (owner) {
        owner->activateWindow();
        owner->setFocus();
    }
    if (mainWindow)
        mainWindow->SaveGridToFile();
}
