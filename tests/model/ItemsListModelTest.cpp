#include "Helpers.h"
#include "ItemsListFile.h"
#include "ItemsListModel.h"
#include "TestFolder.h"
#include "TestMedia.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A list whose file is in the test's folder, with three items whose
// sources exist.
struct ListFixture {
    TestFolder env;
    ItemsListModel items;
    QString file = env.path("Lists/Mine.flst");

    ListFixture() {
        QDir().mkpath(env.path("Lists"));
        WriteTextFile(QString(), file);
        EXPECT_TRUE(items.open(file));
        for (const char* name : {"a.avi", "b.avi", "c.avi"}) {
            WriteTextFile("x", env.path(name));
            items.append(ClipItem(env.path(name), "0:00:01"));
        }
    }
    QStringList namesInFile() const {
        QStringList names;
        for (const ItemRecord& item : ReadItemsList(file).items) names << item.fileName;
        return names;
    }
};

// Changes of the list's structure and of an item's properties reach the
// file at once; progress waits for the next save; a batch saves once.
TEST(ItemsListModel, WhatIsSavedAtOnceAndWhatWaits) {
    ListFixture f;
    EXPECT_EQ(f.namesInFile(), QStringList({"a.avi", "b.avi", "c.avi"}));

    f.items.swap(1, 3);
    EXPECT_EQ(f.namesInFile(), QStringList({"c.avi", "b.avi", "a.avi"}));
    f.items.edit(2, [](ItemRecord& item) { item.tagTitle = "Title"; });
    EXPECT_EQ(ReadItemsList(f.file).items.at(1).tagTitle, "Title");
    f.items.setAllMarks(false);
    EXPECT_FALSE(ReadItemsList(f.file).items.at(0).marked());

    f.items.setProgress(1, "42.5", true);
    EXPECT_EQ(f.items.text(1, COL_PROGRESS), "43%");
    EXPECT_EQ(f.items.text(1, COL_PERCENT), "0.425");
    EXPECT_TRUE(f.items.unsaved());
    EXPECT_EQ(ReadItemsList(f.file).items.at(0).progress, "Ready.");
    ASSERT_TRUE(f.items.save());
    EXPECT_FALSE(f.items.unsaved());
    EXPECT_EQ(ReadItemsList(f.file).items.at(0).progress, "43%");

    // A batch of changes writes the file once, when it closes.
    {
        ItemsListModel::Batch batch(f.items);
        f.items.append(ClipItem(f.env.path("a.avi"), "0:00:01"));
        f.items.remove({1});
        EXPECT_EQ(f.namesInFile().size(), 3);
    }
    EXPECT_EQ(f.namesInFile(), QStringList({"b.avi", "a.avi", "a.avi"}));
}

// Items a run holds cannot be removed, nor the list emptied or replaced,
// until the run lets them go; everything else stays possible.
TEST(ItemsListModel, HeldItemsStayUntilTheRunLetsThemGo) {
    ListFixture f;
    QSignalSpy held(&f.items, &ItemsListModel::heldChanged);
    const ItemsListModel::HoldId hold = f.items.hold({f.items.idAt(2)});
    ASSERT_EQ(held.size(), 1);
    EXPECT_TRUE(held.at(0).at(0).toBool());

    QString why;
    EXPECT_FALSE(f.items.remove({1, 2}, &why));
    EXPECT_EQ(why, ItemsListModel::HeldItemsText());
    EXPECT_EQ(f.items.count(), 3);
    EXPECT_FALSE(f.items.clear());
    EXPECT_FALSE(f.items.open(f.env.path("Lists/Other.flst")));
    EXPECT_FALSE(f.items.close());
    EXPECT_EQ(f.items.path(), f.file);
    // Others go; the held item moves and keeps its id.
    const ItemsListModel::ItemId id = f.items.idAt(2);
    EXPECT_TRUE(f.items.remove({1}));
    EXPECT_EQ(f.items.rowOf(id), 1);
    f.items.swap(1, 2);
    EXPECT_EQ(f.items.rowOf(id), 2);
    EXPECT_TRUE(f.items.setProgressOf(id, "Done.", false));
    EXPECT_EQ(f.items.text(2, COL_PROGRESS), "Done.");

    f.items.release(hold);
    ASSERT_EQ(held.size(), 2);
    EXPECT_FALSE(held.at(1).at(0).toBool());
    EXPECT_TRUE(f.items.clear());
    EXPECT_EQ(f.namesInFile(), QStringList());
    EXPECT_FALSE(f.items.setProgressOf(id, "Done.", false));
}

// A save that fails says why, keeps the items and keeps trying.
TEST(ItemsListModel, AFailedSaveIsToldAndTheItemsAreKept) {
    ListFixture f;
    QSignalSpy failed(&f.items, &ItemsListModel::saveFailed);
    // The folder is gone (a drive taken away, a full disk): nothing can be
    // written there.
    ASSERT_TRUE(QDir(f.env.path("Lists")).removeRecursively());
    f.items.append(ClipItem(f.env.path("a.avi"), "0:00:01"));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.at(0).at(0).toString().startsWith("The items list " + f.file +
                                                         " could not be saved: "));
    EXPECT_TRUE(f.items.unsaved());
    EXPECT_EQ(f.items.count(), 4);

    // The folder is back: the next change saves everything.
    QDir().mkpath(f.env.path("Lists"));
    f.items.setAllMarks(true);
    EXPECT_EQ(failed.size(), 1);
    EXPECT_FALSE(f.items.unsaved());
    EXPECT_EQ(f.namesInFile().size(), 4);
}

// A file that holds text but no item is no list: it is not opened, and so
// never saved over.
TEST(ItemsListModel, AFileThatIsNoListIsLeftAlone) {
    TestFolder env;
    const struct {
        const char* name;
        QByteArray bytes;
        bool list;
    } cases[] = {
        {"empty", "", true},
        {"a lone line end", "\r\n", true},
        {"blanks", "  \r\n\t\r\n", true},
        {"notes", "Shopping: milk, bread\r\n", false},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = env.path(QStringLiteral("%1.flst").arg(c.name));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        ItemsListModel items;
        ItemsListContent content;
        ASSERT_TRUE(items.open(file, &content));
        EXPECT_EQ(content.error.isEmpty(), c.list) << content.error.toStdString();
        EXPECT_EQ(items.path().isEmpty(), !c.list);
        items.append(ClipItem(env.path("a.avi"), "0:00:01"));
        if (c.list) {
            EXPECT_TRUE(readBytes(file).contains("<ITEM>"));
        } else {
            EXPECT_EQ(readBytes(file), c.bytes);
            EXPECT_EQ(content.error,
                      "The file " + file + " is not an items list: it holds no items.");
        }
    }
}

}  // namespace
