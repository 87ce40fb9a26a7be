/*
 * Drives the main window that Startup builds over a TestEnvironment folder, checking its commands,
 * list saving, status-bar totals, destination handling, shell openers, menus per edition, layout
 * and the About box. MainFixture starts one window per test, and fill() writes rows straight into
 * its grid. Tests answer the window's questions by queueing Yes or No on env.messages and read
 * back every text it showed. Some tests change the global ProductIdentity or g_Options and set
 * them back before they end, since later tests in the same process read the same globals.
 */
#include "Helpers.h"
#include "ItemsListFile.h"
#include "ItemsLists.h"

#include <QDir>
#include "ItemsGrid.h"
#include "ItemsListModel.h"
#include "MainLayout.h"
#include "MainMenus.h"
#include "Options.h"
#include "PreviewPanel.h"
#include "ProductIdentity.h"
#include "Shell.h"
#include "Startup.h"
#include "TestEnvironment.h"
#include "Twips.h"
#include "WidgetHelpers.h"
#include "frmAbout2.h"
#include "frmMain.h"
#include "frmNotes.h"
#include "frmOptions.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Loads the main window with the test's application folder.
struct MainFixture {
    // env comes before startup because members are built in declaration order and startup's
    // initializer takes env.services.
    TestEnvironment env;
    Startup startup{env.services};
    frmMain* main = nullptr;

    MainFixture() {
        // These are the arguments the program gets on its command line, with --home pointing at
        // the test's folder; the destructor checks main because Run may hand back none.
        main = startup.Run({QStringLiteral("vidtrove"), QStringLiteral("--home"), env.folder()});
    }
    ~MainFixture() {
        if (main)
            main->hide();
    }

    ItemsGrid* grid() { return main->cGrid1(); }

    // Items "f1" ... "fn" with the times given.
    void fill(int n, const QStringList& times = {}) {
        // Rows are counted from 1, and a row beyond the given times gets 0:00:01, so fill(2,
        // {"0:59:00"}) gives f1 0:59:00 and f2 0:00:01. Rows above n keep what they had, and the
        // sources under /nowhere do not exist, which the list file counts as missing.
        for (int r = 1; r <= n; ++r) {
            grid()->setCellIcon(r, COL_INC, ICON_MARKED);
            grid()->setCellIcon(r, COL_TYPE, ICON_VIDEO);
            grid()->setCellText(r, COL_FILE, QStringLiteral("f%1").arg(r));
            grid()->setCellText(r, COL_SOURCE, QStringLiteral("/nowhere/f%1.avi").arg(r));
            grid()->setCellText(r, COL_TIME,
                                r <= times.size() ? times[r - 1] : QStringLiteral("0:00:01"));
        }
    }

    // Collects the file names from top to bottom, the order the move tests compare.
    QStringList names() {
        QStringList out;
        for (int r = 1; r <= grid()->Rows(); ++r) out << grid()->CellText(r, COL_FILE);
        return out;
    }
};

// A list that cannot be saved (its folder gone, a full disk) is said at once,
// the items stay in the window, and Exit asks before they are lost.
TEST(MainWindowCommands, AListThatCannotBeSavedIsToldAtOnceAndAtExit) {
    MainFixture f;
    const QString file = f.main->itemsLists()->OpenListPath();
    ASSERT_FALSE(file.isEmpty());
    // Removing the list's folder makes every later save fail; MarkUnmark All is only the change
    // that triggers one.
    ASSERT_TRUE(QDir(GetFolder(file)).removeRecursively());
    f.env.messages.clear();
    f.fill(2);
    f.main->RunCommand("MarkUnmark All");
    ASSERT_GE(f.env.messages.count(), 1);
    EXPECT_TRUE(f.env.messages.texts().first().startsWith("The items list " + file +
                                                          " could not be saved: "));
    EXPECT_EQ(f.grid()->Rows(), 2);

    // Exit: the last try fails too; No keeps the window and its items.
    f.env.messages.clear();
    // Closing asks two questions: the first is answered Yes and the second, whether to exit and
    // lose the unsaved list, No, so close() returns false.
    f.env.messages.script << Messages::Yes << Messages::No;
    EXPECT_FALSE(f.main->close());
    ASSERT_EQ(f.env.messages.count(), 2);
    EXPECT_TRUE(f.env.messages.texts().at(1).endsWith(
        "Exit anyway? The changes to the list that could not be saved will be lost."));
    EXPECT_EQ(f.grid()->Rows(), 2);

    // With the folder back, Exit saves the list and asks nothing more.
    QDir().mkpath(GetFolder(file));
    // With the folder made again, the save at close succeeds, so only one question is asked and
    // the file holds both rows.
    f.env.messages.clear();
    f.env.messages.script << Messages::Yes;
    EXPECT_TRUE(f.main->close());
    EXPECT_EQ(f.env.messages.count(), 1);
    EXPECT_EQ(ReadItemsList(file).items.size(), 2u);
}

TEST(MainWindowLoad, ScenarioComboListsTheScenariosWithTheStoredOne) {
    MainFixture f;
    QComboBox* scens = f.main->mainScenarioCombo();
    // More than ten scenarios are loaded, the stored one is selected, and the drop-down shows up
    // to 50 at once.
    EXPECT_GT(scens->count(), 10);
    EXPECT_EQ(scens->currentText(), "A General");
    EXPECT_EQ(scens->maxVisibleItems(), 50);
}

TEST(MainWindowLoad, TheFirstListOpensWithItsTotals) {
    // A grid of its own writes the list before Startup runs, so the window opens it as its first
    // list; the sources are real files, written with WriteTextFile.
    TestEnvironment env;
    ItemsGrid grid;
    grid.AddItemColumns();
    const QStringList times = {"0:59:00", "0:02:05"};
    for (int r = 1; r <= 2; ++r) {
        const QString source = env.path(QStringLiteral("clip%1.avi").arg(r));
        WriteTextFile("x", source);
        grid.setCellText(r, COL_FILE, GetFileName(source));
        grid.setCellText(r, COL_SOURCE, source);
        grid.setCellText(r, COL_TIME, times[r - 1]);
    }
    QDir().mkpath(env.path("Main"));
    ASSERT_TRUE(WriteItemsList(grid.items()->items(), env.path("Main/Mine.flst")));
    Startup startup(env.services);
    frmMain* main = startup.Run({"vidtrove", "--home", env.folder()});
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->cGrid1()->Rows(), 2);
    EXPECT_EQ(main->statusPanel(1)->text(), "2 Items.");
    // 0:59:00 plus 0:02:05 is 1:01:05, shown with two-digit hours.
    EXPECT_EQ(main->statusPanel(2)->text(), "Total Time Length: 01:01:05");
    main->hide();
}

TEST(MainWindowCommands, MoveCommandsKeepTheOtherItemsInPlace) {
    MainFixture f;
    ASSERT_NE(f.main, nullptr);
    f.fill(5);
    f.grid()->setSelectedRow(3);
    // Move To First swaps the selected row with the first: f3 and f1 change places, f2 stays
    // second, and the selection follows to row 1.
    f.main->RunCommand("Move To First");
    EXPECT_EQ(f.names(), QStringList({"f3", "f2", "f1", "f4", "f5"}));
    EXPECT_EQ(f.grid()->SelectedRow(), 1);

    f.main->RunCommand("Move Up");  // the first item stays first
    EXPECT_EQ(f.names(), QStringList({"f3", "f2", "f1", "f4", "f5"}));
    f.grid()->setSelectedRow(5);
    f.main->RunCommand("Move Down");  // the last stays last
    EXPECT_EQ(f.names(), QStringList({"f3", "f2", "f1", "f4", "f5"}));
    f.grid()->setSelectedRow(2);
    // Move To Last swaps row 2 (f2) with row 5 (f5); the next Move Up swaps f2 with f4 above it,
    // and Move Down swaps them back.
    f.main->RunCommand("Move To Last");
    EXPECT_EQ(f.names(), QStringList({"f3", "f5", "f1", "f4", "f2"}));
    f.main->RunCommand("Move Up");
    EXPECT_EQ(f.names(), QStringList({"f3", "f5", "f1", "f2", "f4"}));
    f.main->RunCommand("Move Down");
    EXPECT_EQ(f.names(), QStringList({"f3", "f5", "f1", "f4", "f2"}));
}

TEST(MainWindowCommands, MovingSavesTheListEvenWhenNothingMoves) {
    MainFixture f;
    f.fill(2);
    const QString file = f.main->itemsLists()->OpenListPath();
    ASSERT_FALSE(file.isEmpty());
    // The file is deleted, so finding it again proves that Move Up saved even though row 1 cannot
    // go higher.
    QFile::remove(file);
    f.grid()->setSelectedRow(1);
    f.main->RunCommand("Move Up");
    EXPECT_EQ(ReadItemsList(file).missing, 2);  // the sources do not exist
    EXPECT_TRUE(ReadTextFile(file).contains("<Item Name>f1</Item Name>"));
}

TEST(MainWindowCommands, ConvertWithAnEmptyListAndNoFilesChosenOpensNothing) {
    MainFixture f;
    // With nothing in the list, Convert says so and offers the add-files dialog; no file comes
    // back from it here, so no converter window is made.
    f.main->cmdConvert_Click();
    EXPECT_EQ(f.env.messages.texts(), QStringList({"The video files list is empty."}));
    EXPECT_EQ(f.env.dialogs.titles, QStringList({"Add all supported media files"}));
    EXPECT_EQ(f.main->converterWindow(), nullptr);
    f.main->OpenConversionTool("Converter");
    EXPECT_EQ(f.main->converterWindow(), nullptr);
}

TEST(MainWindowCommands, MarkUnmarkAllTogglesEveryMark) {
    MainFixture f;
    f.fill(3);
    f.grid()->setCellIcon(1, COL_INC, ICON_UNMARKED);
    f.grid()->setCellIcon(3, COL_INC, ICON_UNMARKED);
    // Any marked row makes the command unmark all, and none marked makes it mark all; here only
    // row 2 is marked.
    f.main->RunCommand("MarkUnmark All");  // one marked: all unmarked
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(f.grid()->CellIcon(r, COL_INC), ICON_UNMARKED);
    f.main->RunCommand("MarkUnmark All");  // none marked: all marked
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(f.grid()->CellIcon(r, COL_INC), ICON_MARKED);
}

TEST(MainWindowCommands, RemoveTakesExactlyTheSelectedRowsWithoutAQuestion) {
    MainFixture f;
    f.fill(5);
    f.grid()->setSelectedRow(2);
    // Row 2 is selected first, then rows 4 and 5 are added; model indexes count from 0, hence r -
    // 1.
    for (int r : {4, 5})
        f.grid()->selectionModel()->select(f.grid()->model()->index(r - 1, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    f.main->RunCommand("Remove");
    EXPECT_EQ(f.names(), QStringList({"f1", "f3"}));
    EXPECT_EQ(f.env.messages.count(), 0);
    // The selection stays on an existing row, and the status bar counts the two rows left.
    EXPECT_GE(f.grid()->SelectedRow(), 1);
    EXPECT_EQ(f.main->statusPanel(1)->text(), "2 Items.");
    EXPECT_EQ(f.main->statusPanel(3)->text(), "Ready.");

    // No keeps the rows; the second Remove All has no scripted answer, and its rows go.
    f.env.messages.script.enqueue(Messages::No);
    f.main->RunCommand("Remove All");
    EXPECT_EQ(f.grid()->Rows(), 2);
    // Remove All also resets the preview's total time.
    f.main->previewPanel()->lblTotal()->setText("0:01:40");  // a file was previewed
    f.main->RunCommand("Remove All");
    EXPECT_EQ(f.grid()->Rows(), 0);
    EXPECT_EQ(f.main->previewPanel()->lblTotal()->text(), "0:00:00");
    EXPECT_EQ(f.env.messages.texts(), QStringList({"Remove all the items from the list?",
                                                   "Remove all the items from the list?"}));
}

TEST(MainWindowCommands, EditDropsTheItemMenuOnlyForAList) {
    MainFixture f;
    // With an empty list, button 1 drops no menu, whether it is clicked or its arrow is used.
    f.main->tlbrTop_ButtonClick(1);
    EXPECT_EQ(f.main->lastDroppedMenu(), "");
    f.main->tlbrTop_ButtonDropDown(1);
    EXPECT_EQ(f.main->lastDroppedMenu(), "");
    f.fill(2);
    f.grid()->setCellText(2, COL_FILE, "effects.avs");
    f.grid()->setSelectedRow(2);
    f.main->tlbrTop_ButtonClick(1);
    EXPECT_EQ(f.main->lastDroppedMenu(), "mnuItemEdit");
    // Edit Effects is shown only when the selected row's file ends in .avs; row 1, named f1, hides
    // it.
    EXPECT_TRUE(f.main->menus()->find("Edit Effects")->action->isVisible());
    // Each dropped menu is hidden again so that no popup stays open for the next click.
    f.main->menus()->menu("mnuItemEdit")->hide();
    f.grid()->setSelectedRow(1);
    f.main->tlbrTop_ButtonClick(1);
    EXPECT_FALSE(f.main->menus()->find("Edit Effects")->action->isVisible());
    f.main->menus()->menu("mnuItemEdit")->hide();
}

TEST(MainWindowCommands, TotalTimeIsShownWithTwoDigitHours) {
    MainFixture f;
    f.fill(2, {"0:59:00", "0:02:05"});
    f.main->DisplayGridInfoStatusBar();
    EXPECT_EQ(f.main->statusPanel(1)->text(), "2 Items.");
    EXPECT_EQ(f.main->statusPanel(2)->text(), "Total Time Length: 01:01:05");
    // fill(1, ...) rewrites row 1 only, so row 2 keeps 0:02:05, and 12:00:00 plus 0:02:05 is
    // 12:02:05.
    f.fill(1, {"12:00:00"});
    f.main->DisplayGridInfoStatusBar();
    EXPECT_EQ(f.main->statusPanel(2)->text(), "Total Time Length: 12:02:05");
}

TEST(MainWindowCommands, DestinationGetsItsSeparatorAndFolderQuestions) {
    MainFixture f;
    QComboBox* to = f.main->mainDestinationCombo();
    // The name holds spaces, #, parentheses and a non-ASCII letter, and the messages show it as it
    // stands.
    const QString missing = f.env.path("out dir #1 (ü)");
    to->setEditText(missing);
    // No declines making the folder: the separator is still added, nothing is made and the shell
    // opens nothing.
    f.env.messages.script.enqueue(Messages::No);
    f.main->OpenDestinationFolder();
    EXPECT_EQ(to->currentText(), missing + "/");
    ASSERT_EQ(f.env.messages.count(), 1);
    EXPECT_EQ(f.env.messages.shown[0].text,
              "The folder " + missing + "/ does not exist.\n\nWould you like to create it?");
    EXPECT_TRUE(f.env.shell.documents.isEmpty());

    // Yes makes the folder, opens it through the shell and puts it first in the path history.
    f.env.messages.script.enqueue(Messages::Yes);
    f.main->OpenDestinationFolder();
    EXPECT_TRUE(QFileInfo(missing).isDir());
    EXPECT_EQ(f.env.shell.documents, QStringList({missing + "/"}));
    EXPECT_EQ(to->itemText(0), missing + "/");  // at the top of the history

    // A folder that cannot be made.
    QFile blocker(f.env.path("blocker"));
    // A plain file named blocker stands where a folder would have to be made, so blocker/sub
    // cannot be created.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    to->setEditText(f.env.path("blocker/sub"));
    f.env.messages.clear();
    f.env.messages.script.enqueue(Messages::Yes);
    f.main->OpenDestinationFolder();
    EXPECT_EQ(f.env.messages.texts().last(),
              "The path: " + f.env.path("blocker/sub/") + " cannot be created.");

    // "..." takes a chosen folder with its separator into the history.
    f.env.dialogs.folders.enqueue(f.env.path("chosen"));
    f.main->cmdSelectPath_Click();
    EXPECT_EQ(to->currentText(), f.env.path("chosen/"));
    EXPECT_EQ(f.env.dialogs.titles.last(), "Select a new directory");
    // The queue of chosen folders is empty now, so this second dialog returns none.
    f.main->cmdSelectPath_Click();  // cancelled: unchanged
    EXPECT_EQ(to->currentText(), f.env.path("chosen/"));
}

TEST(MainWindowCommands, ConversionToolsAddTheSeparatorAndAskForFiles) {
    MainFixture f;
    QComboBox* to = f.main->mainDestinationCombo();
    to->setEditText(f.env.path("dest"));
    // Opening a tool first adds the separator and records the destination, and only then finds the
    // list empty.
    f.main->OpenConversionTool("Converter");
    EXPECT_EQ(to->currentText(), f.env.path("dest/"));
    EXPECT_EQ(LoadPathHistory().value(0), f.env.path("dest/"));
    EXPECT_EQ(f.env.messages.texts(), QStringList({"The video files list is empty."}));
}

TEST(MainWindowCommands, NotesAreKeptAcrossRuns) {
    {
        MainFixture f;
        f.main->RunCommand("Notes");
        frmNotes* notes = f.main->notesWindow();
        ASSERT_NE(notes, nullptr);
        EXPECT_TRUE(notes->textBox()->toPlainText().isEmpty());
        notes->textBox()->setPlainText("first line\nsecond line");
        notes->close();
        // The file stores CRLF line ends while the text box shows plain newlines.
        EXPECT_EQ(ReadTextFile(f.env.path("Notes")), "first line\r\nsecond line");

        f.main->RunCommand("Notes");
        EXPECT_EQ(f.main->notesWindow()->textBox()->toPlainText(), "first line\nsecond line");
        f.main->notesWindow()->close();

        // Notes written in an 8-bit code page read as their text, and
        // opening and closing them leaves their bytes alone.
        const QByteArray latin1 = "caf\xe9 cr\xe8me\r\n";
        // Runs pending deleteLater deletions, so the window just closed is gone before the file is
        // replaced and Notes opens again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(WriteFileAtomically(f.env.path("Notes"), latin1));
        f.main->RunCommand("Notes");
        EXPECT_EQ(f.main->notesWindow()->textBox()->toPlainText(), QString::fromUtf8("café crème"));
        f.main->notesWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QFile file(f.env.path("Notes"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), latin1);
    }
}

TEST(MainWindowCommands, HelpSupportAndAboutGoThroughTheShell) {
    MainFixture f;
    f.main->RunCommand("HelpTopic");
    // Help with no topic records one empty topic name.
    EXPECT_EQ(f.env.shell.helpTopics, QStringList({""}));
    f.main->RunCommand("Support");
    EXPECT_EQ(f.env.shell.documents, QStringList({ProductIdentity.SupportPageUrl}));
    // mnuConvert is a menu, not a command, and Add from YouTube! is not offered in the default
    // edition, so neither opens a document nor says anything.
    f.main->RunCommand("mnuConvert");  // no command
    f.main->RunCommand("Add from YouTube!");
    EXPECT_EQ(f.env.shell.documents.size(), 1);
    EXPECT_EQ(f.env.messages.count(), 0);

    // Where nothing opens them, the user is told what could not be opened.
    f.env.shell.opens = false;
    // With shell.opens false every open fails, and each failure is reported with CannotOpenText in
    // the order asked; help resolves to help/index.html in the test folder.
    f.main->RunCommand("HelpTopic");
    f.main->RunCommand("Support");
    f.main->mainDestinationCombo()->setEditText(f.env.folder());
    f.main->OpenDestinationFolder();
    EXPECT_EQ(f.env.messages.texts(), QStringList({CannotOpenText(f.env.path("help/index.html")),
                                                   CannotOpenText(ProductIdentity.SupportPageUrl),
                                                   CannotOpenText(f.env.folder())}));
    // CannotOpenText puts the path right after its opening words.
    EXPECT_TRUE(CannotOpenText("/x/").startsWith("Cannot open /x/"));
}

// On a desktop whose opener takes seconds to fail, the click returns at
// once and the failure is said when the opener ends.
TEST(MainWindowCommands, AnOpenerThatFailsLateIsStillSaid) {
    MainFixture f;
    QTemporaryDir bin;
    // A script named xdg-open sleeps three seconds and then exits with status 4; it is put first
    // on PATH, colon-separated as on Unix, so the real DesktopShell runs it.
    QFile opener(bin.filePath("xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nsleep 3\nexit 4\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ':' + path);
    {
        // A real DesktopShell replaces the recording one for this block only.
        DesktopShell shell;
        f.env.services.shell = &shell;
        QElapsedTimer clock;
        clock.start();
        f.main->RunCommand("Support");
        f.main->mainDestinationCombo()->setEditText(f.env.folder());
        f.main->OpenDestinationFolder();
        // Both calls return in under a second and say nothing yet; the two messages come after the
        // script's three-second sleep, in either order, hence the sort.
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_EQ(f.env.messages.count(), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.env.messages.count() == 2; }, 15000));
        EXPECT_GE(clock.elapsed(), 2900);
        QStringList said = f.env.messages.texts();
        said.sort();
        QStringList expected{CannotOpenText(ProductIdentity.SupportPageUrl),
                             CannotOpenText(f.env.folder())};
        expected.sort();
        EXPECT_EQ(said, expected);
        // The shell pointer is set back before shell leaves scope, so services never keeps the
        // address of a destroyed object.
        f.env.services.shell = &f.env.shell;
    }
    qputenv("PATH", path);
}

TEST(MainMenus, EditionSwitchesOfferExactlyTheirEntries) {
    TestEnvironment env;
    // Collects one menu's command keys in order, writing "-" for separator entries so the expected
    // lists show where separators fall.
    auto keysOf = [](const MainMenus& m, const char* menu) {
        QStringList keys;
        for (const auto& e : m.entries())
            if (e.menuKey == QLatin1String(menu))
                keys << (e.caption == "-" ? QStringLiteral("-") : e.key);
        return keys;
    };
    {
        QWidget owner;
        MainMenus m(&owner);
        // In the default edition there is no Joiner or Audio Burner, and the captions keep their
        // trailing spaces.
        m.Build(nullptr);
        EXPECT_EQ(keysOf(m, "mnuTools"),
                  QStringList({"Converter", "-", "Camera Capture", "Audio Recorder", "-",
                               "Video Effects (AVS Creator)", "-", "Notes"}));
        EXPECT_EQ(keysOf(m, "mnuAddMenu"), QStringList({"AddFromLocal", "-", "AddFromCamera",
                                                        "AddFromMic", "-", "AddWithEffects"}));
        EXPECT_FALSE(m.hasCommand("Joiner"));
        EXPECT_FALSE(m.hasCommand("Audio Burner"));
        EXPECT_EQ(m.find("AddFile")->caption, "&Add       ");
        EXPECT_EQ(m.find("HelpTopic")->caption, "Help Topics     ");
        EXPECT_EQ(m.find("Rename Item")->caption, "Edit");
        EXPECT_EQ(m.find("Move To First")->icon, 80);
    }
    ProductIdentity.EnableJoiner = -1;  // not 0: the menu entry, but no separator
    ProductIdentity.EnableSplitter = 1;
    ProductIdentity.EnableCdBurner = 1;
    ProductIdentity.EnableYouTube = 1;
    ProductIdentity.EnableEffects = 0;
    ProductIdentity.EnableCamera = 0;
    ProductIdentity.EnableNotes = 0;
    ProductIdentity.EnableConverter = 0;
    {
        QWidget owner;
        MainMenus m(&owner);
        m.Build(nullptr);
        EXPECT_EQ(keysOf(m, "mnuTools"),
                  QStringList({"Joiner", "Splitter", "-", "Audio Recorder", "Audio Burner", "-",
                               "Add from YouTube!", "-"}));
        EXPECT_EQ(keysOf(m, "mnuAddMenu"),
                  QStringList({"AddFromLocal", "-", "AddFromMic", "AddFromYoutTube"}));
        EXPECT_EQ(keysOf(m, "mnuItemEdit"),
                  QStringList({"Information", "-", "Range To Convert", "IDv Tags"}));
    }
    // Restores the default identity so tests that run later build the default menus.
    FillProductIdentity();
}

TEST(MainWindowLayout, FormulasPlaceThePanels) {
    MainLayoutInput in;
    in.W = 14000;  // the client area
    in.H = 7000;
    in.toolbarHostHeight = 600;
    in.bottomPanelHeight = 1800;
    in.treeVisible = true;
    in.treeWidth = 2535;
    in.emptyHintWidth = 3000;
    in.emptyHintHeight = 1000;
    in.selectPathButtonWidth = 1000;
    in.editButtonWidth = 900;
    MainLayoutResult r = ComputeMainLayout(in);
    EXPECT_FALSE(r.treeVisible);  // the list title switch is off in this edition
    // Without a title, the grid starts 160 below the toolbar host; the window test further down
    // checks the same 160 in pixels.
    EXPECT_EQ(r.grid.top, 600 + 160);
    EXPECT_EQ(r.grid.left, 20);
    // The right panel ends a margin inside the client area, the bottom panel
    // a margin above its bottom.
    EXPECT_EQ(r.rightPanel.left, 20 + r.grid.width + 40);
    EXPECT_EQ(r.rightPanel.left + r.rightPanel.width, 14000 - kRightMargin);
    EXPECT_EQ(r.rightPanel.height, r.grid.height - 20);
    EXPECT_EQ(r.bottomPanel.top, r.grid.top + r.grid.height + 20);
    EXPECT_EQ(r.bottomPanel.top + r.bottomPanel.height, 7000 - kBottomMargin);
    EXPECT_EQ(r.bottomPanel.left + r.bottomPanel.width, r.rightPanel.left + r.rightPanel.width);
    // The buttons beside the combos end at the same place inside the panel.
    EXPECT_EQ(r.selectPathLeft + 1000, r.bottomPanel.width - kBottomPanelRightMargin);
    EXPECT_EQ(r.editScenLeft + 900, r.bottomPanel.width - kBottomPanelRightMargin);
    EXPECT_EQ(r.infoGrid.top, 0);  // no player: the information grid fills the panel
    EXPECT_EQ(r.infoGrid.height, r.rightPanel.height);
    EXPECT_TRUE(r.emptyHintVisible);

    // With the title and the player on, the grid drops to 535 below the toolbar host, and the
    // information grid starts lower but still ends with the panel.
    in.displayTitle = true;
    in.displayPlayer = true;
    r = ComputeMainLayout(in);
    EXPECT_EQ(r.grid.top, 600 + 535);
    EXPECT_EQ(r.infoGrid.top, 2760 + 500 + 80);
    EXPECT_EQ(r.infoGrid.top + r.infoGrid.height, r.rightPanel.height);

    // Height 5999 is just under where the hint fits; with rows in the grid, no change to the hint
    // is asked.
    in.H = 5999;  // too low for the empty-list hint
    EXPECT_FALSE(ComputeMainLayout(in).emptyHintVisible);
    in.H = 8000;
    in.gridHasRows = true;
    EXPECT_FALSE(ComputeMainLayout(in).emptyHintVisibilityChanges);

    // With H = 1000 the grid's computed height falls below zero and is marked not to be applied.
    in.H = 1000;  // sizes below zero are not applied
    r = ComputeMainLayout(in);
    EXPECT_FALSE(r.grid.heightValid);

    EXPECT_EQ(TreeWidthAfterSplitterDrop(true, 500, 0, 2535), 1000);
    EXPECT_EQ(TreeWidthAfterSplitterDrop(true, 1500, 0, 2535), 1380);
    EXPECT_EQ(TreeWidthAfterSplitterDrop(false, 300, 0, 2535), 2775);
}

// With the lists tree shown, the splitter bar dragged onto the grid widens
// the tree by where it was dropped.
TEST(MainWindowLayout, TheSplitterBarDroppedOnTheGridWidensTheTree) {
    MainFixture f;
    // Set before show so that the splitter bar is laid out; FillProductIdentity at the end undoes
    // it.
    ProductIdentity.ShowListTitle = 1;
    f.main->show();
    f.main->Form_Resize();
    auto* bar = f.main->findChild<QWidget*>("picResizer");
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    const int gridLeft = f.grid()->x();
    const QPoint dropAt = f.grid()->pos() + QPoint(TwipsToPixelsX(600), 40);
    // The press lands near the bar's left edge, and the release comes at the grid point mapped
    // into the bar's coordinates, as a drag across widgets delivers it.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(2, 10));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFrom(bar->parentWidget(), dropAt));
    // 600 twips into the grid: the tree grows by 600 - 60.
    EXPECT_NEAR(f.grid()->x() - gridLeft, TwipsToPixelsX(540), 2);
    FillProductIdentity();
}

TEST(MainWindowLayout, WindowAppliesTheLayoutAndStoredSize) {
    MainFixture f;
    // No stored size: 14205 x 7935 twips.
    EXPECT_EQ(f.main->width(), TwipsToPixelsX(14205));
    EXPECT_EQ(f.main->height(), TwipsToPixelsY(7935));
    QWidget* host = f.main->findChild<QWidget*>("cToolbarHost1");
    EXPECT_EQ(f.grid()->y(), host->height() + TwipsToPixelsY(160));
    QWidget* bottom = f.main->findChild<QWidget*>("picButtom");
    // Everything fits above the status bar.
    EXPECT_LE(f.main->centralWidget()->mapTo(f.main, QPoint(0, bottom->geometry().bottom())).y(),
              f.main->statusBar()->geometry().top());

    // The option is set back afterwards; the grid moves by the title's 535, with a pixel of
    // rounding allowed.
    g_Options.View.chkDisplayTitle = true;
    f.main->Form_Resize();
    EXPECT_NEAR(f.grid()->y(), host->height() + TwipsToPixelsY(535), 1);
    g_Options.View.chkDisplayTitle = false;
}

// OK in the options leaves the main window as its user made it: a size of
// its own, or maximised.
TEST(MainWindowLayout, OptionsOkKeepsTheWindowsSizeAndState) {
    MainFixture f;
    auto pressOptionsOk = [&] {
        bool pressed = false;
        // A zero timer fires inside the dialog's own event loop once RunCommand has opened it
        // modally; pressed proves the dialog was found.
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<frmOptions*>(QApplication::activeModalWidget())) {
                pressed = true;
                dialog->cmdOK_Click();
            }
        });
        f.main->RunCommand("General");
        EXPECT_TRUE(pressed);
    };
    f.main->resize(900, 640);
    pressOptionsOk();
    EXPECT_EQ(f.main->size(), QSize(900, 640));
    EXPECT_FALSE(f.main->isMaximized());

    f.main->showMaximized();
    // The window system does the maximising, so the test waits for it and lets the size settle
    // before reading it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.main->isMaximized(); }, 2000));
    QTest::qWait(50);
    const QSize maximised = f.main->size();
    pressOptionsOk();
    QTest::qWait(50);
    EXPECT_TRUE(f.main->isMaximized());
    EXPECT_EQ(f.main->size(), maximised);
    f.main->showNormal();
}

// The controls shown side by side inside `parent`: every one lies inside
// it and no two overlap (the empty-list hint lies over the grid on purpose).
void ExpectNothingOverlaps(QWidget* parent, const QString& where) {
    QList<QWidget*> shown;
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow() && w->isVisibleTo(parent) && w->objectName() != "picEmptyMsg")
            shown << w;
    const std::string at = where.toStdString() + " in " + parent->objectName().toStdString();
    for (QWidget* w : shown)
        EXPECT_TRUE(parent->rect().contains(w->geometry()))
            << w->objectName().toStdString() << " is cut at " << at
            << QDebug::toString(w->geometry()).toStdString()
            << QDebug::toString(parent->rect()).toStdString();
    // Every pair is compared once, with j starting past i.
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << shown[i]->objectName().toStdString() << " and "
                << shown[j]->objectName().toStdString() << " overlap at " << at << " "
                << QDebug::toString(shown[i]->geometry()).toStdString()
                << QDebug::toString(shown[j]->geometry()).toStdString()
                << QDebug::toString(shown[j]->metaObject()->className()).toStdString();
}

TEST(MainWindowLayout, NothingOverlapsFromTheMinimumSizeUpTo1920x1080) {
    MainFixture f;
    f.fill(3);
    f.main->UpdateEmptyListPanel();
    for (bool player : {false, true}) {
        for (bool title : {false, true}) {
            g_Options.View.chkDisplayPlayer = player;
            g_Options.View.chkDisplayTitle = title;
            f.main->ApplyOptionsView();
            f.main->Form_Resize();
            // QSize(1, 1) is raised to the window's minimum, which must stay within 800 by 420, or
            // 800 by 560 with the player.
            for (QSize size : {QSize(1, 1), QSize(1024, 600), QSize(1920, 1080)}) {
                f.main->resize(size);
                QApplication::processEvents();
                // The smallest size lies where the window's minimum puts it.
                if (size == QSize(1, 1)) {
                    EXPECT_EQ(f.main->size(), f.main->minimumSize());
                    EXPECT_LE(f.main->width(), 800);
                    EXPECT_LE(f.main->height(), player ? 560 : 420);
                }
                const QString where = QStringLiteral("%1x%2 player %3 title %4")
                                          .arg(f.main->width())
                                          .arg(f.main->height())
                                          .arg(player)
                                          .arg(title);
                for (const char* panel : {"frmMainClient", "picButtom", "PicControl"})
                    ExpectNothingOverlaps(f.main->findChild<QWidget*>(panel), where);
                // Every toolbar button is on the toolbar, none in its overflow.
                for (int i = 0; i < 11; ++i) {
                    // topButton gives null for an index with no button; those are skipped, and the
                    // rest must be on the toolbar itself.
                    if (QToolButton* b = f.main->topButton(i)) {
                        EXPECT_TRUE(b->isVisible()) << i << " at " << where.toStdString();
                    }
                }
            }
        }
    }
    // Both view options are set back for later tests.
    g_Options.View.chkDisplayPlayer = false;
    g_Options.View.chkDisplayTitle = false;
}

TEST(AboutBox, OpensOnItsAboutTabWithCreditsFromTheFolder) {
    MainFixture f;
    // Each [PROG_COMPANY_URL] in credits.txt becomes the home page address.
    WriteTextFile("Made by [PROG_COMPANY_URL] and [PROG_COMPANY_URL].", f.env.path("credits.txt"));
    frmAbout2 about(f.env.services, f.main);
    EXPECT_EQ(about.currentPage(), "About");
    EXPECT_EQ(frmAbout2::CreditsText(), "Made by " + ProductIdentity.HomePageUrl + " and " +
                                            ProductIdentity.HomePageUrl + ".");
    about.ShowPage("Credits");
    EXPECT_EQ(about.currentPage(), "Credits");
    // A new About box opens on About again, whatever page the last one showed.
    frmAbout2 again(f.env.services, f.main);
    EXPECT_EQ(again.currentPage(), "About");
    EXPECT_EQ(again.findChild<QLabel*>("lblVersionInside")->text(), "Inside version: 1.0.4");
    QFile::remove(f.env.path("credits.txt"));
    // Without credits.txt the text is empty.
    EXPECT_EQ(frmAbout2::CreditsText(), "");
}

}  // namespace
