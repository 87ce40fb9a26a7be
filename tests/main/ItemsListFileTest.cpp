#include "Helpers.h"
#include "ItemRecord.h"
#include "ItemsListFile.h"
#include "ListsChildContent.h"
#include "PathLinks.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <array>

namespace {

void Append(std::vector<ItemRecord>& list, std::vector<ItemRecord> items) {
    list.insert(list.end(), items.begin(), items.end());
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An item as the add routine makes it, with a source that exists.
ItemRecord sampleItem(const QString& source, const QString& name, bool video) {
    ItemRecord item;
    item.setIcon(COL_INC, ICON_MARKED);
    item.setIcon(COL_TYPE, video ? ICON_VIDEO : ICON_AUDIO);
    item.setText(COL_FILE, name);
    item.setText(COL_TIME, QStringLiteral("0:00:02"));
    item.setText(COL_SIZE, QStringLiteral("12.3 KB"));
    item.setText(COL_RANGE, QStringLiteral("00:00:01 - 00:00:02"));
    item.setText(COL_PROGRESS, QStringLiteral("46%"));
    item.setText(COL_SOURCE, source);
    item.setText(COL_RANGE_ALL, QStringLiteral("0"));
    item.setText(COL_RANGE_START_TIME, QStringLiteral("1"));
    item.setText(COL_RANGE_LENGTH_TIME, QStringLiteral("1.5"));
    item.setText(COL_RANGE_MB, QStringLiteral("7"));
    item.setText(
        COL_FILE_INFO,
        QStringLiteral("Video: mpeg4, 160x120, 25\r\nAudio: aac, 44100 Hz, 128 kb/s, STEREO"));
    item.setText(COL_TAG_TITLE, QStringLiteral("Tïtle"));
    item.setText(COL_TAG_AUTH, QStringLiteral("Author"));
    item.setText(COL_TAG_COMMENT, QStringLiteral("A comment"));
    item.setText(COL_FILEPROP_VIDEO_CODEC, video ? QStringLiteral("mpeg4") : QString());
    item.setText(COL_FILEPROP_VIDEO_RESOLUTION, video ? QStringLiteral("160x120") : QString());
    item.setText(COL_FILEPROP_VIDEO_FPS, video ? QStringLiteral("25") : QString());
    item.setText(COL_FILEPROP_VIDEO_BITRATE, QStringLiteral("200 kb/s"));
    item.setText(COL_FILEPROP_VIDEO_AUDIO_CODEC, QStringLiteral("aac"));
    item.setText(COL_FILEPROP_VIDEO_AUDIO_SAMPLE, QStringLiteral("44100 Hz"));
    item.setText(COL_FILEPROP_VIDEO_AUDIO_BITRATE, QStringLiteral("128 kb/s"));
    item.setText(COL_FILEPROP_VIDEO_AUDIO_CHANNELS, QStringLiteral("2"));
    item.setText(COL_PERCENT, QStringLiteral("0.456"));
    return item;
}

QString touch(const TestEnvironment& env, const QString& name) {
    const QString path = env.path(name);
    writeBytes(path, "x");
    return path;
}

void expectSameCells(const ItemRecord& read, const ItemRecord& written) {
    EXPECT_EQ(read.icon(COL_INC), written.icon(COL_INC));
    EXPECT_EQ(read.icon(COL_TYPE), written.icon(COL_TYPE));
    for (int c = COL_FILE; c < COL_PERCENT; ++c)
        EXPECT_EQ(read.text(c), written.text(c)) << "column " << c;
    EXPECT_EQ(read.text(COL_PERCENT), "0");
}

// "%" and two hex digits stand for that byte; any other "%" stays as it is.
QByteArray percentDecoded(const QByteArray& in) {
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        bool ok = false;
        const int byte = i + 2 < in.size() && in[i] == '%' ? in.mid(i + 1, 2).toInt(&ok, 16) : 0;
        if (ok && QChar::fromLatin1(in[i + 1]).isLetterOrNumber() &&
            QChar::fromLatin1(in[i + 2]).isLetterOrNumber()) {
            out += static_cast<char>(byte);
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

// The file's bytes as a list is read: every line (ended by CR LF, CR, LF or
// the end) followed by CR LF, the last CR LF dropped from 3 bytes on.
QByteArray joinedLines(const QByteArray& raw) {
    QByteArray text;
    qsizetype i = 0;
    while (i < raw.size()) {
        qsizetype j = i;
        while (j < raw.size() && raw[j] != '\r' && raw[j] != '\n') ++j;
        text += raw.mid(i, j - i) + "\r\n";
        if (j < raw.size() && raw[j] == '\r' && j + 1 < raw.size() && raw[j + 1] == '\n')
            j += 2;
        else if (j < raw.size())
            j += 1;
        i = j;
    }
    if (text.size() >= 3)
        text.chop(2);
    return text;
}

// The reader as the list format describes it, on the file's lines rejoined
// with CR LF: split at "<ITEM>", parts of 4 characters or fewer passed over,
// each value between the first opening and the first closing tag; plus the
// escaped form "<Tag></Tag>%-encoded</Tag>". Each value is read as UTF-8
// where it is that and in the 8-bit code page where not (a list written by
// a program of such a code page, or one whose paths keep their bytes).
// Parts without a source are no items.
std::vector<std::array<QString, kItemsListFields>> referenceRead(const QString& path) {
    std::vector<std::array<QString, kItemsListFields>> items;
    const QByteArray text = joinedLines(readBytes(path));
    QList<QByteArray> parts;
    for (qsizetype from = 0;;) {
        const qsizetype at = text.indexOf("<ITEM>", from);
        parts << text.mid(from, at < 0 ? -1 : at - from);
        if (at < 0)
            break;
        from = at + 6;
    }
    for (const QByteArray& part : parts) {
        if (DecodeText(part).size() <= 4)
            continue;
        std::array<QString, kItemsListFields> values;
        for (int k = 0; k < kItemsListFields; ++k) {
            const QByteArray tag = ItemsListTags()[k].tag;
            const QByteArray open = "<" + tag + ">";
            const QByteArray close = "</" + tag + ">";
            const qsizetype o = part.indexOf(open);
            const qsizetype c = part.indexOf(close);
            if (o < 0 || c < 0 || c < o)
                continue;
            values[k] = DecodeText(part.mid(o + open.size(), c - o - open.size()));
            if (!values[k].isEmpty())
                continue;
            const qsizetype after = c + close.size();
            if (after >= part.size() || part[after] == '<')
                continue;
            const qsizetype q = part.indexOf('<', after);
            if (q < 0 || !part.mid(q).startsWith(close))
                continue;
            values[k] = DecodeText(percentDecoded(part.mid(after, q - after)));
        }
        if (!values[6].isEmpty())
            items.push_back(values);
    }
    return items;
}

TEST(ItemsListFile, WrittenAndReadAgainKeepsEveryCellButThePercent) {
    TestEnvironment env;
    std::vector<ItemRecord> grid;
    std::vector<ItemRecord> written{sampleItem(touch(env, "a.avi"), "a.avi", true),
                                    sampleItem(touch(env, "b b.mp3"), "b b.mp3", false)};
    written[1].setIcon(COL_INC, ICON_UNMARKED);
    Append(grid, std::vector<ItemRecord>(written));
    const QString list = env.path("l.flst");
    ASSERT_TRUE(WriteItemsList(grid, list));

    // Blocks back to back, each value between its tags, one CR LF at the end;
    // with one CR LF inside each Info, two items make three lines.
    const QByteArray bytes = readBytes(list);
    const QByteArray first =
        "<ITEM><Inc>1</Inc><Type>2</Type><Item Name>a.avi</Item Name><Time>0:00:02</Time>"
        "<Size>12.3 KB</Size><Progress>46%</Progress><Source>" +
        env.path("a.avi").toUtf8() +
        "</Source><Range>00:00:01 - 00:00:02</Range><RangeAll>0</RangeAll>"
        "<RangeStart>1</RangeStart><RangeLen>1.5</RangeLen><RangeMB>7</RangeMB>"
        "<Info>Video: mpeg4, 160x120, 25\r\nAudio: aac, 44100 Hz, 128 kb/s, STEREO</Info>"
        "<TagTitle>T\xc3\xaftle</TagTitle><TagAuth>Author</TagAuth>"
        "<TagComment>A comment</TagComment><VidCodec>mpeg4</VidCodec>"
        "<VidResolution>160x120</VidResolution><VidFPS>25</VidFPS>"
        "<VidBitrate>200 kb/s</VidBitrate><AudCodec>aac</AudCodec>"
        "<AudSamples>44100 Hz</AudSamples><AudBitrate>128 kb/s</AudBitrate>"
        "<AudChannels>2</AudChannels><COL_PERCENT>0.456</COL_PERCENT></ITEM>";
    EXPECT_TRUE(bytes.startsWith(first + "<ITEM><Inc>0</Inc><Type>3</Type>")) << bytes.data();
    EXPECT_TRUE(bytes.endsWith("<COL_PERCENT>0.456</COL_PERCENT></ITEM>\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 3);

    const ItemsListContent read = ReadItemsList(list);
    ASSERT_EQ(read.items.size(), 2u);
    for (size_t i = 0; i < 2; ++i) expectSameCells(read.items[i], written[i]);

    // Saving what was read writes the same list again (percent aside).
    std::vector<ItemRecord> again;
    Append(again, ItemsListContent(read).items);
    ASSERT_TRUE(WriteItemsList(again, list));
    EXPECT_EQ(readBytes(list), QByteArray(bytes).replace("0.456</COL_PERCENT>", "0</COL_PERCENT>"));
}

TEST(ItemsListFile, EmptyFilesOpenAsEmptyListsAndAnEmptyListIsOneLineEnd) {
    TestEnvironment env;
    for (const QByteArray& content : {QByteArray(), QByteArray("\r\n"), QByteArray("\r\n\r\n")}) {
        writeBytes(env.path("e.flst"), content);
        int calls = 0;
        EXPECT_TRUE(ReadItemsList(env.path("e.flst"), [&](int, int) { ++calls; }).items.empty());
        EXPECT_GE(calls, 1);
    }
    EXPECT_TRUE(ReadItemsList(env.path("missing.flst")).items.empty());

    std::vector<ItemRecord> empty;
    ASSERT_TRUE(WriteItemsList(empty, env.path("e.flst")));
    EXPECT_EQ(readBytes(env.path("e.flst")), "\r\n");
}

// A drive that is not mounted for a while loses nothing: its items stay,
// show as missing, and are saved back exactly as they were.
TEST(ItemsListFile, ItemsWhoseSourceIsGoneAreKeptAndSavedBackUnchanged) {
    TestEnvironment env;
    std::vector<ItemRecord> grid;
    Append(grid, {sampleItem(touch(env, "keep.avi"), "keep.avi", true),
                  sampleItem(touch(env, "gone.avi"), "gone.avi", true),
                  sampleItem(env.path("drive/away.avi"), "away.avi", false)});
    grid[static_cast<size_t>(2) - 1].setText(COL_PROGRESS, "Done.");
    for (int row = 1; row <= 3; ++row)
        grid[static_cast<size_t>(row) - 1].setText(COL_PERCENT,
                                                   "0");  // as every loaded item has it
    const QString list = env.path("l.flst");
    ASSERT_TRUE(WriteItemsList(grid, list));
    const QByteArray before = readBytes(list);
    ASSERT_TRUE(QFile::remove(env.path("gone.avi")));

    ItemsListContent read = ReadItemsList(list);
    ASSERT_EQ(read.items.size(), 3u);
    EXPECT_EQ(read.missing, 2);
    EXPECT_FALSE(read.items[0].sourceMissing);
    EXPECT_NE(read.items[0].text(COL_PROGRESS), kSourceNotFound);
    for (int i : {1, 2}) {
        EXPECT_TRUE(read.items[i].sourceMissing);
        EXPECT_EQ(read.items[i].text(COL_PROGRESS), kSourceNotFound);
    }

    std::vector<ItemRecord> reopened;
    Append(reopened, std::move(read.items));
    ASSERT_TRUE(WriteItemsList(reopened, list));
    EXPECT_EQ(readBytes(list), before);

    // Back again: the items read as any other.
    touch(env, "gone.avi");
    read = ReadItemsList(list);
    EXPECT_EQ(read.missing, 1);
    EXPECT_EQ(read.items[1].text(COL_PROGRESS), "Done.");
}

// Many items from one folder are checked against its listing; the answers
// must stay those of asking for each file.
TEST(ItemsListFile, ItemsFromABusyFolderAreFoundOrMissedLikeAnyOther) {
    TestEnvironment env;
    QDir().mkpath(env.path("many/sub"));
    std::vector<ItemRecord> items;
    QStringList expected;
    for (int i = 0; i < 40; ++i) {
        const QString path = env.path(QStringLiteral("many/clip %1.avi").arg(i));
        writeBytes(path, "x");
        items.push_back(sampleItem(path, "clip", true));
        expected << path;
        if (i % 10 == 0) {  // missing files among them
            items.push_back(
                sampleItem(env.path(QStringLiteral("many/gone %1.avi").arg(i)), "g", true));
        }
    }
    ASSERT_TRUE(QFile::link(env.path("many/clip 1.avi"), env.path("many/link.avi")));
    ASSERT_TRUE(QFile::link(env.path("many/nothing.avi"), env.path("many/broken.avi")));
    for (const char* name : {"many/link.avi", "many/broken.avi", "many/sub", "many/CLIP 2.AVI"})
        items.push_back(sampleItem(env.path(name), "x", true));
    expected << env.path("many/link.avi");  // a folder is no file

    std::vector<ItemRecord> grid;
    Append(grid, std::move(items));
    ASSERT_TRUE(WriteItemsList(grid, env.path("l.flst")));
    const ItemsListContent read = ReadItemsList(env.path("l.flst"));
    QStringList found;
    for (const ItemRecord& item : read.items) {
        if (!item.sourceMissing)
            found << item.text(COL_SOURCE);
    }
    EXPECT_EQ(found, expected);
    EXPECT_EQ(read.missing, 7);
}

// Values holding tag texts come back exactly; values that cannot collide are
// written exactly as before.
TEST(ItemsListFile, ValuesHoldingTagTextsComeBackExactly) {
    TestEnvironment env;
    const QString source = touch(env, "s.avi");
    const struct {
        int column;
        QString value;
        bool escaped;  // written in the escaped form
    } cases[] = {
        {COL_FILE, "<Source>x</Source>", true},             // a later tag
        {COL_TAG_TITLE, "<Source>x</Source>", false},       // an earlier one: harmless
        {COL_TAG_TITLE, "a</TagTitle>b", true},             // its own closing tag
        {COL_TAG_COMMENT, "one<ITEM>two", true},            // the item mark
        {COL_FILE, "</COL_PERCENT>", true},                 // the last tag
        {COL_TAG_TITLE, "100% <VidFPS> &lt; %3C", true},    // percent signs survive
        {COL_TAG_AUTH, "line\nbreak\r", true},              // lone LF and CR
        {COL_SOURCE, source, false},                        // plain
        {COL_TAG_TITLE, "<Inc>1</Inc> <TagTitle>", false},  // earlier tags cannot collide
        {COL_TAG_TITLE, "a < b > c %3C </ITEM>", false},    // no tag text
        {COL_FILE_INFO, "Video: , , \r\nAudio: , , , MONO", false},
        {COL_TAG_TITLE, "", false},
        // Past the first eight characters (read eight at a time).
        {COL_TAG_TITLE, "twelve chars</TagTitle>", true},
        {COL_TAG_AUTH, "eight ch\nthen a lone LF", true},
        {COL_TAG_TITLE,
         QString::fromUtf8("Long title \xea\xb0\x80\xeb\x82\x98 \xc3\xbcn\xc3\xafcode"), false},
        {COL_TAG_COMMENT,
         QString::fromUtf8("\xea\xb0\x80\xeb\x82\x98\xeb\x8b\xa4\xeb\x9d\xbc "
                           "\xeb\xa7\x88\xeb\xb0\x94\xec\x82\xac\xec\x95\x84"),
         false},
    };
    for (const auto& c : cases) {
        ItemRecord item = sampleItem(source, "s.avi", true);
        item.setText(c.column, c.value);
        std::vector<ItemRecord> grid;
        Append(grid, {item, sampleItem(source, "second.avi", false)});
        const QString list = env.path("c.flst");
        ASSERT_TRUE(WriteItemsList(grid, list));

        const ItemsListContent read = ReadItemsList(list);
        ASSERT_EQ(read.items.size(), 2u) << c.value.toStdString();
        expectSameCells(read.items[0], item);
        EXPECT_EQ(read.items[1].text(COL_FILE), "second.avi");

        const QString tag = QLatin1String(
            std::find_if(ItemsListTags(), ItemsListTags() + 25, [&](const ItemsListField& f) {
                return f.column == c.column;
            })->tag);
        const QByteArray plain = ("<" + tag + ">" + c.value + "</" + tag + ">").toUtf8();
        EXPECT_EQ(readBytes(list).contains(plain), !c.escaped) << c.value.toStdString();

        // A reader that knows only the plain form sees the escaped value as
        // empty and every other value intact.
        const auto reference = referenceRead(list);
        ASSERT_EQ(reference.size(), 2u);
        EXPECT_EQ(reference[1][2], "second.avi");
        EXPECT_EQ(reference[0][6], source);
    }
}

// Lists written without the escaped form keep the meaning the plain reader
// gives them, even where a value broke the item.
TEST(ItemsListFile, OlderListsWithCollidingValuesReadAsBefore) {
    TestEnvironment env;
    const QString a = touch(env, "a.avi");
    const QString b = touch(env, "b.avi");
    const QByteArray older =
        "<ITEM><Inc>1</Inc><Type>2</Type><Item Name>n</Item Name><Source>" + a.toUtf8() +
        "</Source><TagTitle><Source>" + b.toUtf8() +
        "</Source></TagTitle><TagAuth></TagAuth><TagComment>c</TagComment></ITEM>"
        "<ITEM><Inc>1</Inc><Type>2</Type><Source>" +
        a.toUtf8() + "</Source><TagTitle></TagTitle><TagAuth>x</TagTitle>y</TagAuth></ITEM>\r\n";
    writeBytes(env.path("old.flst"), older);
    const ItemsListContent read = ReadItemsList(env.path("old.flst"));
    const auto reference = referenceRead(env.path("old.flst"));
    ASSERT_EQ(read.items.size(), 2u);
    ASSERT_EQ(reference.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        for (int k = 2; k < kItemsListFields; ++k) {
            const int column = ItemsListTags()[k].column;
            if (column != COL_PERCENT) {
                EXPECT_EQ(read.items[i].text(column), reference[i][k]) << i << " " << k;
            }
        }
    }
    EXPECT_EQ(read.items[0].text(COL_SOURCE), a);  // the first <Source> wins
    EXPECT_EQ(read.items[1].text(COL_TAG_AUTH), "x</TagTitle>y");
}

TEST(ItemsListFile, BrokenInputReadsAsTheItemsItHolds) {
    TestEnvironment env;
    const QString source = touch(env, "s.avi");
    std::vector<ItemRecord> grid;
    Append(grid, {sampleItem(source, "one", true), sampleItem(source, "two", true)});
    const QString list = env.path("b.flst");
    ASSERT_TRUE(WriteItemsList(grid, list));
    const QByteArray whole = readBytes(list);

    // Truncated inside the second block's Info: the first item stays whole,
    // the second keeps the fields whose tags are both there.
    writeBytes(list, whole.left(whole.indexOf("<Info>", whole.lastIndexOf("<ITEM>")) + 10));
    ItemsListContent read = ReadItemsList(list);
    ASSERT_EQ(read.items.size(), 2u);
    EXPECT_EQ(read.items[0].text(COL_TAG_COMMENT), "A comment");
    EXPECT_EQ(read.items[1].text(COL_FILE), "two");
    EXPECT_EQ(read.items[1].text(COL_FILE_INFO), "");
    EXPECT_EQ(read.items[1].text(COL_TAG_TITLE), "");

    // A Type that is not a number leaves the type icon unset.
    writeBytes(list, "<ITEM><Inc>x</Inc><Type>video</Type><Source>" + source.toUtf8() +
                         "</Source></ITEM>");
    read = ReadItemsList(list);
    ASSERT_EQ(read.items.size(), 1u);
    EXPECT_EQ(read.items[0].icon(COL_INC), ICON_UNMARKED);
    EXPECT_EQ(read.items[0].icon(COL_TYPE), ItemRecord::kNoIcon);

    // Binary garbage.
    QByteArray garbage(1 << 20, '\0');
    QRandomGenerator random(11);
    for (char& ch : garbage) ch = static_cast<char>(random.bounded(256));
    writeBytes(list, garbage);
    EXPECT_TRUE(ReadItemsList(list).items.empty());
}

// Random mixtures of tags, marks, line ends and bytes: the reader never fails
// and agrees with the plain reader's text-based rules everywhere.
TEST(ItemsListFile, FuzzedFilesReadAsThePlainRulesSay) {
    TestEnvironment env;
    const QByteArray source = touch(env, "s.avi").toUtf8();
    QList<QByteArray> pieces = {"<ITEM>",
                                "</ITEM>",
                                "<Source>" + source + "</Source>",
                                "<Source>" + source,
                                source,
                                "</Source>",
                                "%3C",
                                "%25",
                                "%zz",
                                "\r\n",
                                "\n",
                                "\r",
                                "<",
                                ">",
                                "</",
                                "x",
                                "text ",
                                "\xc3\xa9",
                                "\xff",
                                "\xc3"};
    for (int k = 0; k < kItemsListFields; ++k) {
        const QByteArray tag = ItemsListTags()[k].tag;
        pieces << "<" + tag + ">"
               << "</" + tag + ">";
    }
    QRandomGenerator rng(20240611);
    const QString list = env.path("f.flst");
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes;
        const int n = rng.bounded(1, 160);
        for (int i = 0; i < n; ++i)
            bytes += pieces.at(rng.bounded(static_cast<int>(pieces.size())));
        writeBytes(list, bytes);
        const ItemsListContent read = ReadItemsList(list);
        const auto reference = referenceRead(list);
        ASSERT_EQ(read.items.size(), reference.size()) << bytes.toStdString();
        for (size_t i = 0; i < reference.size(); ++i) {
            for (int k = 2; k < kItemsListFields; ++k) {
                const int column = ItemsListTags()[k].column;
                // An item whose source is missing shows so, and keeps its
                // own Progress text aside.
                const ItemRecord& item = read.items[i];
                // A path that is not UTF-8 text is reached through a link
                // that keeps its bytes.
                const QString value =
                    column == COL_PROGRESS && item.sourceMissing ? item.heldProgress
                    : column == COL_SOURCE ? DecodeText(PathLinks::Original(item.source))
                                           : item.text(column);
                if (column != COL_PERCENT) {
                    ASSERT_EQ(value, reference[i][k])
                        << "field " << k << " in " << bytes.toStdString();
                }
            }
            EXPECT_EQ(read.items[i].sourceMissing, !FileExists(reference[i][6]));
            EXPECT_EQ(read.items[i].icon(COL_INC) == ICON_MARKED, reference[i][0] == "1");
        }
    }
}

// Lists close to the written form (the reader's quick path for it must give
// what the plain rules give): a written list with a piece put in somewhere,
// or a stretch of it taken out.
TEST(ItemsListFile, ListsNearTheWrittenFormReadAsThePlainRulesSay) {
    TestEnvironment env;
    const QString source = touch(env, "s.avi");
    std::vector<ItemRecord> grid;
    Append(grid, {sampleItem(source, "one", true), sampleItem(source, "two", false),
                  sampleItem(source, "three", true)});
    grid[1].setText(COL_TAG_TITLE, QStringLiteral("holds <Source> and </TagTitle>"));
    const QString list = env.path("n.flst");
    ASSERT_TRUE(WriteItemsList(grid, list));
    const QByteArray written = readBytes(list);
    const QList<QByteArray> pieces = {
        "<",      "x",       "</Inc>", "<Source>",         "</Source>",      "<Item Name>",
        "<ITEM>", "</ITEM>", "\r\n",   "<Info></Info>%3C", "</COL_PERCENT>", ">"};
    QRandomGenerator rng(20261214);
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = written;
        const int at = rng.bounded(static_cast<int>(bytes.size()));
        if (round % 2 == 0)
            bytes.insert(at, pieces.at(rng.bounded(static_cast<int>(pieces.size()))));
        else
            bytes.remove(at, rng.bounded(1, 24));
        writeBytes(list, bytes);
        const ItemsListContent read = ReadItemsList(list);
        const auto reference = referenceRead(list);
        ASSERT_EQ(read.items.size(), reference.size()) << bytes.toStdString();
        for (size_t i = 0; i < reference.size(); ++i) {
            for (int k = 2; k < kItemsListFields; ++k) {
                const int column = ItemsListTags()[k].column;
                const ItemRecord& item = read.items[i];
                const QString& value = column == COL_PROGRESS && item.sourceMissing
                                           ? item.heldProgress
                                           : item.text(column);
                if (column != COL_PERCENT) {
                    ASSERT_EQ(value, reference[i][k])
                        << "field " << k << " in " << bytes.toStdString();
                }
            }
        }
    }
}

TEST(ItemsListFile, ProgressCountsTheItemsOfAnEnormousList) {
    TestEnvironment env;
    const QString source = touch(env, "s.avi");
    const std::vector<ItemRecord> grid = ChildListItems(20000, source, QStringLiteral("m"));
    const QString list = env.path("big.flst");
    ASSERT_TRUE(WriteItemsList(grid, list));
    // Garbage before, between and after the blocks.
    QByteArray bytes = QByteArray(5000, '#') + readBytes(list) + QByteArray(5000, '\n');
    writeBytes(list, bytes);

    QList<QPair<int, int>> calls;
    const ItemsListContent read = ReadItemsList(list, [&](int done, int total) {
        calls.append({done, total});
    });
    EXPECT_EQ(read.items.size(), 20000u);
    ASSERT_GE(calls.size(), 2);
    EXPECT_EQ(calls.first(), qMakePair(0, 20000));
    EXPECT_EQ(calls.last(), qMakePair(20000, 20000));
    for (qsizetype i = 1; i < calls.size(); ++i) EXPECT_LE(calls[i - 1].first, calls[i].first);
}

// A save killed at any moment leaves the old list or the new one, whole.
TEST(ItemsListFile, SaveKilledMidWayLeavesAWholeList) {
    TestEnvironment env;
    const QString source = touch(env, "s.avi");
    const QString list = env.path("killed.flst");
    const std::vector<ItemRecord> a = ChildListItems(2000, source, QStringLiteral("a"));
    const std::vector<ItemRecord> b = ChildListItems(3000, source, QStringLiteral("b"));
    const QByteArray bytesA = ItemsListBytes(a);
    const QByteArray bytesB = ItemsListBytes(b);

    int seen = 0;
    // The moments of the kills, the same at every run.
    QRandomGenerator moments(15);
    for (int round = 0; round < 15; ++round) {
        QProcess child;
        child.start(QStringLiteral(LISTS_CHILD), {QStringLiteral("save"), list, source});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForReadyRead(30000));
        // The first round lets a save complete, so there is an old list to keep.
        for (int wait = 0; round == 0 && !QFileInfo::exists(list) && wait < 3000; ++wait)
            QThread::msleep(10);
        QThread::msleep(moments.bounded(100));
        child.kill();
        child.waitForFinished();
        if (!QFileInfo::exists(list))
            continue;  // killed before its first save
        ++seen;
        const QByteArray content = readBytes(list);
        ASSERT_TRUE(content == bytesA || content == bytesB)
            << "round " << round << " size " << content.size();
        const size_t items = ReadItemsList(list).items.size();
        EXPECT_TRUE(items == 2000u || items == 3000u);
    }
    EXPECT_GT(seen, 0);
}

}  // namespace
