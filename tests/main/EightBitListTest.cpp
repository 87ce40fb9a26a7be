#include "Helpers.h"
#include "ItemsListFile.h"
#include "ItemsListModel.h"
#include "RunFixtures.h"
#include "SafeFiles.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// A list written in an 8-bit code page (Latin-1 "é" is the byte 0xE9): its
// texts read as the text they hold, never U+FFFD, and its paths keep their
// bytes. A file named in those very bytes is found, converted and written
// back byte for byte; one renamed to the UTF-8 name since is that file; one
// that is away shows as missing and keeps its bytes too. A later save writes
// the texts in UTF-8 beside the kept bytes, and both read back.
TEST(ItemsListModel, AListInAnEightBitCodePageKeepsItsPathsByteForByte) {
    ListRunFixture f;
    const QByteArray media = QFile::encodeName(f.media);
    ASSERT_FALSE(TestMedia::VideoWithAudio(f.media + "clip.avi", 1.0).isEmpty());
    ASSERT_EQ(::rename((media + "clip.avi").constData(), (media + "bytes\xe9.avi").constData()), 0);
    WriteTextFile("sound", f.media + QString::fromUtf8("renamed\xc3\xa9.wav"));
    const struct {
        const char* name;   // in the list, Latin-1
        bool found;         // the item's file is there
        const char* saved;  // the source's bytes after a save
    } cases[] = {
        {"bytes\xe9.avi", true, "bytes\xe9.avi"},
        {"renamed\xe9.wav", true, "renamed\xc3\xa9.wav"},
        {"away\xe9.avi", false, "away\xe9.avi"},
    };
    QByteArray list;
    for (const auto& c : cases) {
        ItemRecord item = ClipItem("/placeholder", "0:00:01");
        item.fileName = "NAME";
        item.source = "SOURCE";
        item.tagTitle = "cr\u00e8me";
        QByteArray block = ItemsListBytes({item});
        block.chop(2);
        block.replace("NAME", QByteArray(c.name));
        block.replace("SOURCE", media + c.name);
        block.replace("cr\xc3\xa8me", "cr\xe8me");
        list += block;
    }
    list += "\r\n";
    ASSERT_FALSE(IsValidUtf8(list));
    const QString file = f.env.path("Main/Old.flst");
    ASSERT_TRUE(WriteFileAtomically(file, list));

    ASSERT_TRUE(f.items.open(file));
    ASSERT_EQ(f.items.count(), 3);
    for (int row = 1; row <= 3; ++row) {
        const auto& c = cases[row - 1];
        const ItemRecord& item = f.items.at(row);
        EXPECT_EQ(FileExists(item.source), c.found) << c.name;
        EXPECT_EQ(item.progress == kSourceNotFound, !c.found) << c.name;
        EXPECT_EQ(item.fileName, DecodeText(c.name));
        EXPECT_EQ(item.tagTitle, QString::fromUtf8("cr\xc3\xa8me"));
    }
    // A text typed since goes in UTF-8 beside the bytes kept.
    f.items.setText(1, COL_TAG_COMMENT, QString::fromUtf8("na\xc3\xafve"));
    ASSERT_TRUE(f.items.save());
    const QByteArray saved = readBytes(file);
    for (const auto& c : cases)
        EXPECT_TRUE(saved.contains("<Source>" + media + c.saved + "</Source>")) << c.name;
    EXPECT_TRUE(saved.contains("na\xc3\xafve"));

    ItemsListModel again;
    ASSERT_TRUE(again.open(file));
    ASSERT_EQ(again.count(), 3);
    EXPECT_EQ(again.at(1).tagComment, QString::fromUtf8("na\xc3\xafve"));
    EXPECT_EQ(again.at(1).tagTitle, QString::fromUtf8("cr\xc3\xa8me"));
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(FileExists(again.at(row).source), cases[row - 1].found);

    // The very file converts; the output takes the name in UTF-8.
    ASSERT_TRUE(f.items.remove({2, 3}));
    ASSERT_TRUE(f.convert());
    EXPECT_TRUE(QFileInfo(f.out + QString::fromUtf8("bytes\xc3\xa9.mp4")).size() > 0)
        << f.record.logText().toStdString();
    EXPECT_TRUE(readBytes(file).contains("<Source>" + media + "bytes\xe9.avi</Source>"));
}
