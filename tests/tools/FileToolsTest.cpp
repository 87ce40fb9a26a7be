/*
 * Tests for cFileTools, which joins several files into one and copies a file block by block,
 * reporting each block and the end through signals. Each test builds its inputs in a temporary
 * folder, where every file's bytes differ by name and offset. Recorder turns every signal into a
 * text line so a test can compare the whole sequence at once. A join is set up by FilesAdd,
 * setBufferSize and setDestinationFile before JoinFiles. Its return code, the recorded lines and
 * the destination's bytes are checked together.
 */
#include "cFileTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Everything an instance raised, in order, as readable lines.
struct Recorder {
    QStringList events;
    // The lambdas capture this with no context object, so a Recorder must not be destroyed while
    // its cFileTools can still emit.
    explicit Recorder(cFileTools& tools) {
        QObject::connect(&tools, &cFileTools::ProgressFileJoin,
                         [this](const QString& file, qint32 index, qint32 percent, qint64 done) {
                             // Only the file name is kept, so lines do not depend on the temporary
                             // path; index counts sources from 1 and done is the byte count within
                             // that source.
                             events << QStringLiteral("join %1 %2 %3 %4")
                                           .arg(QFileInfo(file).fileName())
                                           .arg(index)
                                           .arg(percent)
                                           .arg(done);
                         });
        QObject::connect(&tools, &cFileTools::ProgressFileCopy,
                         [this](const QString& file, qint32 percent, qint64 done) {
                             events << QStringLiteral("copy %1 %2 %3")
                                           .arg(QFileInfo(file).fileName())
                                           .arg(percent)
                                           .arg(done);
                         });
        QObject::connect(&tools, &cFileTools::Done, [this] { events << "Done"; });
        QObject::connect(&tools, &cFileTools::Aborted, [this] { events << "Aborted"; });
        QObject::connect(&tools, &cFileTools::Error, [this](qint32 code, const QString& text) {
            events << QStringLiteral("Error %1 %2").arg(code).arg(text);
        });
    }
};

// Destroying a Files deletes its temporary folder with everything in it.
struct Files {
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    // A file of `size` bytes whose content tells its name and offsets apart.
    QString make(const QString& name, qint64 size) {
        QByteArray bytes(size, '\0');
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char((i * 7 + name.size() * 13 + name.at(0).unicode()) & 0xff);
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path(name);
    }
    QByteArray read(const QString& name) const {
        QFile f(path(name));
        // A missing destination reads back as empty, so cases that expect no file check for it
        // separately.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST(FileTools, JoinsWholeFilesInOrderWithAnEventPerBlock) {
    // Trace of the first case with 24576-byte blocks: a's 10 bytes make one event; the empty b
    // makes none; c's first block is 24576 of 24577 bytes, which rounds to 100, and its last
    // single byte gives a second 100 event.
    const struct {
        const char* title;
        QList<qint64> sizes;
        QStringList events;
    } cases[] = {
        {"10, 0 and 24577 bytes",
         {10, 0, 24577},
         {"join a 1 100 10", "join c 3 100 24576", "join c 3 100 24577", "Done"}},
        {"one block exactly", {24576}, {"join a 1 100 24576", "Done"}},
    };
    for (const auto& c : cases) {
        Files files;
        // An older, longer file of the destination's name is replaced.
        files.make("out", 100000);
        cFileTools tools;
        Recorder rec(tools);
        tools.ResetFiles();
        QByteArray expected;
        const QString names = "abc";
        for (int i = 0; i < c.sizes.size(); ++i) {
            const QString name = names.at(i);
            tools.FilesAdd(files.make(name, c.sizes[i]));
            expected += files.read(name);
        }
        // The empty source still counts as an added file.
        EXPECT_EQ(tools.FilesCounter(), c.sizes.size());
        tools.setBufferSize(24576);
        tools.setDestinationFile(files.path("out"));
        EXPECT_EQ(tools.JoinFiles(), 0) << c.title;
        EXPECT_EQ(rec.events, c.events) << c.title;
        EXPECT_EQ(files.read("out"), expected) << c.title;
    }
    // Halves go to the even neighbour, and a zero total counts as complete.
    EXPECT_EQ(FilePercent(1, 8), 12);  // 12.5
    EXPECT_EQ(FilePercent(3, 8), 38);  // 37.5
    EXPECT_EQ(FilePercent(0, 0), 100);
}

TEST(FileTools, FailuresRaiseTheirCodeAndText) {
    Files files;
    const QString a = files.make("a", 3000);
    const QString b = files.make("b", 5000);
    QDir().mkpath(files.path("folder"));

    const struct {
        const char* title;
        QStringList sources;
        QString destination;
        qint32 bufferSize;
        qint32 result;
        QStringList events;
        // Trace of the missing third source: a fits one 4096 block; b's first block is 4096 of
        // 5000, 81.92 rounding to 82; the failure on the third comes after a and b are already
        // written.
        QByteArray content;  // what the destination holds afterwards ("-" none)
    } cases[] = {
        {"no destination", {a}, "", 4096, -1, {"Error -1 Destination file is not deaclered"}, "-"},
        {"nothing to join", {}, files.path("out"), 4096, -2, {"Error -2 Nothing to join"}, "-"},
        {"destination folder missing",
         {a},
         files.path("none/out"),
         4096,
         -4,
         {"Error -4 Cannot open detination file:-1"},
         "-"},
        {"missing third source",
         {a, b, files.path("gone")},
         files.path("out"),
         4096,
         -5,
         {"join a 1 100 3000", "join b 2 82 4096", "join b 2 100 5000",
          "Error -5 Cannot open source file:-1"},
         files.read("a") + files.read("b")},
        {"a folder is no source",
         {a, files.path("folder")},
         files.path("out"),
         4096,
         -5,
         {"join a 1 100 3000", "Error -5 Cannot open source file:-1"},
         files.read("a")},
        {"no buffer size: a warning, then 8192-byte blocks",
         {b},
         files.path("out"),
         0,
         0,
         {"Error -3 Buffer size has not set. Set to 8192", "join b 1 100 5000", "Done"},
         files.read("b")},
    };
    for (const auto& c : cases) {
        // Cases that expect no destination need each run to start without one.
        QFile::remove(files.path("out"));
        cFileTools tools;
        Recorder rec(tools);
        for (const QString& s : c.sources) tools.FilesAdd(s);
        tools.setBufferSize(c.bufferSize);
        tools.setDestinationFile(c.destination);
        EXPECT_EQ(tools.JoinFiles(), c.result) << c.title;
        EXPECT_EQ(rec.events, c.events) << c.title;
        if (c.content == "-")
            EXPECT_FALSE(QFileInfo::exists(files.path("out"))) << c.title;
        else
            EXPECT_EQ(files.read("out"), c.content) << c.title;
    }
}

TEST(FileTools, AbortInTheSecondFileStopsAtTheNextBlock) {
    Files files;
    cFileTools tools;
    Recorder rec(tools);
    tools.FilesAdd(files.make("a", 100));
    tools.FilesAdd(files.make("b", 5000));
    tools.FilesAdd(files.make("c", 100));
    tools.setBufferSize(1000);
    tools.setDestinationFile(files.path("out"));
    // The click arrives through the event loop, as the window's Abort does.
    QObject::connect(&tools, &cFileTools::ProgressFileJoin,
                     [&tools](const QString&, qint32 index, qint32, qint64 done) {
                         // Abort is queued from the second block of b, and the expected lines show
                         // it taking effect before b's third block is written. JoinFiles still
                         // returns 0 and raises Done after Aborted.
                         if (index == 2 && done == 2000)
                             QTimer::singleShot(0, &tools, [&tools] { tools.Abort(); });
                     });
    EXPECT_EQ(tools.JoinFiles(), 0);
    EXPECT_EQ(rec.events, QStringList({"join a 1 100 100", "join b 2 20 1000", "join b 2 40 2000",
                                       "Aborted", "Done"}));
    EXPECT_EQ(files.read("out"), files.read("a") + files.read("b").left(2000));
    // The aborted flag stays set after JoinFiles returns.
    EXPECT_TRUE(tools.aborted());
}

TEST(FileTools, CopyFileCopiesAndLeavesTheDestinationWhenTheSourceIsMissing) {
    Files files;
    const QString a = files.make("a", 2500);
    cFileTools tools;
    Recorder rec(tools);
    tools.setBufferSize(1000);
    EXPECT_EQ(tools.CopyFile(a, files.path("copy")), 0);
    // 2500 bytes in 1000-byte blocks give 40, 80 and 100 percent.
    EXPECT_EQ(rec.events,
              QStringList({"copy a 40 1000", "copy a 80 2000", "copy a 100 2500", "Done"}));
    EXPECT_EQ(files.read("copy"), files.read("a"));

    rec.events.clear();
    // The copy written above is still whole afterwards, so a missing source fails before the
    // destination is touched.
    EXPECT_EQ(tools.CopyFile(files.path("gone"), files.path("copy")), -5);
    EXPECT_EQ(rec.events, QStringList({"Error -5 Cannot open source file:-1"}));
    EXPECT_EQ(files.read("copy"), files.read("a"));
}

TEST(FileTools, AShortBlockIsAnErrorNeverAShortFile) {
    // A source that shrinks while it is read: the block comes back short.
    Files files;
    const QString a = files.make("a", 4000);
    cFileTools tools;
    Recorder rec(tools);
    tools.FilesAdd(a);
    tools.setBufferSize(1000);
    tools.setDestinationFile(files.path("out"));
    QObject::connect(&tools, &cFileTools::ProgressFileJoin,
                     [&](const QString&, qint32, qint32, qint64 done) {
                         // After the first block the file is cut to 1500 bytes, so the next
                         // 1000-byte read returns only 500.
                         if (done == 1000)
                             QFile::resize(a, 1500);
                     });
    // A short block ends the join with -1 and an error carrying EIO, its system text and the path,
    // with no Done.
    EXPECT_EQ(tools.JoinFiles(), -1);
    ASSERT_EQ(rec.events.size(), 2);
    EXPECT_EQ(rec.events.first(), "join a 1 25 1000");
    EXPECT_EQ(rec.events.last(), QStringLiteral("Error %1 %2: %3")
                                     .arg(EIO)
                                     .arg(QString::fromLocal8Bit(strerror(EIO)))
                                     .arg(a));
}

TEST(FileTools, SourcesOver2GBJoinWhole) {
    // In memory where the machine has a memory file system: the 2 GB written
    // need not go to the disk.
    Files files;
    // Where /dev/shm is missing the test stays in the default temporary folder.
    QTemporaryDir shm(QStringLiteral("/dev/shm/vidtrove-tools-XXXXXX"));
    if (shm.isValid())
        files.dir.swap(shm);
    // 2^31 + 4097 bytes is more than a signed 32-bit count can hold, so any progress or size kept
    // in 32 bits would show here.
    const qint64 big = (qint64(1) << 31) + 4097;  // past the 32-bit limit
    {
        QFile f(files.path("big"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(big));  // sparse: no disk used
    }
    cFileTools tools;
    tools.FilesAdd(files.make("a", 10));
    tools.FilesAdd(files.path("big"));
    // With 8 MiB blocks the big file takes about 257 events, each of which must raise done.
    tools.setBufferSize(8 << 20);
    tools.setDestinationFile(files.path("out"));
    qint64 lastDone = 0;
    qint32 lastPercent = 0;
    int events = 0;
    QObject::connect(&tools, &cFileTools::ProgressFileJoin,
                     [&](const QString&, qint32 index, qint32 percent, qint64 done) {
                         ++events;
                         if (index == 2) {
                             EXPECT_GT(done, lastDone);
                             lastDone = done;
                             lastPercent = percent;
                         }
                     });
    QSignalSpy done(&tools, &cFileTools::Done);
    EXPECT_EQ(tools.JoinFiles(), 0);
    EXPECT_EQ(done.count(), 1);
    // The last event must report the exact size, not a count cut to 32 bits.
    EXPECT_EQ(lastDone, big);
    EXPECT_EQ(lastPercent, 100);
    EXPECT_EQ(QFileInfo(files.path("out")).size(), big + 10);
    QFile::remove(files.path("out"));
}

}  // namespace
