/*
 * Tests for the items-lists panel. Each test builds a fresh TestEnvironment, points the
 * lists-folder option at a folder inside it, and drives a ListsTestHost through setTree,
 * OpenFirstList, RunCommand and tree clicks. The checks then read back the tree nodes, the files
 * on disk, the grid rows and the messages recorded by env.messages. The helpers write list files
 * and read raw bytes so a save can be compared with the file before it. Answers to questions are
 * enqueued on env.messages.script before the command that asks.
 */
#include "EmptyListPanel.h"
#include "ItemsGridModel.h"
#include "ItemsListFile.h"
#include "ItemsListsFolder.h"
#include "ListsChildContent.h"
#include "ListsTestHost.h"
#include "Options.h"
#include "SafeFiles.h"
#include "TestEnvironment.h"
#include "frmDirProperties.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Gives an empty array when the file cannot be opened, so an unreadable file compares equal to an
// empty one.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failed ASSERT here only returns from this helper; gtest records the failure but the
    // calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A lists folder inside the test's application folder, set as the option.
QString useListsFolder(const TestEnvironment& env, const QString& name = "Main/") {
    // The returned path keeps its trailing slash, so callers append file names directly, e.g.
    // folder + "a.flst".
    g_Options.General.txtToPath = env.path(name);
    return env.path(name);
}

// Writes a list file of `count` items whose sources exist.
void writeList(const TestEnvironment& env, const QString& path, int count) {
    // Every item of every list written here points at this same one-byte file, so removing it
    // makes all items missing at once.
    const QString source = env.path("source.avi");
    writeBytes(source, "x");
    ASSERT_TRUE(WriteItemsList(ChildListItems(count, source, QFileInfo(path).baseName()), path));
}

// Sorting makes the result independent of tree order; the root() test in the loop condition yields
// an empty list when there is no root.
QStringList childTexts(ItemsLists& lists) {
    QStringList texts;
    for (int i = 0; lists.root() && i < lists.root()->childCount(); ++i)
        texts << lists.root()->child(i)->text(0);
    texts.sort();
    return texts;
}

TEST(ItemsLists, AMissingOrEmptyFolderGivesNewItemsList1Opened) {
    // Runs twice, once with no folder and once with an existing empty one; both must end the same
    // way.
    for (bool createFolder : {false, true}) {
        TestEnvironment env;
        const QString folder = useListsFolder(env);
        if (createFolder)
            QDir().mkpath(folder);
        ListsTestHost host(env.services);
        host.lists().setTree();
        host.lists().OpenFirstList();

        QTreeWidgetItem* root = host.lists().root();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->text(0), "Items Lists");
        // The root's key is "##MAINITEMS" followed by the folder path, so it can never equal a
        // list's file path.
        EXPECT_EQ(ItemsLists::NodeKey(root), "##MAINITEMS" + folder);
        ASSERT_EQ(root->childCount(), 1);
        EXPECT_EQ(root->child(0)->text(0), "New Items List 1");
        EXPECT_EQ(ItemsLists::NodeKey(root->child(0)), folder + "New Items List 1.flst");
        EXPECT_EQ(QFileInfo(folder + "New Items List 1.flst").size(), 0);
        EXPECT_EQ(host.lists().OpenListPath(), folder + "New Items List 1.flst");
        EXPECT_EQ(host.lists().lblListName()->text(), "New Items List 1");
        EXPECT_EQ(host.cGrid1()->Rows(), 0);
        // The empty-list panel shows for an empty open list with the audio wording; once a list
        // has items the wording changes, as checked later.
        EXPECT_FALSE(host.lists().picEmptyMsg()->isHidden());
        EXPECT_EQ(host.lists().picEmptyMsg()->lblAddorDrag()->text(),
                  "Add or Drag and Drop audio items to here.");
        EXPECT_EQ(host.lists().picEmptyMsg()->lblEmptylist()->text(), "Empty list.");
    }
}

TEST(ItemsLists, NodesShowNamesWithoutTheLastDotPart) {
    TestEnvironment env;
    const QString folder = useListsFolder(env);
    QDir().mkpath(folder);
    // Only regular files ending in ".flst" are lists: not a backup copy, a
    // save's leftover, a pipe or a folder named like one.
    for (const char* name : {"a.b.flst", "clip.flst.bak", "readme.txt", "upper.FLST", "plain.flst",
                             "x.flst.Ab12Cd", ".x.flst.k2j4h5g6.vidtrove-tmp"})
        writeBytes(folder + name, "");
    // A named pipe called like a list must still be left out because it is not a regular file.
    ASSERT_EQ(mkfifo(QFile::encodeName(folder + "pipe.flst").constData(), 0600), 0);
    QDir().mkpath(folder + "folder.flst");
    ListsTestHost host(env.services);
    host.lists().setTree();
    // Of all the entries written, only "a.b.flst" and "plain.flst" become nodes; "upper.FLST" is
    // dropped, so the suffix match is case-sensitive.
    EXPECT_EQ(childTexts(host.lists()), QStringList({"ab", "plain"}));
    EXPECT_TRUE(host.lists().root()->isExpanded());
    // The first list is selected but not opened until asked.
    EXPECT_EQ(host.lists().selectedNode(), host.lists().root()->child(0));
    EXPECT_TRUE(host.lists().OpenListPath().isEmpty());
    // IsMainNode accepts "##MAINx" but not "#MAIN" with one hash; list nodes carry file paths as
    // keys, so they are never main nodes.
    EXPECT_FALSE(IsMainNode(ItemsLists::NodeKey(host.lists().selectedNode())));
    EXPECT_TRUE(IsMainNode("##MAINx"));
    EXPECT_FALSE(IsMainNode("#MAIN"));
}

TEST(ItemsLists, ListsAreTakenInNaturalNameOrder) {
    TestEnvironment env;
    const QString folder = useListsFolder(env);
    QDir().mkpath(folder);
    // Created in an order unlike the names'.
    for (const char* name : {"list 10.flst", "Zoo.flst", "List 2.flst", "b.flst", "a.flst"})
        writeList(env, folder + name, 1);
    ListsTestHost host(env.services);
    host.lists().setTree();
    host.lists().OpenFirstList();
    QStringList order;
    for (int i = 0; i < host.lists().root()->childCount(); ++i)
        order << host.lists().root()->child(i)->text(0);
    // The expected order compares letters regardless of case and digit runs by value, so "List 2"
    // comes before "list 10".
    EXPECT_EQ(order, QStringList({"a", "b", "List 2", "list 10", "Zoo"}));
    // OpenFirstList opens the first node in that sorted order.
    EXPECT_EQ(host.lists().OpenListPath(), folder + "a.flst");
}

TEST(ItemsLists, NewListTakesTheSmallestFreeNumber) {
    TestEnvironment env;
    const QString folder = useListsFolder(env);
    QDir().mkpath(folder);
    writeBytes(folder + "New Items List 1.flst", "");
    writeBytes(folder + "New Items List 3.flst", "");
    ListsTestHost host(env.services);
    host.lists().setTree();
    host.lists().OpenFirstList();
    // With numbers 1 and 3 taken, the gap 2 is used; the new node is appended as the last child
    // rather than sorted in, then selected and opened.
    EXPECT_TRUE(host.lists().RunCommand("New Items List"));
    EXPECT_TRUE(QFileInfo::exists(folder + "New Items List 2.flst"));
    QTreeWidgetItem* root = host.lists().root();
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(2)->text(0), "New Items List 2");
    EXPECT_EQ(host.lists().selectedNode(), root->child(2));
    EXPECT_EQ(host.lists().OpenListPath(), folder + "New Items List 2.flst");
    // Numbers 1, 2 and 3 now exist, so the next free one is 4.
    EXPECT_EQ(NextNewListName(folder), "New Items List 4.flst");
    // RunCommand returns false for a name it does not handle.
    EXPECT_FALSE(host.lists().RunCommand("Play"));
}

TEST(ItemsLists, OpeningAListFillsTheGridAndTheRootEmptiesIt) {
    TestEnvironment env;
    const QString folder = useListsFolder(env);
    QDir().mkpath(folder);
    writeList(env, folder + "a.flst", 3);
    writeBytes(folder + "b.flst", "");
    ListsTestHost host(env.services);
    host.window().show();
    host.lists().setTree();
    QTreeWidgetItem* a = nullptr;
    for (int i = 0; i < host.lists().root()->childCount(); ++i) {
        if (host.lists().root()->child(i)->text(0) == "a")
            a = host.lists().root()->child(i);
    }
    ASSERT_NE(a, nullptr);
    // A click on a node opens it.
    host.lists().cTreeView1()->setCurrentItem(host.lists().root());
    host.lists().cTreeView1()->setCurrentItem(a);
    EXPECT_EQ(host.cGrid1()->Rows(), 3);
    // Rows count from 1, so the opened list's selection lands on the first item, in the COL_TYPE
    // column.
    EXPECT_EQ(host.cGrid1()->SelectedRow(), 1);
    EXPECT_EQ(host.cGrid1()->SelectedCol(), COL_TYPE);
    EXPECT_TRUE(host.cGrid1()->Redraw());
    EXPECT_TRUE(host.lists().picEmptyMsg()->isHidden());
    EXPECT_EQ(host.lists().picEmptyMsg()->lblAddorDrag()->text(),
              "Add or Drag and Drop files to here.");
    EXPECT_TRUE(host.progress()->isHidden());
    EXPECT_EQ(host.lists().lblListName()->text(), "a");

    // The root closes the list: the grid empties and saves store nothing.
    const QByteArray before = readBytes(folder + "a.flst");
    host.lists().cTreeView1()->setCurrentItem(host.lists().root());
    EXPECT_EQ(host.cGrid1()->Rows(), 0);
    EXPECT_TRUE(host.lists().IsRootSelected());
    host.lists().SaveGridToFile();
    EXPECT_EQ(readBytes(folder + "a.flst"), before);
    // Only the lists folder exists, so the save did not create any other folder.
    EXPECT_EQ(QDir(env.folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Main"});

    // Adding to the main list first opens the first list.
    host.lists().EnsureListOpen();
    EXPECT_EQ(host.lists().selectedNode(), host.lists().root()->child(0));
    EXPECT_FALSE(host.lists().OpenListPath().isEmpty());
}

TEST(ItemsLists, ItemsOfAnUnmountedDriveStayShownAsMissingAndAreSavedBack) {
    TestEnvironment env;
    const QString folder = useListsFolder(env);
    QDir().mkpath(folder);
    writeList(env, folder + "a.flst", 3);
    const QByteArray before = readBytes(folder + "a.flst");
    // Removing the one source file makes every item in the list point at a missing file.
    ASSERT_TRUE(QFile::remove(env.path("source.avi")));  // the drive is gone
    ListsTestHost host(env.services);
    host.lists().setTree();
    host.lists().OpenFirstList();
    ASSERT_EQ(host.cGrid1()->Rows(), 3);
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(host.cGrid1()->CellText(row, COL_PROGRESS), "Source file not found.");
    host.lists().SaveGridToFile();  // as after a mark or a move
    // The saved file is byte-identical, so missing items survive a save and the file's format
    // round-trips.
    EXPECT_EQ(readBytes(folder + "a.flst"), before);
}

TEST(ItemsLists, AListFileThatCannotBeReadIsNeitherOpenedNorSavedOver) {
    TestEnvironment env;
    const QString folder = useListsFolder(env);
    QDir().mkpath(folder);
    {
        // Resizing to one byte over FileLimits::ItemsList makes a too-large file without writing
        // data; the braces close it before the host reads it.
        QFile huge(folder + "huge.flst");
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(FileLimits::ItemsList + 1));  // sparse
    }
    ListsTestHost host(env.services);
    host.lists().setTree();
    host.lists().OpenFirstList();
    EXPECT_EQ(host.cGrid1()->Rows(), 0);
    EXPECT_TRUE(host.lists().OpenListPath().isEmpty());
    // Exactly one message is shown, and it starts with the refused file's path.
    ASSERT_EQ(env.messages.count(), 1);
    EXPECT_TRUE(env.messages.texts().first().startsWith("The file " + folder + "huge.flst"));
    host.lists().SaveGridToFile();
    // The unchanged size shows that the save did not write over the file, since no list was
    // opened.
    EXPECT_EQ(QFileInfo(folder + "huge.flst").size(), FileLimits::ItemsList + 1);
}

TEST(ItemsLists, RemoveAsksOnlyForListsWithItemsAndKeepsTheLastList) {
    TestEnvironment env;
    const QString folder = useListsFolder(env);
    QDir().mkpath(folder);
    writeList(env, folder + "full.flst", 2);
    ListsTestHost host(env.services);
    host.lists().setTree();
    host.lists().OpenFirstList();

    // The only list stays, without a question.
    host.lists().RunCommand("Remove Items List");
    EXPECT_TRUE(QFileInfo::exists(folder + "full.flst"));
    EXPECT_EQ(host.lists().root()->childCount(), 1);
    EXPECT_EQ(env.messages.count(), 0);

    // A list with items: No keeps it, Yes erases it and opens the last list.
    host.lists().RunCommand("New Items List");
    // "full" sorts before "New Items List 1", so OpenFirstList reopens it.
    host.lists().OpenFirstList();
    ASSERT_EQ(host.lists().OpenListPath(), folder + "full.flst");
    // The answer is queued before the command, which takes it when it asks.
    env.messages.script.enqueue(Messages::No);
    host.lists().RunCommand("Remove Items List");
    ASSERT_EQ(env.messages.count(), 1);
    EXPECT_EQ(env.messages.shown[0].text,
              "This operation will erase the 'full.flst', are you sure?");
    EXPECT_EQ(env.messages.shown[0].kind, ScriptedMessages::YesNoBox);
    EXPECT_TRUE(QFileInfo::exists(folder + "full.flst"));
    env.messages.script.enqueue(Messages::Yes);
    host.lists().RunCommand("Remove Items List");
    // After Yes the file is erased and the one remaining list is opened.
    EXPECT_FALSE(QFileInfo::exists(folder + "full.flst"));
    ASSERT_EQ(host.lists().root()->childCount(), 1);
    EXPECT_EQ(host.lists().OpenListPath(), folder + "New Items List 1.flst");

    // A list without items goes without a question; the root is never removed.
    host.lists().RunCommand("New Items List");
    env.messages.clear();
    host.lists().RunCommand("Remove Items List");
    EXPECT_EQ(env.messages.count(), 0);
    EXPECT_EQ(host.lists().root()->childCount(), 1);
    // With the root selected, Remove does nothing.
    host.lists().cTreeView1()->setCurrentItem(host.lists().root());
    host.lists().RunCommand("Remove Items List");
    EXPECT_EQ(host.lists().root()->childCount(), 1);
}

TEST(ItemsLists, PropertiesRenameTheListOrSayWhyNot) {
    TestEnvironment env;
    const QString folder = useListsFolder(env);
    QDir().mkpath(folder);
    writeList(env, folder + "mine.flst", 2);
    writeBytes(folder + "other.flst", "");
    ListsTestHost host(env.services);
    host.lists().setTree();
    // OpenList is called by hand because setTree only selects the first node and does not open it.
    for (int i = 0; i < host.lists().root()->childCount(); ++i) {
        if (host.lists().root()->child(i)->text(0) == "mine")
            host.lists().OpenList(host.lists().root()->child(i));
    }
    ASSERT_EQ(host.lists().OpenListPath(), folder + "mine.flst");

    host.lists().RunCommand("Rename Items List");
    frmDirProperties* dialog = host.lists().g_frmDirProperties();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "Items List Properties");
    EXPECT_EQ(dialog->txtFolderName()->text(), "mine");
    EXPECT_EQ(dialog->txtPath()->toPlainText(), folder + "mine.flst");
    EXPECT_TRUE(dialog->txtPath()->isReadOnly());
    // The count comes from the two items written into mine.flst.
    EXPECT_EQ(dialog->lblContains()->text(), "2 Items.");
    EXPECT_TRUE(dialog->bEditFolderName);

    // Each refused name must show exactly its own message once and leave the dialog open.
    const struct {
        const char* typed;
        const char* message;
    } refused[] = {
        {"", "Empty Item Name."},
        {"   ", "Empty Item Name."},
        {"a/b", "Illegal Item Name."},
        {"what?", "Illegal Item Name."},
        {"other", "Folder name already exists, please select a different name."},
    };
    for (const auto& r : refused) {
        env.messages.clear();
        dialog->txtFolderName()->setText(QString::fromUtf8(r.typed));
        dialog->cmdOK()->click();
        // Streaming r.typed labels a failure with the input that caused it.
        ASSERT_EQ(env.messages.count(), 1) << r.typed;
        EXPECT_EQ(env.messages.shown[0].text, r.message);
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_TRUE(QFileInfo::exists(folder + "mine.flst"));

    // The same name closes the dialog and leaves the file alone.
    env.messages.clear();
    // Surrounding spaces are trimmed, so " mine " equals the current name and the dialog just
    // closes.
    dialog->txtFolderName()->setText(" mine ");
    dialog->cmdOK()->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(QFileInfo::exists(folder + "mine.flst"));

    // "Open destination folder" opens the lists folder.
    host.lists().ItemsListProperties();
    dialog = host.lists().g_frmDirProperties();
    emit dialog->openFolderClicked();
    // env.shell.documents records each opened path; only the lists folder is expected.
    EXPECT_EQ(env.shell.documents, QStringList{folder});

    // A new name renames the file, the node and the title; saves follow it.
    dialog->txtFolderName()->setText("  Holiday clips ");
    dialog->cmdOK()->click();
    EXPECT_EQ(env.messages.count(), 0);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(QFileInfo::exists(folder + "mine.flst"));
    EXPECT_TRUE(QFileInfo::exists(folder + "Holiday clips.flst"));
    EXPECT_EQ(host.lists().selectedNode()->text(0), "Holiday clips");
    EXPECT_EQ(ItemsLists::NodeKey(host.lists().selectedNode()), folder + "Holiday clips.flst");
    EXPECT_EQ(host.lists().lblListName()->text(), "Holiday clips");
    // One of the two rows is removed, then saved; the save goes to the new path, and the old name
    // is not created again.
    host.cGrid1()->RemoveRow(1);
    host.lists().SaveGridToFile();
    EXPECT_EQ(readBytes(folder + "Holiday clips.flst").count("<ITEM>"), 1);
    EXPECT_FALSE(QFileInfo::exists(folder + "mine.flst"));

    // Nothing for the root.
    dialog->close();
    host.lists().cTreeView1()->setCurrentItem(host.lists().root());
    host.lists().RunCommand("Items List Properties");
    host.lists().RunCommand("Rename Items List");
    EXPECT_FALSE(host.lists().g_frmDirProperties()->isVisible());
}

// After the lists folder changes, the old list's items never reach a list
// of the new folder.
TEST(ItemsLists, ARebuildNeverSavesTheOldItemsIntoANewList) {
    TestEnvironment env;
    const QString first = useListsFolder(env, "One/");
    QDir().mkpath(first);
    writeList(env, first + "a.flst", 2);
    const QString second = env.path("Two/");
    QDir().mkpath(second);
    writeBytes(second + "b.flst", "");

    ListsTestHost host(env.services);
    host.lists().setTree();
    host.lists().OpenFirstList();
    ASSERT_EQ(host.cGrid1()->Rows(), 2);
    const QByteArray a = readBytes(first + "a.flst");

    // Moving the option and calling setTree again must not carry the open list's items into the
    // new folder's list.
    g_Options.General.txtToPath = second;
    host.lists().setTree();
    host.lists().SaveGridToFile();
    // b.flst stays empty and a.flst keeps its bytes, so the save after the rebuild stored nothing.
    EXPECT_EQ(QFileInfo(second + "b.flst").size(), 0);
    EXPECT_EQ(readBytes(first + "a.flst"), a);

    // RebuildListsTree opens the new folder's first list with an empty grid.
    host.RebuildListsTree();
    EXPECT_EQ(host.lists().OpenListPath(), second + "b.flst");
    EXPECT_EQ(host.cGrid1()->Rows(), 0);
    host.lists().SaveGridToFile();
    // A saved empty list is a lone CRLF, unlike a freshly created list file, which has zero bytes.
    EXPECT_EQ(readBytes(second + "b.flst"), "\r\n");
}

TEST(ItemsLists, DroppedFoldersAndEmptyFilesAddNothingSilently) {
    TestEnvironment env;
    // The folder is not created here; OpenFirstList creates it along with New Items List 1, as the
    // first test shows.
    const QString folder = useListsFolder(env);
    ListsTestHost host(env.services);
    host.lists().setTree();
    host.lists().OpenFirstList();
    QDir().mkpath(env.path("dropped"));
    writeBytes(env.path("empty.avi"), "");
    // A folder, an empty file and a missing path are all dropped, and none of them adds a row or a
    // message.
    host.lists().DropFiles({env.path("dropped"), env.path("empty.avi"), env.path("none.avi")});
    // Drops onto the empty-list panel arrive through its filesDropped signal and follow the same
    // rule.
    emit host.lists().picEmptyMsg()->filesDropped({env.path("dropped")});
    EXPECT_EQ(host.cGrid1()->Rows(), 0);
    EXPECT_EQ(env.messages.count(), 0);
    // The list file stays at zero bytes, so nothing was saved.
    EXPECT_EQ(QFileInfo(folder + "New Items List 1.flst").size(), 0);
}

}  // namespace
