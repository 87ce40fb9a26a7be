/*
 * Tests the frmOptions dialog against the settings store and the shared g_Options record. Each
 * test builds a TestEnvironment with scripted messages, dialogs, sound, shell and power-off
 * services. It then opens the dialog, works its controls by object name, and reads back through
 * SettingsStore what OK, Cancel or a colour pick wrote. A FakeHost counts the main-window calls
 * the dialog makes, such as tree rebuilds, resizes, view applications and title colours. Further
 * cases cover page switching, sound selection, folder creation, turn-off availability and the
 * startup path that fills the options.
 */
#include "AppFolder.h"
#include "ColourBox.h"
#include "FakeHost.h"
#include "Helpers.h"
#include "Options.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TestEnvironment.h"
#include "frmMain.h"
#include "frmOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Reads one value under the program's key root as text; a value never stored reads as an empty
// string.
QString stored(const char* subkey, const char* name) {
    SettingsStore s;
    s.KeyRoot = SettingsStore::ProgramKeyRoot();
    s.Subkey = QLatin1String(subkey);
    return s.GetRegistryValue(QLatin1String(name)).toString();
}

// Writes a value before a dialog is built, so the dialog's reading picks it up. A failed write
// fails the test.
void store(const char* subkey, const char* name, const QString& value) {
    SettingsStore s;
    s.KeyRoot = SettingsStore::ProgramKeyRoot();
    s.Subkey = QLatin1String(subkey);
    ASSERT_TRUE(s.SetRegistryValue(QLatin1String(name), value));
}

// Finds a named child of type T and records a failure when none is found, but still returns null
// in that case.
template <class T>
T* child(QWidget& parent, const char* name) {
    T* c = parent.findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Returns the file's bytes, or an empty array when it cannot be opened.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Joins the names of all visible page panels. When exactly one panel shows, the result is that
// panel's name; two visible panels give a longer string that fails the comparison.
QString visiblePage(frmOptions& dialog) {
    QString page;
    for (const char* name : {"froGeneral", "froEvents", "froView", "froIDvTags"})
        if (child<QGroupBox>(dialog, name)->isVisible())
            page += QLatin1String(name);
    return page;
}

TEST(Options, EmptyStoreShowsTheDefaults) {
    TestEnvironment env;
    FakeHost host;
    frmOptions dialog(env.services, &host);
    dialog.show();

    // With an empty store, every check box in the dialog starts unchecked.
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_EQ(child<ColourBox>(dialog, "picColor")->colour(), 0);
    EXPECT_EQ(child<ColourBox>(dialog, "picTextColor")->colour(), 0);
    EXPECT_EQ(child<ColourBox>(dialog, "picColor")->palette().color(QPalette::Window),
              QColor(Qt::black));
    // The FFmpeg player is the default choice.
    EXPECT_TRUE(child<QRadioButton>(dialog, "optFFMPEG")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(dialog, "optDirectShow")->isChecked());

    // The default main folder is Main under the test environment, with a trailing slash, and
    // reading the options creates it.
    const QString mainFolder = env.path("Main/");
    EXPECT_EQ(child<QComboBox>(dialog, "txtToPath")->currentText(), mainFolder);
    EXPECT_TRUE(IsFolder(mainFolder));
    EXPECT_TRUE(LoadPathHistory().isEmpty());  // the lists are no destination

    auto* sound = child<QLineEdit>(dialog, "txtPlayAtEnd");
    // The sound box shows only the file name; the full path is in its tool tip and in
    // g_Options.Events.SoundPath.
    EXPECT_EQ(sound->text(), "notify.wav");
    EXPECT_EQ(sound->toolTip(), env.path("sound/notify.wav"));
    EXPECT_FALSE(sound->isEnabled());  // "Play sound" is off
    EXPECT_FALSE(child<QPushButton>(dialog, "cmdAddSound")->isEnabled());

    EXPECT_EQ(g_Options.General.txtToPath, mainFolder);
    EXPECT_EQ(g_Options.Events.SoundPath, env.path("sound/notify.wav"));
    EXPECT_EQ(g_Options.General.VideoPlayerMode, 0);
    // Reading the options makes the host apply its options view at least once.
    EXPECT_GE(host.applyViews, 1);

    // The tree's pages, the first one shown.
    auto* tree = child<QTreeWidget>(dialog, "cTreeView1");
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    QStringList nodes;
    for (int i = 0; i < 4; ++i) nodes << tree->topLevelItem(i)->text(0);
    EXPECT_EQ(nodes, QStringList({"General", "Events", "View", "IDv Tags"}));
    EXPECT_EQ(child<QLabel>(dialog, "lblTitle")->text(), "General");
    EXPECT_EQ(visiblePage(dialog), "froGeneral");
    EXPECT_EQ(dialog.windowTitle(), "Options");
    EXPECT_FALSE(child<QCheckBox>(dialog, "chkDisplayPlayer")->isVisible());
    EXPECT_EQ(env.messages.count(), 0);
}

TEST(Options, VideoPlayerModeSelectsDirectShowOnlyForOne) {
    const struct {
        const char* value;
        bool directShow;
    } cases[] = {{"1", true}, {"2", false}, {"0", false}, {"abc", false}, {"", false}};
    for (const auto& c : cases) {
        TestEnvironment env;
        store("General", "VideoPlayerMode", QLatin1String(c.value));
        frmOptions dialog(env.services);
        EXPECT_EQ(child<QRadioButton>(dialog, "optDirectShow")->isChecked(), c.directShow)
            << c.value;
        EXPECT_EQ(child<QRadioButton>(dialog, "optFFMPEG")->isChecked(), !c.directShow) << c.value;
        EXPECT_EQ(g_Options.General.VideoPlayerMode, c.directShow ? 1 : 0) << c.value;
    }
}

TEST(Options, PagesFollowTheTreeAndTheCommands) {
    TestEnvironment env;
    frmOptions dialog(env.services);
    dialog.show();
    auto* tree = child<QTreeWidget>(dialog, "cTreeView1");
    const struct {
        int node;
        const char* title;
        const char* panel;
    } cases[] = {{1, "Events", "froEvents"},
                 {2, "View", "froView"},
                 {3, "IDv Tags", "froIDvTags"},
                 {0, "General", "froGeneral"}};
    for (const auto& c : cases) {
        // Selecting a tree node sets the title label and shows only that node's panel. The last
        // case goes back to General, so the return to the first page is checked too.
        tree->setCurrentItem(tree->topLevelItem(c.node));
        EXPECT_EQ(child<QLabel>(dialog, "lblTitle")->text(), c.title);
        EXPECT_EQ(visiblePage(dialog), c.panel);
    }
    // PageForCommand maps a command name to a page name; both Destination and Options open
    // General.
    EXPECT_EQ(frmOptions::PageForCommand("Destination"), "General");
    EXPECT_EQ(frmOptions::PageForCommand("Options"), "General");
    EXPECT_EQ(frmOptions::PageForCommand("Events"), "Events");
    EXPECT_EQ(frmOptions::PageForCommand("View"), "View");
    // Every page has the size of the others.
    EXPECT_EQ(child<QGroupBox>(dialog, "froGeneral")->size(),
              child<QGroupBox>(dialog, "froEvents")->size());
}

TEST(Options, OpenOptionsShowsTheCommandsPageModally) {
    TestEnvironment env;
    FakeHost host;
    QString page;
    // The zero-delay timer runs inside the modal loop of OpenOptions. It reads the page shown and
    // then cancels, so the call can return.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frmOptions*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        page = dialog->currentPage();
        child<QPushButton>(*dialog, "cmdCancel")->click();
    });
    // Cancel makes OpenOptions return Rejected.
    EXPECT_EQ(frmOptions::OpenOptions(env.services, &host, &host.window, "Events"),
              QDialog::Rejected);
    EXPECT_EQ(page, "Events");
}

TEST(Options, OkStoresEveryOptionAndReadsThemBack) {
    TestEnvironment env;
    FakeHost host;
    frmOptions dialog(env.services, &host);
    dialog.show();
    for (const char* name :
         {"chkCloseAddWindowAfterAddingFiles", "chkDisplaySplash", "chkOpenAddMenu",
          "chkDisplayPlayer", "chkDisplayGridHotTrack", "chkDisplayTitle", "chkDisplayGridLine",
          "chkOpenDestFolder", "chkTurnOffComputer", "chkPlaySound", "chkNoticeApp"})
        child<QCheckBox>(dialog, name)->setChecked(true);
    child<QRadioButton>(dialog, "optDirectShow")->setChecked(true);
    // The colour dialog's answers are queued in order: the first pick, then -1 for a cancelled
    // dialog, then the text colour.
    env.dialogs.colours.enqueue(0x123456);
    env.dialogs.colours.enqueue(-1);
    env.dialogs.colours.enqueue(0x00FF00);
    const qint32 before = child<ColourBox>(dialog, "picColor")->colour();
    QTest::mouseClick(child<ColourBox>(dialog, "picColor"), Qt::LeftButton);
    QTest::mouseClick(child<ColourBox>(dialog, "picColor"), Qt::LeftButton);  // cancelled
    QTest::mouseClick(child<ColourBox>(dialog, "picTextColor"), Qt::LeftButton);
    // Each colour dialog opens on the colour the box shows.
    ASSERT_EQ(env.dialogs.colourStarts.size(), 3);
    // The second dialog opens on the first pick, which shows that the box updates at once, before
    // OK.
    EXPECT_EQ(env.dialogs.colourStarts[0], before);
    EXPECT_EQ(env.dialogs.colourStarts[1], 0x123456);
    // The scripted file dialog returns a folder and one file name, which together become the full
    // sound path.
    env.dialogs.openSelections.enqueue(ScriptedDialogs::Selection("/media/sounds", {"bell.wav"}));
    child<QPushButton>(dialog, "cmdAddSound")->click();
    child<QPlainTextEdit>(dialog, "txtAppNotice")->setPlainText("notify-send \"Job done\"");
    child<QLineEdit>(dialog, "txtIDvTitle")->setText("[file_name]");
    child<QLineEdit>(dialog, "txtIDvAuthor")->setText("Me");
    child<QLineEdit>(dialog, "txtIDvComment")->setText("Item [123]");

    child<QPushButton>(dialog, "cmdOK")->click();

    const struct {
        const char* subkey;
        const char* name;
        QString value;
    } expected[] = {
        {"General", "chkCloseAddWindowAfterAddingFiles", "1"},
        {"General", "chkDisplaySplash", "1"},
        {"General", "chkOpenAddMenu", "1"},
        {"General", "chkDisplayPlayer", "1"},
        {"General", "chkDisplayGridHotTrack", "1"},
        {"General", "chkDisplayTitle", "1"},
        {"General", "chkDisplayGridLine", "1"},
        {"General", "picColor", QString::number(0x123456)},
        {"General", "picTextColor", QString::number(0x00FF00)},
        {"General", "VideoPlayerMode", "1"},
        {"General", "txtToPath", env.path("Main/")},
        {"Events", "chkOpenDestFolder", "1"},
        {"Events", "chkTurnOffComputer", "1"},
        {"Events", "chkPlaySound", "1"},
        {"Events", "txtPlayAtEnd", "/media/sounds/bell.wav"},
        {"Events", "chkNoticeApp", "1"},
        {"Events", "txtAppNotice", "notify-send \"Job done\""},
        {"IDv Tags", "txtIDvTitle", "[file_name]"},
        {"IDv Tags", "txtIDvAuthor", "Me"},
        {"IDv Tags", "txtIDvComment", "Item [123]"},
    };
    // Each option lands under its page's subkey: check boxes store "1", colours their decimal
    // number, and paths their full text.
    for (const auto& e : expected)
        EXPECT_EQ(stored(e.subkey, e.name), e.value) << e.subkey << "\\" << e.name;

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    // The main folder did not change, so the lists tree is not rebuilt; resize and app view each
    // run once.
    EXPECT_EQ(host.rebuilds, 0);
    EXPECT_EQ(host.resizes, 1);
    EXPECT_EQ(host.appViews, 1);
    // The record follows what was stored.
    EXPECT_TRUE(g_Options.View.chkDisplayTitle);
    EXPECT_EQ(g_Options.View.picColor, 0x123456);
    EXPECT_EQ(g_Options.General.VideoPlayerMode, 1);
    EXPECT_TRUE(g_Options.Events.chkTurnOffComputer);
    EXPECT_EQ(g_Options.Events.SoundPath, "/media/sounds/bell.wav");
    EXPECT_EQ(g_Options.Events.txtAppNotice, "notify-send \"Job done\"");
    EXPECT_EQ(g_Options.IDvTags.txtIDvComment, "Item [123]");

    // A new dialog shows it all again.
    frmOptions again(env.services);
    EXPECT_TRUE(child<QCheckBox>(again, "chkNoticeApp")->isChecked());
    EXPECT_EQ(child<QLineEdit>(again, "txtPlayAtEnd")->text(), "bell.wav");
    EXPECT_EQ(child<QLineEdit>(again, "txtPlayAtEnd")->toolTip(), "/media/sounds/bell.wav");
    EXPECT_TRUE(child<QLineEdit>(again, "txtPlayAtEnd")->isEnabled());
    EXPECT_EQ(child<ColourBox>(again, "picTextColor")->colour(), 0x00FF00);
}

TEST(Options, OkWithTheStoredMainFolderDoesNotRebuildTheTree) {
    TestEnvironment env;
    const QString lists = env.path("Lists/");
    MakeFolder(lists);
    // The stored main folder matches what the dialog shows, so OK keeps it.
    store("General", "txtToPath", lists);
    // A destination used last elsewhere heads the history; the dialog still
    // shows the stored main folder, so OK changes nothing.
    SavePathHistory(env.path("elsewhere/"));
    FakeHost host;
    frmOptions dialog(env.services, &host);
    auto* combo = child<QComboBox>(dialog, "txtToPath");
    EXPECT_EQ(combo->currentText(), lists);
    EXPECT_GE(combo->findText(env.path("elsewhere/")), 0);

    // The OK handler is called directly, so the dialog need not be shown.
    dialog.cmdOK_Click();
    EXPECT_EQ(host.rebuilds, 0);
    EXPECT_EQ(stored("General", "txtToPath"), lists);
    EXPECT_EQ(g_Options.General.txtToPath, lists);
}

TEST(Options, NewMainFolderRebuildsTheTreeBeforeItIsStored) {
    TestEnvironment env;
    FakeHost host;
    frmOptions dialog(env.services, &host);
    const QString oldFolder = g_Options.General.txtToPath;
    const QString newFolder = env.path("Other lists");
    child<QCheckBox>(dialog, "chkDisplayTitle")->setChecked(true);
    child<QCheckBox>(dialog, "chkPlaySound")->setChecked(true);
    // The edited folder has no trailing slash, and OK adds one before it is used and stored.
    child<QComboBox>(dialog, "txtToPath")->setEditText(newFolder);

    QString recordAtRebuild, storedFolderAtRebuild, titleAtRebuild, soundAtRebuild;
    // The rebuild callback records the stored values and the record at that moment, which shows
    // the order of the steps OK takes.
    host.onRebuild = [&] {
        recordAtRebuild = g_Options.General.txtToPath;
        storedFolderAtRebuild = stored("General", "txtToPath");
        titleAtRebuild = stored("General", "chkDisplayTitle");
        soundAtRebuild = stored("Events", "chkPlaySound");
    };
    dialog.cmdOK_Click();

    EXPECT_EQ(host.rebuilds, 1);
    EXPECT_EQ(recordAtRebuild, newFolder + "/");  // the tree reads the new folder
    EXPECT_EQ(storedFolderAtRebuild, "");         // not stored yet (empty store)
    EXPECT_EQ(titleAtRebuild, "1");               // General values come first
    EXPECT_EQ(soundAtRebuild, "");                // Events values come after
    EXPECT_EQ(stored("General", "txtToPath"), newFolder + "/");
    EXPECT_EQ(g_Options.General.txtToPath, newFolder + "/");
    EXPECT_NE(oldFolder, g_Options.General.txtToPath);
}

TEST(Options, ColourPickShowsAtOnceButCancelStoresNothing) {
    TestEnvironment env;
    FakeHost host;
    frmOptions dialog(env.services, &host);
    dialog.show();
    // A snapshot of the settings file, to prove that a cancelled pick writes nothing.
    const QByteArray before = fileBytes(env.settingsFile());

    // A cancelled colour dialog changes nothing.
    QTest::mouseClick(child<ColourBox>(dialog, "picColor"), Qt::LeftButton);
    EXPECT_EQ(child<ColourBox>(dialog, "picColor")->colour(), 0);
    EXPECT_EQ(fileBytes(env.settingsFile()), before);

    env.dialogs.colours.enqueue(0x0000FF);  // red
    env.dialogs.colours.enqueue(0xFFFFFF);  // white
    QTest::mouseClick(child<ColourBox>(dialog, "picColor"), Qt::LeftButton);
    QTest::mouseClick(child<ColourBox>(dialog, "picTextColor"), Qt::LeftButton);
    // Red sits in the low byte of the value, so 0x0000FF paints the title strip red.
    EXPECT_EQ(child<QWidget>(dialog, "picTitle")->palette().color(QPalette::Window),
              QColor(Qt::red));
    EXPECT_EQ(child<QLabel>(dialog, "lblTitle")->palette().color(QPalette::WindowText),
              QColor(Qt::white));
    // Only the text colour is passed on to the host's title, and only once.
    EXPECT_EQ(host.titleColours, QList<qint32>({0xFFFFFF}));
    // A pick is stored at once under the Display subkey. The entries that OK writes under General
    // stay empty after the Cancel below.
    EXPECT_EQ(stored("Display", "picColor"), QString::number(0x0000FF));
    EXPECT_EQ(stored("Display", "picTextColor"), QString::number(0xFFFFFF));

    child<QCheckBox>(dialog, "chkDisplayGridLine")->setChecked(true);
    child<QPushButton>(dialog, "cmdCancel")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(stored("General", "picColor"), "");
    EXPECT_EQ(stored("General", "chkDisplayGridLine"), "");
    // Cancel leaves the record with its defaults, even for the colour that was picked and stored.
    EXPECT_EQ(g_Options.View.picColor, 0);
    EXPECT_FALSE(g_Options.View.chkDisplayGridLine);

    // The next reading shows the stored colours again.
    const int viewsBefore = host.applyViews;
    frmOptions again(env.services, &host);
    // The new dialog shows 0, even though the pick stored 0x0000FF under Display.
    EXPECT_EQ(child<ColourBox>(again, "picColor")->colour(), 0);
    EXPECT_GT(host.applyViews, viewsBefore);
}

TEST(Options, SoundAddTestAndStopOnClose) {
    TestEnvironment env;
    frmOptions dialog(env.services);
    dialog.show();
    auto* playSound = child<QCheckBox>(dialog, "chkPlaySound");
    auto* add = child<QPushButton>(dialog, "cmdAddSound");
    auto* test = child<QPushButton>(dialog, "cmdTestSound");
    auto* box = child<QLineEdit>(dialog, "txtPlayAtEnd");
    // The sound box is read-only, so it can only be filled through the add button.
    EXPECT_TRUE(box->isReadOnly());
    playSound->setChecked(true);
    // Checking Play sound enables the add button, the test button and the box.
    EXPECT_TRUE(add->isEnabled());
    EXPECT_TRUE(test->isEnabled());
    EXPECT_TRUE(box->isEnabled());

    add->click();  // cancelled
    EXPECT_EQ(box->text(), "notify.wav");
    // Checks the file dialog's title and its filter list. The filters are description and pattern
    // pairs, followed by an empty string, all joined by NUL characters.
    ASSERT_EQ(env.dialogs.titles.value(0), "Select files");
    EXPECT_EQ(env.dialogs.filters.value(0),
              QStringList({"media files (*.wav; *.mp3)", "*.wav; *.mp3", "mp3 (*.mp3)", "*.mp3",
                           "wav (*.wav)", "*.wav", ""})
                  .join(QChar(0)));

    // Two files are chosen, and only the first one becomes the sound.
    env.dialogs.openSelections.enqueue(
        ScriptedDialogs::Selection(env.path("my sounds"), {"gong 1.mp3", "other.wav"}));
    add->click();
    EXPECT_EQ(box->text(), "gong 1.mp3");
    EXPECT_EQ(box->toolTip(), env.path("my sounds/gong 1.mp3"));
    EXPECT_EQ(dialog.soundPath(), env.path("my sounds/gong 1.mp3"));

    // Test plays the chosen path without stopping it; Cancel then stops playback once.
    test->click();
    EXPECT_EQ(env.sound.played, QStringList{env.path("my sounds/gong 1.mp3")});
    EXPECT_EQ(env.sound.stops, 0);
    child<QPushButton>(dialog, "cmdCancel")->click();
    EXPECT_EQ(env.sound.stops, 1);

    playSound->setChecked(false);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(test->isEnabled());
}

TEST(Options, BrowseSetsTheMainFolderAndItsHistory) {
    TestEnvironment env;
    frmOptions dialog(env.services);
    auto* combo = child<QComboBox>(dialog, "txtToPath");
    child<QPushButton>(dialog, "cmdBrowse")->click();  // cancelled
    EXPECT_EQ(combo->currentText(), env.path("Main/"));

    env.dialogs.folders.enqueue("/srv/lists");
    child<QPushButton>(dialog, "cmdBrowse")->click();
    EXPECT_EQ(env.dialogs.titles.value(0), "Select a new directory");
    // The chosen folder gains a trailing slash and heads both the stored history and the combo's
    // items.
    EXPECT_EQ(combo->currentText(), "/srv/lists/");
    EXPECT_EQ(LoadPathHistory().value(0), "/srv/lists/");
    EXPECT_EQ(combo->itemText(0), "/srv/lists/");
}

TEST(Options, OpenFolderLinkAsksToCreateAMissingFolder) {
    TestEnvironment env;
    frmOptions dialog(env.services);
    auto* combo = child<QComboBox>(dialog, "txtToPath");
    auto* link = child<QLabel>(dialog, "lblOpenFolder");
    const QString missing = env.path("new lists");
    // The question is matched exactly, including the missing folder with a trailing slash and the
    // run of spaces.
    const QString question = QStringLiteral("The folder ") + missing +
                             QStringLiteral(
                                 "/ does not exist.                                    "
                                 "        \n\nWould you like to create it?");

    // No: nothing is created or opened.
    combo->setEditText(missing);
    // Answers are scripted in order. No leaves the folder uncreated and nothing opened.
    env.messages.script.enqueue(Messages::No);
    emit link->linkActivated("open");
    ASSERT_EQ(env.messages.count(), 1);
    EXPECT_EQ(env.messages.shown[0].text, question);
    EXPECT_EQ(env.messages.shown[0].kind, ScriptedMessages::YesNoBox);
    EXPECT_FALSE(IsFolder(missing));
    EXPECT_TRUE(env.shell.documents.isEmpty());

    // Yes: created, put in the history, opened.
    env.messages.script.enqueue(Messages::Yes);
    // Yes creates the folder, puts it first in the history and opens it through the shell.
    emit link->linkActivated("open");
    EXPECT_TRUE(IsFolder(missing));
    EXPECT_EQ(LoadPathHistory().value(0), missing + "/");
    EXPECT_EQ(env.shell.documents, QStringList{missing + "/"});

    // An existing folder opens without a question.
    env.messages.clear();
    emit link->linkActivated("open");
    EXPECT_EQ(env.messages.count(), 0);
    EXPECT_EQ(env.shell.documents.size(), 2);

    // A folder that cannot be created.
    QFile blocker(env.path("plain file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString impossible = env.path("plain file/lists/");
    combo->setEditText(impossible);
    env.messages.script.enqueue(Messages::Yes);
    emit link->linkActivated("open");
    ASSERT_EQ(env.messages.count(), 2);
    EXPECT_EQ(env.messages.shown[1].text,
              QStringLiteral("The path: ") + impossible + QStringLiteral(" cannot be created."));
    EXPECT_EQ(env.messages.shown[1].kind, ScriptedMessages::InformationBox);
}

TEST(Options, TurnOffIsOfferedOnlyWhereTheSystemAllowsIt) {
    // The stored choice is "1" in both sessions. The box is enabled and checked only where the
    // fake allows power-off.
    for (bool allowed : {true, false}) {
        TestEnvironment env;
        env.powerOff.canPowerOff = allowed;
        store("Events", "chkTurnOffComputer", "1");
        frmOptions dialog(env.services);
        auto* box = child<QCheckBox>(dialog, "chkTurnOffComputer");
        EXPECT_EQ(box->isEnabled(), allowed);
        EXPECT_EQ(box->isChecked(), allowed);
        EXPECT_EQ(g_Options.Events.chkTurnOffComputer, allowed);
        EXPECT_EQ(dialog.turnOffOffered(), allowed);
        dialog.cmdOK_Click();
        // The stored choice survives a session where it cannot be offered.
        EXPECT_EQ(stored("Events", "chkTurnOffComputer"), "1") << allowed;
        EXPECT_EQ(g_Options.Events.chkTurnOffComputer, allowed);
        // Pressing OK never requests a power-off.
        EXPECT_EQ(env.powerOff.requests, 0);
    }
}

TEST(Options, StartupFillsTheOptionsThroughTheDialog) {
    TestEnvironment env(false);
    Startup startup(env.services);
    // Starts the program with a home folder argument that points at the test environment.
    frmMain* main =
        startup.Run({QStringLiteral("vidtrove"), QStringLiteral("--home"), env.folder()});
    ASSERT_NE(main, nullptr);
    // Only the dialog's reading creates the main folder; the destination is
    // the user's Videos folder.
    EXPECT_TRUE(IsFolder(env.path("Main/")));
    EXPECT_TRUE(LoadPathHistory().isEmpty());
    // The main window's destination combo shows the Videos folder, while the record's main folder
    // is Main.
    EXPECT_EQ(main->mainDestinationCombo()->currentText(), env.path("Videos/"));
    EXPECT_EQ(g_Options.General.txtToPath, env.path("Main/"));
    // The installation gives the title strips readable colours.
    EXPECT_EQ(g_Options.View.picColor, 0xA06E46);
    EXPECT_EQ(g_Options.View.picTextColor, 0xFFFFFF);
    // The shipped chime is installed where the default sound points.
    EXPECT_EQ(g_Options.Events.SoundPath, env.path("sound/notify.wav"));
    const QByteArray wav = fileBytes(env.path("sound/notify.wav"));
    // The installed chime must be longer than a 44-byte WAV header and shorter than 200 KB. It
    // carries the RIFF and WAVE tags at bytes 0 and 8, and the format field at byte 20.
    ASSERT_GT(wav.size(), 44);
    EXPECT_LT(wav.size(), 200 * 1024);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(wav.mid(8, 4), "WAVE");
    EXPECT_EQ(wav.mid(20, 2), QByteArray("\x01\x00", 2));  // PCM
    main->hide();
}

}  // namespace
