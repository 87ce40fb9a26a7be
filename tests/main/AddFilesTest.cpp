/*
 * Tests adding media files to an items list through the list host, the add dialog, drops and the
 * main window, with the real FFmpeg engine probing each file. AddFixture sets the global options
 * that new rows copy, builds a ListsTestHost and opens its first list; tests then count the <ITEM>
 * entries in that list's saved file. Media makes the sample clips once per test program, and
 * copyAs puts copies under chosen names in each test's folder. Answers to message boxes and
 * dialogs are queued on env.messages.script or env.dialogs before the add call, and the boxes
 * shown are read back afterwards.
 */
#include "AddFiles.h"
#include "EmptyListPanel.h"
#include "FfmpegEngine.h"
#include "Helpers.h"
#include "ItemsListFile.h"
#include "ListsTestHost.h"
#include "Options.h"
#include "TestEnvironment.h"
#include "frmMain.h"
#include "frmStat.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Returns an empty array for a missing file, so a list never saved counts zero items.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A test environment (whose windows open files in the real engine) with a
// lists folder of its own and one list open.
struct AddFixture {
    TestEnvironment env;
    // Ends in a slash, so list() can append the file name.
    QString folder;
    std::unique_ptr<ListsTestHost> host;

    // The options are set before the host is made and its first list opened. The tag defaults are
    // what every new row shows.
    AddFixture() {
        folder = env.path("Main/");
        g_Options.General.txtToPath = folder;
        g_Options.IDvTags.txtIDvTitle = QStringLiteral("Default title");
        g_Options.IDvTags.txtIDvAuthor = QStringLiteral("Default author");
        g_Options.IDvTags.txtIDvComment = QStringLiteral("Default comment");
        host = std::make_unique<ListsTestHost>(env.services);
        host->lists().setTree();
        host->lists().OpenFirstList();
    }
    // g_Options is global, so the tag defaults are cleared to keep them out of later tests.
    ~AddFixture() { g_Options.IDvTags = {}; }

    // The name of the list that is opened first in an empty lists folder.
    QString list() const { return folder + QStringLiteral("New Items List 1.flst"); }
    ItemsGrid& grid() { return *host->cGrid1(); }
    // Reads the grid's source cells, whose rows count from 1.
    QStringList sources() {
        QStringList paths;
        for (int r = 1; r <= grid().Rows(); ++r) paths << grid().CellText(r, COL_SOURCE);
        return paths;
    }
};

// Media made once for all the tests of this program.
class Media {
public:
    // A function-local static, made on first use and kept, with its folder, until the program
    // ends.
    static const Media& get() {
        static Media media;
        return media;
    }
    QString video, audio, silentVideo;

private:
    // An empty path means a clip could not be made; the tests assert on this before using it.
    Media() : m_dir() {
        video = TestMedia::VideoWithAudio(m_dir.filePath("clip one.mp4"));
        audio = TestMedia::AudioOnly(m_dir.filePath("tone.wav"));
        silentVideo = TestMedia::VideoOnly(m_dir.filePath("silent.avi"));
    }
    QTemporaryDir m_dir;
};

// A copy of a medium under another name in the test's folder.
QString copyAs(const TestEnvironment& env, const QString& from, const QString& name) {
    const QString to = env.path(name);
    // The old copy is removed first, because QFile::copy does not overwrite an existing file.
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(from, to));
    return to;
}

// A drag from a file manager entering `target` and dropped there.
void dropOn(QWidget* target, const QStringList& paths) {
    // sendEvent delivers synchronously, so the mime data on the stack outlives both events.
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    // An enter comes before the drop, as in a real drag.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

TEST(AddFiles, NewRowsHoldWhatTheEngineReports) {
    AddFixture f;
    const Media& media = Media::get();
    ASSERT_FALSE(media.video.isEmpty());
    ASSERT_FALSE(media.audio.isEmpty());
    // The colon is not allowed in a name, so the file column must show "myclip.mp4".
    const QString video = copyAs(f.env, media.video, "my:clip.mp4");
    const QString audio = copyAs(f.env, media.audio, "tone.wav");
    f.host->AddFilesToList({video, audio});

    ASSERT_EQ(f.grid().Rows(), 2);
    EXPECT_EQ(f.env.messages.count(), 0);
    // A separate engine probes each file to give the texts the row should hold.
    FfmpegEngine probe;
    const struct {
        int row;
        QString path;
        int type;
    } rows[] = {{1, video, ICON_VIDEO}, {2, audio, ICON_AUDIO}};
    for (const auto& r : rows) {
        ASSERT_EQ(probe.OpenSource(r.path), 0);
        EXPECT_EQ(f.grid().CellIcon(r.row, COL_INC), ICON_MARKED);
        EXPECT_EQ(f.grid().CellIcon(r.row, COL_TYPE), r.type);
        EXPECT_EQ(f.grid().CellText(r.row, COL_FILE), getLegaName(GetFileName(r.path)));
        EXPECT_EQ(f.grid().CellText(r.row, COL_TIME), probe.FileInfoText());
        EXPECT_EQ(f.grid().CellText(r.row, COL_SIZE), SizeAsText(QFileInfo(r.path).size()));
        EXPECT_EQ(f.grid().CellText(r.row, COL_RANGE), "All");
        EXPECT_EQ(f.grid().CellText(r.row, COL_PROGRESS), "Ready.");
        EXPECT_EQ(f.grid().CellText(r.row, COL_SOURCE), r.path);
        // A whole-file range is "1", with its start, length and size cells left empty.
        EXPECT_EQ(f.grid().CellText(r.row, COL_RANGE_ALL), "1");
        for (int c : {COL_RANGE_START_TIME, COL_RANGE_LENGTH_TIME, COL_RANGE_MB})
            EXPECT_EQ(f.grid().CellText(r.row, c), "");
        EXPECT_EQ(f.grid().CellText(r.row, COL_FILE_INFO), GetFileInfo(probe));
        EXPECT_EQ(f.grid().CellText(r.row, COL_TAG_TITLE), "Default title");
        EXPECT_EQ(f.grid().CellText(r.row, COL_TAG_AUTH), "Default author");
        EXPECT_EQ(f.grid().CellText(r.row, COL_TAG_COMMENT), "Default comment");
        EXPECT_EQ(f.grid().CellText(r.row, COL_FILEPROP_VIDEO_CODEC), probe.SourceVideoCodec());
        EXPECT_EQ(f.grid().CellText(r.row, COL_FILEPROP_VIDEO_AUDIO_BITRATE),
                  probe.SourceAudioBitrate());
        EXPECT_EQ(f.grid().CellText(r.row, COL_FILEPROP_VIDEO_AUDIO_CHANNELS),
                  QString::number(probe.SourceAudioChannels()));
        EXPECT_EQ(f.grid().CellText(r.row, COL_PERCENT), "0");
    }
    EXPECT_EQ(f.grid().CellText(1, COL_FILE), "myclip.mp4");
    EXPECT_FALSE(f.grid().CellText(1, COL_FILEPROP_VIDEO_CODEC).isEmpty());
    // An audio-only file: icon 3 and no video texts.
    EXPECT_TRUE(f.grid().CellText(2, COL_FILE_INFO).startsWith("Video: , , \r\nAudio: "));
    EXPECT_TRUE(f.grid().CellText(2, COL_FILE_INFO).endsWith(", MONO"));  // a mono tone
    EXPECT_TRUE(f.grid().CellText(1, COL_FILE_INFO).endsWith(", STEREO"));

    // The list is saved, the first row selected, the hint hidden.
    EXPECT_EQ(readBytes(f.list()).count("<ITEM>"), 2);
    EXPECT_EQ(f.grid().SelectedRow(), 1);
    EXPECT_TRUE(f.host->lists().picEmptyMsg()->isHidden());
}

TEST(AddFiles, RefusedFilesAskAndCancelStopsTheRest) {
    AddFixture f;
    const Media& media = Media::get();
    // A name with no extension is refused for its format before any probing.
    const QString noExtension = copyAs(f.env, media.video, "clip");
    // 4096 bytes of 'z' under an .avi name: the extension passes, but the engine cannot open the
    // file, and the same "Format is not supported" text results.
    const QString unreadable = f.env.path("broken.avi");
    {
        QFile bad(unreadable);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray(4096, 'z'));
    }
    const QString good = copyAs(f.env, media.video, "good.mp4");
    const QString later = copyAs(f.env, media.audio, "later.wav");

    // OK goes on with the next file; nothing of a refused file is added.
    f.env.messages.script.enqueue(Messages::Ok);
    f.env.messages.script.enqueue(Messages::Ok);
    f.host->AddFilesToList({noExtension, unreadable, good});
    ASSERT_EQ(f.env.messages.count(), 2);
    EXPECT_EQ(f.env.messages.shown[0].kind, ScriptedMessages::OkCancelBox);
    EXPECT_EQ(f.env.messages.shown[0].text,
              "Cannot add: \n" + noExtension + "\n\nFormat is not supported.");
    EXPECT_EQ(f.env.messages.shown[1].text,
              "Cannot add: \n" + unreadable + "\n\nFormat is not supported.");
    EXPECT_EQ(f.sources(), QStringList{good});

    // Files that cannot be read say so rather than blame their format.
    f.env.messages.clear();
    const QString pipe = f.env.path("pipe.avi");
    // A FIFO is not a regular file, so it must be refused without being opened for reading.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString failing = f.env.path("failing.avi");
    ASSERT_TRUE(QFile::link("/proc/self/mem", failing));  // reading fails, also for root
    f.host->AddFilesToList({pipe, failing});
    EXPECT_EQ(
        f.env.messages.texts(),
        QStringList(
            {"Cannot add: \n" + pipe + "\n\nThe file cannot be read: it is not a regular file.",
             "Cannot add: \n" + failing + "\n\nThe file cannot be read: Input/output error."}))
        << f.env.messages.texts().join('|').toStdString();
    EXPECT_EQ(f.sources(), QStringList{good});

    // A path near the system's limit is shown by its start and its end.
    f.env.messages.clear();
    // Segments of 200 characters are added until the path passes 3800 characters.
    QString deep = f.env.path("");
    while (deep.size() < 3800) deep += QString(200, 'd') + '/';
    ASSERT_TRUE(QDir().mkpath(deep));
    // The text is no media, so the file is refused and its box is shown.
    WriteTextFile("no media", deep + "deep.avi");
    f.host->AddFilesToList({deep + "deep.avi"});
    ASSERT_EQ(f.env.messages.count(), 1);
    const QString box = f.env.messages.texts().first();
    // The box stays under 400 characters although the path is over 3800.
    EXPECT_LT(box.size(), 400);
    EXPECT_TRUE(box.contains("...") && box.contains("d/deep.avi")) << box.toStdString();

    // Cancel ends the addition: the later file is not added, the list saved.
    f.env.messages.clear();
    f.env.messages.script.enqueue(Messages::Cancel);
    // Cancel on the missing file stops the add before later.wav, and the list is saved with only
    // good's item.
    f.host->AddFilesToList({f.env.path("missing.avi"), later});
    EXPECT_EQ(f.env.messages.count(), 1);
    EXPECT_EQ(f.sources(), QStringList{good});
    EXPECT_EQ(readBytes(f.list()).count("<ITEM>"), 1);
}

TEST(AddFiles, DuplicatesAskYesNoOrCancel) {
    AddFixture f;
    const Media& media = Media::get();
    const QString a = copyAs(f.env, media.video, "a.mp4");
    const QString b = copyAs(f.env, media.audio, "b.wav");
    const QString c = copyAs(f.env, media.silentVideo, "c.avi");
    // a is in the list before the duplicate checks.
    f.host->AddFilesToList({a});

    // No skips only the duplicate; later new files are still added.
    f.env.messages.script.enqueue(Messages::No);
    f.host->AddFilesToList({a, b});
    ASSERT_EQ(f.env.messages.count(), 1);
    EXPECT_EQ(f.env.messages.shown[0].kind, ScriptedMessages::YesNoCancelBox);
    EXPECT_EQ(f.env.messages.shown[0].text,
              "The file: '" + a + "' is already exists.\n\nAdd it anyway?");
    EXPECT_EQ(f.sources(), QStringList({a, b}));

    // Yes adds it again.
    f.env.messages.clear();
    // Yes adds b a second time, so it appears twice.
    f.env.messages.script.enqueue(Messages::Yes);
    f.host->AddFilesToList({b});
    EXPECT_EQ(f.sources(), QStringList({a, b, b}));

    // Cancel keeps what was added before it, and saves.
    f.env.messages.clear();
    f.env.messages.script.enqueue(Messages::Cancel);
    // c is added, then a asks and Cancel stops the add, so never.avi is not reached. The four
    // items are saved.
    f.host->AddFilesToList({c, a, f.env.path("never.avi")});
    EXPECT_EQ(f.env.messages.count(), 1);
    EXPECT_EQ(f.sources(), QStringList({a, b, b, c}));
    EXPECT_EQ(readBytes(f.list()).count("<ITEM>"), 4);
}

TEST(AddFiles, CancelInTheAddWindowKeepsWhatWasAdded) {
    AddFixture f;
    const Media& media = Media::get();
    QStringList paths;
    // Five copies give the add window time to be cancelled part way through.
    for (int i = 0; i < 5; ++i)
        paths << copyAs(f.env, media.audio, QStringLiteral("take%1.wav").arg(i));
    // Pressed as soon as the window serves its events, while the first file
    // is being added.
    QTimer::singleShot(0, [] {
        // The single shot runs as soon as the add window processes events, before the first file
        // is done.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* stat = qobject_cast<frmStat*>(w)) {
                EXPECT_EQ(stat->windowTitle(), "Adding...");
                stat->cmdCancel()->click();
            }
        }
    });
    f.host->AddFilesToList(paths);
    EXPECT_EQ(f.grid().Rows(), 0);  // Cancel came before the first file

    // The nested single shot waits one more event round, so at least one file is added before the
    // window closes.
    QTimer::singleShot(0, [] {
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* stat = qobject_cast<frmStat*>(w)) {
                    EXPECT_TRUE(stat->windowTitle().startsWith("Adding "));
                    stat->close();  // closing the window cancels too
                }
            }
        });
    });
    f.host->AddFilesToList(paths);
    // Between one and four rows, and the saved list must match whatever was added.
    const int added = f.grid().Rows();
    EXPECT_GE(added, 1);
    EXPECT_LT(added, 5);
    EXPECT_EQ(readBytes(f.list()).count("<ITEM>"), added);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<frmStat*>(w), nullptr);  // unloaded
}

TEST(AddFiles, EmptyFilesArePassedOverSilently) {
    AddFixture f;
    // Opening for writing creates a zero-byte file; the temporary QFile closes it at once.
    QFile(f.env.path("empty.mp4")).open(QIODevice::WriteOnly);
    const QString good = copyAs(f.env, Media::get().audio, "good.wav");
    // The empty file is skipped with no message, and the add goes on to good.
    f.host->AddFilesToList({f.env.path("empty.mp4"), good});
    EXPECT_EQ(f.env.messages.count(), 0);
    EXPECT_EQ(f.sources(), QStringList{good});
}

// A grid with fewer columns (the effects creator's) keeps the cells it has,
// and its window's own hint is shown or hidden; the main list is untouched.
TEST(AddFiles, AGridWithFewerColumnsKeepsWhatFits) {
    AddFixture f;
    QWidget window;
    auto* grid = new ItemsGrid(&window);
    // 23 columns, so any cell past column 23 has nowhere to go.
    for (int c = 1; c <= 23; ++c)
        grid->AddColumn(QStringLiteral("c%1").arg(c), QString(), FMT_LEFT, 50, true);
    auto* hint = new QWidget(&window);
    // The hint is given the object name picEmptyMsg inside the window that is passed to the add
    // routine.
    hint->setObjectName("picEmptyMsg");
    hint->show();
    const QString clip = copyAs(f.env, Media::get().video, "v.mp4");
    FfmpegEngine engine;
    const QByteArray listBefore = readBytes(f.list());
    AddVideoFilesToList({clip}, grid, &window, &engine, f.env.services);
    ASSERT_EQ(grid->Rows(), 1);
    EXPECT_EQ(grid->CellText(1, COL_SOURCE), clip);
    EXPECT_EQ(grid->CellText(1, COL_RANGE), "All");
    // Columns 24 and 25 do not exist here, so their text is empty.
    EXPECT_EQ(grid->CellText(1, 24), "");
    EXPECT_EQ(grid->CellText(1, 25), "");
    EXPECT_TRUE(hint->isHidden());
    // Adding to another grid must not touch the main grid or its saved list.
    EXPECT_EQ(f.grid().Rows(), 0);
    EXPECT_EQ(readBytes(f.list()), listBefore);
}

TEST(AddFiles, TheAddDialogTakesExistingFilesLongerThanZeroBytes) {
    AddFixture f;
    const QString a = copyAs(f.env, Media::get().video, "a.mp4");
    QFile(f.env.path("zero.mp4")).open(QIODevice::WriteOnly);
    // The folder is given without its trailing slash. Of the three names, only a.mp4 exists and is
    // longer than zero bytes.
    f.env.dialogs.openSelections.enqueue(
        ScriptedDialogs::Selection(f.env.folder().chopped(1), {"a.mp4", "zero.mp4", "gone.mp4"}));
    f.host->lists().AddFromLocal();
    // The dialog's title and filter text are checked as they were passed in.
    EXPECT_EQ(f.env.dialogs.titles, QStringList{"Add all supported media files"});
    EXPECT_EQ(f.env.dialogs.filters, QStringList{SupportedFormatsFilter()});
    EXPECT_EQ(f.sources(), QStringList{a});
    EXPECT_EQ(f.env.messages.count(), 0);

    // Cancelled: nothing, and the hint is back on an empty list.
    f.grid().Clear();
    // No selection is queued now, so the dialog returns nothing.
    f.host->lists().AddFromLocal();
    EXPECT_EQ(f.grid().Rows(), 0);
    EXPECT_FALSE(f.host->lists().picEmptyMsg()->isHidden());
}

TEST(AddFiles, FilesDroppedOnTheGridOrTheHintAreAdded) {
    AddFixture f;
    // The window is shown so the drop targets are visible widgets.
    f.host->window().show();
    const QString a = copyAs(f.env, Media::get().video, "a.mp4");
    const QString b = copyAs(f.env, Media::get().audio, "b.wav");
    QDir().mkpath(f.env.path("folder"));
    EmptyListPanel* hint = f.host->lists().picEmptyMsg();
    ASSERT_FALSE(hint->isHidden());
    // A folder in a drop is passed over without a message.
    dropOn(hint->lblAddorDrag(), {f.env.path("folder"), a});
    // A drop that holds only a folder adds nothing.
    dropOn(hint, {f.env.path("folder")});
    EXPECT_EQ(f.sources(), QStringList{a});
    EXPECT_TRUE(hint->isHidden());
    // Drops on the grid go to its viewport, which is where a file manager drops them.
    dropOn(f.grid().viewport(), {b, f.env.path("folder")});
    EXPECT_EQ(f.sources(), QStringList({a, b}));
    EXPECT_EQ(f.env.messages.count(), 0);
    EXPECT_EQ(readBytes(f.list()).count("<ITEM>"), 2);
}

// With the root selected no list is open; adding opens the first list.
TEST(AddFiles, AddingWithNoListOpenOpensTheFirstList) {
    AddFixture f;
    // Selecting the root closes the list, so OpenListPath is empty.
    f.host->lists().cTreeView1()->setCurrentItem(f.host->lists().root());
    ASSERT_TRUE(f.host->lists().OpenListPath().isEmpty());
    const QString a = copyAs(f.env, Media::get().audio, "a.wav");
    f.host->AddFilesToList({a});
    EXPECT_EQ(f.host->lists().OpenListPath(), f.list());
    EXPECT_EQ(readBytes(f.list()).count("<ITEM>"), 1);
}

// The main window at start-up: an empty lists folder gives one list, opened;
// a drop on its grid goes into that list's file.
TEST(AddFiles, TheMainWindowOpensItsFirstListAndSavesDrops) {
    TestEnvironment env;
    // The lists folder must be set before the window loads its lists.
    g_Options.General.txtToPath = env.path("Main/");
    frmMain main(env.services);
    main.Load(nullptr);
    ItemsLists* lists = main.itemsLists();
    ASSERT_NE(lists, nullptr);
    EXPECT_EQ(lists->OpenListPath(), env.path("Main/New Items List 1.flst"));
    EXPECT_EQ(main.findChild<QTreeWidget*>("cTreeView1"), lists->cTreeView1());
    EXPECT_NE(main.findChild<QWidget*>("picEmptyMsg"), nullptr);

    const QString a = copyAs(env, Media::get().video, "a.mp4");
    // The signal is emitted directly, in place of a drag, to reach the grid's add path.
    emit main.cGrid1()->filesDropped({a});
    EXPECT_EQ(main.cGrid1()->Rows(), 1);
    EXPECT_EQ(readBytes(env.path("Main/New Items List 1.flst")).count("<ITEM>"), 1);
    // The first status panel counts the items in the open list.
    EXPECT_EQ(main.statusPanel(1)->text(), "1 Items.");
    main.hide();
}

}  // namespace
