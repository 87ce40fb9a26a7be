#include "AvsFile.h"
#include "BatchConvert.h"
#include "CommandLine.h"
#include "Helpers.h"
#include "ItemsGrid.h"
#include "ItemsListFile.h"
#include "ItemsListModel.h"
#include "MediaProbe.h"
#include "Options.h"
#include "RunFixtures.h"
#include "Scenario.h"
#include "Startup.h"
#include "TestEnvironment.h"
#include "mdlScens.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Batch {
    TestEnvironment env;
    QString media = env.path("media/");
    QString out = env.path("out/");
    QString stdoutText, stderrText;

    Batch() { QDir().mkpath(media); }

    int run(const QStringList& options) {
        const QStringList arguments = QStringList{"vidtrove", "--home", env.folder()} + options;
        const CommandLineRequest request = ParseCommandLine(arguments);
        EXPECT_EQ(request.mode, CommandLineRequest::Convert) << request.error.toStdString();
        stdoutText.clear();
        stderrText.clear();
        QTextStream o(&stdoutText), e(&stderrText);
        return RunBatchConversion(request, arguments, env.services.createEngine, o, e);
    }
};

TEST(BatchConvert, ConvertsFilesNamedByTheScenarioPattern) {
    Batch b;
    for (const char* name : {"a.avi", "b.avi", "c.avi"})
        ASSERT_FALSE(TestMedia::VideoWithAudio(b.media + name, 1.0).isEmpty());
    const int status =
        b.run({"--convert", b.media + "a.avi", b.media + "b.avi", b.media + "c.avi", "--scenario",
               "Video AVI - Audio Video Interleave (DIVX)", "--to", b.out});
    EXPECT_EQ(status, 0) << b.stderrText.toStdString();
    for (const char* name : {"a.avi", "b.avi", "c.avi"}) {
        MediaInfo info;
        ASSERT_EQ(ProbeMediaFile(b.out + name, info), 0) << name;
        EXPECT_TRUE(info.hasVideo);
    }
    EXPECT_EQ(b.stdoutText.count("converted to "), 3);
    EXPECT_TRUE(b.stdoutText.contains("[3/3] "));
    EXPECT_TRUE(b.stdoutText.contains("Done: 3 converted, 0 failed, 0 skipped."));

    // Again without --overwrite: every item is skipped, and that is no success.
    EXPECT_EQ(b.run({"--convert", b.media + "a.avi", "--scenario",
                     "Video AVI - Audio Video Interleave (DIVX)", "--to", b.out}),
              1);
    EXPECT_TRUE(b.stdoutText.contains("skipped"));
    EXPECT_EQ(
        b.run({"--convert", b.media + "a.avi", "--scenario",
               "Video AVI - Audio Video Interleave (DIVX)", "--to", b.out, "--overwrite", "yes"}),
        0);
}

TEST(BatchConvert, SaysWhichTracksTheFormatLeftOut) {
    Batch b;
    ASSERT_FALSE(TestMedia::VideoWithTwoSounds(b.media + "two.mkv").isEmpty());
    EXPECT_EQ(b.run({"--convert", b.media + "two.mkv", "--scenario",
                     "Audio WAV - Waveform Audio Format", "--to", b.out}),
              0)
        << b.stderrText.toStdString();
    EXPECT_TRUE(b.stdoutText.contains("converted to " + b.out +
                                      "two.wav\n    Only the default "
                                      "audio track (eng) was converted"))
        << b.stdoutText.toStdString();
}

// A rerun with --overwrite yes replaces what the same items wrote before,
// numbered outputs included, instead of numbering on.
TEST(BatchConvert, ARerunReplacesItsOwnNumberedOutputs) {
    Batch b;
    QDir().mkpath(b.media + "a");
    QDir().mkpath(b.media + "b");
    ASSERT_FALSE(TestMedia::VideoWithAudio(b.media + "a/clip.avi", 1.0).isEmpty());
    ASSERT_FALSE(TestMedia::VideoWithAudio(b.media + "b/clip.avi", 1.0).isEmpty());
    const QStringList options = {
        "--convert", b.media + "a/clip.avi", b.media + "b/clip.avi", "--to", b.out, "--overwrite",
        "yes"};
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(b.run(options), 0) << b.stderrText.toStdString();
        EXPECT_EQ(QDir(b.out).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"clip (2).mp4", "clip.mp4"}));
    }
}

TEST(BatchConvert, MissingAndUnsupportedFilesAreReportedAndSkipped) {
    Batch b;
    ASSERT_FALSE(TestMedia::VideoWithAudio(b.media + "good.avi", 1.0).isEmpty());
    WriteTextFile("not media", b.media + "notes.txt");
    const int status = b.run({"--convert", b.media + "good.avi", b.media + "notes.txt",
                              b.media + "gone.avi", "--to", b.out});
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(b.stderrText.contains("gone.avi: no such file"));
    EXPECT_TRUE(b.stderrText.contains("Cannot add:"));
    EXPECT_TRUE(QFileInfo::exists(b.out + "good.mp4"));  // "A General" is MP4
    EXPECT_TRUE(b.stdoutText.contains("Done: 1 converted, 0 failed, 0 skipped, 2 not added."));
}

TEST(BatchConvert, ConvertsAnItemsListAndRefusesUnknownNames) {
    Batch b;
    ASSERT_FALSE(TestMedia::AudioOnly(b.media + "song.wav", 1.0).isEmpty());
    // A list file as the main window writes it.
    ItemsGrid grid;
    grid.AddItemColumns();
    grid.setCellIcon(1, COL_INC, ICON_MARKED);
    grid.setCellIcon(1, COL_TYPE, ICON_AUDIO);
    grid.setCellText(1, COL_FILE, "song.wav");
    grid.setCellText(1, COL_TIME, "0:00:01");
    grid.setCellText(1, COL_SOURCE, b.media + "song.wav");
    grid.setCellText(1, COL_RANGE_ALL, "1");
    QDir().mkpath(g_Options.General.txtToPath);
    ASSERT_TRUE(WriteItemsList(grid.items()->items(), g_Options.General.txtToPath + "Music.flst"));
    EXPECT_EQ(b.run({"--convert", "--list", "Music", "--scenario",
                     "Audio MP3 - MPEG-1 Audio Layer 3", "--to", b.out}),
              0)
        << b.stderrText.toStdString();
    EXPECT_TRUE(QFileInfo::exists(b.out + "song.mp3"));

    EXPECT_EQ(b.run({"--convert", "--list", "Nope", "--to", b.out}), 2);
    EXPECT_TRUE(b.stderrText.contains("There is no items list named \"Nope\""));
    EXPECT_EQ(b.run({"--convert", b.media + "song.wav", "--scenario", "No Such Scenario"}), 2);
    EXPECT_TRUE(b.stderrText.contains("A General"));  // the known scenarios are listed
}

// --jobs: several items at once; an item that fails fails alone, and the
// summary and the exit status say which.
TEST(BatchConvert, SeveralItemsAtOnceAndOneThatFails) {
    Batch b;
    ItemsListModel list;
    for (int k = 1; k <= 6; ++k) {
        // Two clips with a second sound, which MP3 cannot hold: whichever
        // runner converts them, the output says what was left out.
        const QString path = b.media + QString(k >= 5 ? "song%1.mkv" : "song%1.wav").arg(k);
        if (k == 4)
            WriteTextFile("not a sound", path);
        else if (k >= 5)
            ASSERT_FALSE(TestMedia::VideoWithTwoSounds(path, 1.0).isEmpty());
        else
            ASSERT_FALSE(TestMedia::AudioOnly(path, 1.0).isEmpty());
        ItemRecord item;
        item.mark = ICON_MARKED;
        item.type = ICON_AUDIO;
        item.fileName = GetFileName(path);
        item.time = "0:00:01";
        item.source = path;
        item.rangeAll = "1";
        list.append(item);
    }
    QDir().mkpath(g_Options.General.txtToPath);
    ASSERT_TRUE(WriteItemsList(list.items(), g_Options.General.txtToPath + "Six.flst"));
    EXPECT_EQ(b.run({"--convert", "--list", "Six", "--scenario", "Audio MP3 - MPEG-1 Audio Layer 3",
                     "--to", b.out, "--jobs", "3"}),
              1);
    EXPECT_TRUE(b.stdoutText.contains("Up to 3 items at once.")) << b.stdoutText.toStdString();
    EXPECT_TRUE(b.stdoutText.contains("[4/6] " + b.media + "song4.wav: FAILED"));
    EXPECT_TRUE(b.stdoutText.contains("Done: 5 converted, 1 failed, 0 skipped."));
    for (int k : {5, 6}) {
        const QString line =
            QStringLiteral("[%1/6] %2song%1.mkv: converted to ").arg(k).arg(b.media);
        const qsizetype at = b.stdoutText.indexOf(line);
        ASSERT_GE(at, 0) << b.stdoutText.toStdString();
        const QString next = b.stdoutText.mid(at).section('\n', 1, 1);
        EXPECT_TRUE(next.startsWith("    Only the default audio track") && next.contains("fre"))
            << k << ": " << next.toStdString();
    }
    for (int k : {1, 2, 3, 5, 6}) {
        MediaInfo info;
        EXPECT_EQ(ProbeMediaFile(b.out + QStringLiteral("song%1.mp3").arg(k), info), 0) << k;
    }

    const struct {
        const char* value;
        bool ok;
    } jobs[] = {{"auto", true}, {"16", true}, {"0", false}, {"17", false}, {"two", false}};
    for (const auto& j : jobs) {
        const CommandLineRequest r =
            ParseCommandLine({"vidtrove", "--convert", "a.wav", "--jobs", j.value});
        EXPECT_EQ(r.mode == CommandLineRequest::Convert, j.ok) << j.value;
    }
    EXPECT_EQ(ParseCommandLine({"vidtrove", "--jobs", "2"}).mode, CommandLineRequest::Error);
}

TEST(BatchConvert, ScenariosThatDoNotReadAsWrittenAreRefused) {
    Batch b;
    ASSERT_FALSE(TestMedia::VideoWithAudio(b.media + "a.avi", 1.0).isEmpty());
    Startup::InstallShippedFiles();
    QFile shipped(Scenarios::Path("Audio MP3 - MPEG-1 Audio Layer 3"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray mp3 = shipped.readAll();
    const struct {
        const char* name;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"Cut", mp3.left(mp3.size() / 2), "cannot be used"},
        {"Not XML", "MP3 please", "cannot be used"},
        {"Misspelt", QByteArray(mp3).replace("<ConvertTo>MP3 - ", "<ConvertTo>MP5 - "),
         "\"MP5 - MPEG-1 Audio Layer 3\" for ConvertTo, which is not one of its entries"},
        // An entry of no list here (Opus was one such until it was appended).
        {"Newer", QByteArray(mp3).replace("<AudioCodec>MP3 (LAME)", "<AudioCodec>LC3"),
         "\"LC3\" for AudioCodec"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(Scenarios::Path(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(b.run({"--convert", b.media + "a.avi", "--scenario", c.name, "--to", b.out}), 2);
        EXPECT_TRUE(b.stderrText.contains(Scenarios::Path(c.name))) << b.stderrText.toStdString();
        EXPECT_TRUE(b.stderrText.contains(c.says)) << b.stderrText.toStdString();
        EXPECT_TRUE(QDir(b.out).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// A scenario file outside the application folder converts like one of the
// folder's; one that cannot be used is refused before anything converts.
TEST(BatchConvert, AScenarioFileFromAnywhereIsCheckedLikeTheFolders) {
    Batch b;
    ASSERT_FALSE(TestMedia::VideoWithAudio(b.media + "a.avi", 1.0).isEmpty());
    Startup::InstallShippedFiles();
    QFile shipped(Scenarios::Path("Audio MP3 - MPEG-1 Audio Layer 3"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray mp3 = shipped.readAll();
    const QString elsewhere = b.env.path("elsewhere/");
    QDir().mkpath(elsewhere + "a folder.xml");
    ASSERT_EQ(::mkfifo(QFile::encodeName(elsewhere + "pipe.xml").constData(), 0600), 0);
    // The file without one field's line.
    const auto without = [](QByteArray bytes, const char* element) {
        const qsizetype at = bytes.indexOf(QByteArray("<") + element);
        return at < 0 ? bytes : bytes.remove(at, bytes.indexOf("\r\n", at) - at);
    };

    const struct {
        const char* file;
        QByteArray bytes;  // written when not empty
        int status;
        const char* says;
    } cases[] = {
        {"My MP3.xml", mp3, 0, ""},
        {"Cut.xml", mp3.left(mp3.size() / 2), 2, "cannot be used"},
        {"Misspelt.xml", QByteArray(mp3).replace("<ConvertTo>MP3 - ", "<ConvertTo>MP5 - "), 2,
         "\"MP5 - MPEG-1 Audio Layer 3\" for ConvertTo, which is not one of its entries"},
        // Any other XML is no scenario, and one without a field a conversion
        // reads would convert with settings that are not its own.
        {"nope.xml", "<nope/>", 2, "holds no converting scenario"},
        {"page.xml", "<html><body><p>Converted!</p></body></html>", 2,
         "holds no converting scenario"},
        {"Short.xml", without(without(mp3, "ConvertTo"), "AudioChannels"), 2,
         "it lacks ConvertTo, AudioChannels."},
        // The editor's own fields may be left out.
        {"Editor.xml", without(without(mp3, "AudioProfile"), "ManualResX"), 0, ""},
        {"missing.xml", {}, 2, "File was not found"},
        {"a folder.xml", {}, 2, "cannot be used"},
        {"pipe.xml", {}, 2, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = elsewhere + c.file;
        if (!c.bytes.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        EXPECT_EQ(b.run({"--convert", b.media + "a.avi", "--scenario-file", path, "--to", b.out}),
                  c.status)
            << b.stderrText.toStdString();
        if (c.status == 0) {
            EXPECT_TRUE(b.stdoutText.contains("with \"" + QString(c.file).chopped(4) + "\""))
                << b.stdoutText.toStdString();
            MediaInfo info;
            ASSERT_EQ(ProbeMediaFile(b.out + "a.mp3", info), 0);
            EXPECT_FALSE(info.hasVideo);
            QFile::remove(b.out + "a.mp3");
        } else {
            EXPECT_TRUE(b.stderrText.contains(path)) << b.stderrText.toStdString();
            EXPECT_TRUE(b.stderrText.contains(c.says)) << b.stderrText.toStdString();
            EXPECT_TRUE(QDir(b.out).entryList(QDir::Files | QDir::Hidden).isEmpty());
        }
    }
    // The application folder's own scenarios are no different: a pipe there
    // says what it is rather than that there is no such scenario.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Scenarios::Path("Piped")).constData(), 0600), 0);
    EXPECT_EQ(b.run({"--convert", b.media + "a.avi", "--scenario", "Piped", "--to", b.out}), 2);
    EXPECT_TRUE(b.stderrText.contains(Scenarios::Path("Piped") + " cannot be used"))
        << b.stderrText.toStdString();
    EXPECT_FALSE(b.stderrText.contains("There is no converting scenario"));
}

// --keep-tree: same-named sources of different folders get outputs in the
// same folders below the destination, made as needed; a source outside the
// root is reported and not converted.
TEST(BatchConvert, KeepTreeMirrorsTheSourceFolders) {
    Batch b;
    const QString root = b.media + "films/";
    const QStringList below = {"clip.avi", "2019/clip.avi", "2020/clip.avi", "2020/x/y/clip.avi"};
    QStringList sources;
    for (const QString& relative : below) {
        QDir().mkpath(GetFolder(root + relative));
        ASSERT_FALSE(TestMedia::VideoWithAudio(root + relative, 1.0).isEmpty());
        sources << root + relative;
    }
    ASSERT_FALSE(TestMedia::VideoWithAudio(b.media + "outside.avi", 1.0).isEmpty());
    // The root as a user types it: relative, without a trailing "/".
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(b.media));
    const int status = b.run(QStringList{"--convert", "--keep-tree", "films", "--to", b.out} +
                             sources + QStringList{b.media + "outside.avi"});
    QDir::setCurrent(before);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(b.stderrText.contains(b.media + "outside.avi: is not below " + root))
        << b.stderrText.toStdString();
    for (const QString& relative : below)
        EXPECT_TRUE(QFileInfo(b.out + QString(relative).replace(".avi", ".mp4")).isFile())
            << relative.toStdString();
    EXPECT_TRUE(b.stdoutText.contains("Done: 4 converted, 0 failed, 0 skipped, 1 not added."))
        << b.stdoutText.toStdString();
    EXPECT_FALSE(QFileInfo::exists(b.out + "outside.mp4"));
}

// A destination inside the root holds the outputs of earlier runs: they are
// no sources (converted/converted/... grew with every run), and the others
// convert as usual. A root that is not there, is no folder or loops is a
// request that cannot be carried out.
TEST(BatchConvert, KeepTreeLeavesTheDestinationsOutputsAndRefusesABadRoot) {
    Batch b;
    const QString root = b.media + "films/";
    const QString out = root + "converted/";
    QDir().mkpath(root + "2019");
    ASSERT_FALSE(TestMedia::VideoWithAudio(root + "2019/clip.avi", 1.0).isEmpty());
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        QStringList sources;
        QDirIterator found(root, QDir::Files, QDirIterator::Subdirectories);
        while (found.hasNext()) sources << found.next();
        EXPECT_EQ(
            b.run(QStringList{"--convert", "--keep-tree", root, "--to", out, "--overwrite", "yes"} +
                  sources),
            0)
            << b.stderrText.toStdString();
        EXPECT_TRUE(QFileInfo(out + "2019/clip.mp4").isFile());
        EXPECT_FALSE(QFileInfo::exists(out + "converted"));
        if (round == 2) {
            EXPECT_TRUE(
                b.stderrText.contains(out + "2019/clip.mp4: is inside the destination " + out))
                << b.stderrText.toStdString();
            EXPECT_TRUE(b.stdoutText.contains(
                "Done: 1 converted, 0 failed, 0 skipped, 1 inside the destination left out."))
                << b.stdoutText.toStdString();
        }
    }

    WriteTextFile("x", b.media + "plain.txt");
    ASSERT_TRUE(QFile::link(b.media + "loop", b.media + "loop"));
    const struct {
        QString root;
        const char* says;
    } bad[] = {{b.media + "gone", "there is no such folder"},
               {b.media + "plain.txt", "it is not a folder"},
               {b.media + "loop", "Too many levels of symbolic links"}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c.says);
        EXPECT_EQ(
            b.run({"--convert", "--keep-tree", c.root, "--to", b.out, root + "2019/clip.avi"}), 2);
        EXPECT_TRUE(b.stderrText.contains("--keep-tree " + c.root + ": " + c.says))
            << b.stderrText.toStdString();
    }
}

// --update: an output newer than its source counts as converted and is left
// alone, so running the same conversion again ends with status 0; an output
// older than its source follows --overwrite.
TEST(BatchConvert, UpdateCountsAnOutputNewerThanItsSourceAsDone) {
    Batch b;
    ASSERT_FALSE(TestMedia::VideoWithAudio(b.media + "a.avi", 1.0).isEmpty());
    const QStringList convert = {"--convert", b.media + "a.avi", "--to", b.out};
    ASSERT_EQ(b.run(convert), 0);
    auto setTime = [](const QString& path, const char* when) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromString(when, Qt::ISODate),
                                     QFileDevice::FileModificationTime));
    };
    const struct {
        const char* source;  // modification times
        const char* output;
        QStringList options;
        int status;
        const char* says;
        bool converted;
    } cases[] = {
        {"2001-01-01T00:00:00", "2002-01-01T00:00:00", {"--update"}, 0, "up to date, ", false},
        {"2001-01-01T00:00:00",
         "2002-01-01T00:00:00",
         {"--update", "--overwrite", "yes"},
         0,
         "up to date, ",
         false},
        {"2003-01-01T00:00:00", "2002-01-01T00:00:00", {"--update"}, 1, "skipped, ", false},
        {"2003-01-01T00:00:00",
         "2002-01-01T00:00:00",
         {"--update", "--overwrite", "yes"},
         0,
         "converted to ",
         true},
        {"2001-01-01T00:00:00", "2002-01-01T00:00:00", {}, 1, "skipped, ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString() + " " + c.source);
        setTime(b.media + "a.avi", c.source);
        setTime(b.out + "a.mp4", c.output);
        EXPECT_EQ(b.run(convert + c.options), c.status) << b.stdoutText.toStdString();
        EXPECT_TRUE(b.stdoutText.contains(c.says)) << b.stdoutText.toStdString();
        EXPECT_EQ(QFileInfo(b.out + "a.mp4").lastModified() >
                      QDateTime::fromString("2002-01-02T00:00:00", Qt::ISODate),
                  c.converted);
    }
}

// "--to ~/Videos/out" is below the home folder (the shell leaves "~" alone
// after "="), a relative --to below the current folder; no folder named "~".
TEST(BatchConvert, TheDestinationTakesHomeAndRelativePaths) {
    Batch b;
    ASSERT_FALSE(TestMedia::VideoWithAudio(b.media + "a.avi", 1.0).isEmpty());
    const QString home = b.env.path("home/");
    const QString here = b.env.path("here/");
    QDir().mkpath(home);
    QDir().mkpath(here);
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(here));
    EXPECT_EQ(b.run({"--convert", b.media + "a.avi", "--to=~/Videos/out"}), 0)
        << b.stderrText.toStdString();
    EXPECT_EQ(b.run({"--convert", b.media + "a.avi", "--to", "sub/../out"}), 0)
        << b.stderrText.toStdString();
    QDir::setCurrent(before);
    qputenv("HOME", oldHome);
    EXPECT_TRUE(QFileInfo(home + "Videos/out/a.mp4").isFile());
    EXPECT_TRUE(b.stdoutText.contains("to " + here + "out/")) << b.stdoutText.toStdString();
    EXPECT_TRUE(QFileInfo(here + "out/a.mp4").isFile());
    EXPECT_EQ(QDir(here).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"out"});
}

// ".." after a symbolic link goes up from the link's target, as the system
// reads the path: "root/linkout/../evil.mp4" is the file beside the target,
// not "root/evil.mp4", and a destination "root/linkout/../dest" is made
// there too.
TEST(BatchConvert, DotDotAfterALinkIsReadAsTheSystemReadsIt) {
    Batch b;
    const QString root = b.env.path("root/");
    const QString elsewhere = b.env.path("elsewhere/");
    QDir().mkpath(root);
    QDir().mkpath(elsewhere + "target");
    ASSERT_TRUE(QFile::link(elsewhere + "target", root + "linkout"));
    ASSERT_FALSE(TestMedia::VideoWithAudio(root + "evil.mp4", 1.0).isEmpty());
    ASSERT_FALSE(TestMedia::VideoWithAudio(elsewhere + "evil.mp4", 2.0).isEmpty());
    EXPECT_EQ(b.run({"--convert", root + "linkout/../evil.mp4", "--to", root + "linkout/../dest",
                     "--scenario", "A General"}),
              0)
        << b.stderrText.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root + "dest"));
    MediaInfo info;
    ASSERT_EQ(ProbeMediaFile(elsewhere + "dest/evil.mp4", info), 0) << b.stdoutText.toStdString();
    EXPECT_NEAR(info.durationSeconds, 2.0, 0.3);
    EXPECT_TRUE(
        b.stdoutText.contains(elsewhere + "evil.mp4: converted to " + elsewhere + "dest/evil.mp4"))
        << b.stdoutText.toStdString();
    // A destination through a link that no ".." follows keeps the link's name.
    EXPECT_EQ(b.run({"--convert", root + "linkout/./../evil.mp4", "--to", root + "linkout/out"}),
              0);
    EXPECT_TRUE(b.stdoutText.contains("converted to " + root + "linkout/out/evil.mp4"))
        << b.stdoutText.toStdString();
}

// Sources that are no media files say what they are; none is waited on.
TEST(BatchConvert, SourcesThatAreNoFilesSayWhatTheyAre) {
    Batch b;
    ASSERT_FALSE(TestMedia::VideoWithAudio(b.media + "good.avi", 1.0).isEmpty());
    ASSERT_EQ(::mkfifo(QFile::encodeName(b.media + "pipe.avi").constData(), 0600), 0);
    QLocalServer socket;
    ASSERT_TRUE(socket.listen(b.media + "socket.avi"));
    // A regular file whose reading fails, whoever reads it (root too).
    ASSERT_TRUE(QFile::link("/proc/self/mem", b.media + "unreadable.avi"));
    WriteTextFile("", b.media + "empty.avi");
    QFile::resize(b.media + "empty.avi", 0);
    const struct {
        QString path;
        const char* says;
    } cases[] = {
        {b.media + "pipe.avi", ": is a FIFO (named pipe), not a media file"},
        {"/dev/null", ": is a device, not a media file"},
        {b.media + "socket.avi", ": is a socket, not a media file"},
        {b.media + "unreadable.avi", ": cannot be read (Input/output error)"},
        {b.media + "empty.avi", ": the file is empty"},
        {b.media + "gone.avi", ": no such file"},
        {b.media, ": is a folder"},
    };
    QStringList arguments = {"--convert", "--to", b.out, b.media + "good.avi"};
    for (const auto& c : cases) arguments << c.path;
    EXPECT_EQ(b.run(arguments), 1);
    for (const auto& c : cases)
        EXPECT_TRUE(b.stderrText.contains(c.path + c.says)) << b.stderrText.toStdString();
    EXPECT_TRUE(b.stdoutText.contains("Done: 1 converted, 0 failed, 0 skipped, 7 not added."))
        << b.stdoutText.toStdString();
}

// What the system cannot take is known before converting and said as it is:
// a converter command line too long for it (a very long subtitle, thousands
// of effect lines), an output name longer than the file system takes.
TEST(BatchConvert, LimitsOfTheSystemAreSaidBeforeConverting) {
    Batch b;
    ASSERT_FALSE(TestMedia::VideoWithAudio(b.media + "clip.avi", 1.0).isEmpty());
    // A name the file system takes (254 bytes) made too long by the pattern.
    const QString longName = b.media + QString(250, QLatin1Char('n')) + ".avi";
    ASSERT_TRUE(QFile::copy(b.media + "clip.avi", longName));
    ASSERT_TRUE(SaveAVS(b.media + "subtitle.avs", {b.media + "clip.avi"},
                        {"Subtitle (videoclip, \"" + QString(300000, QLatin1Char('w')) +
                         "\", x=20, y=20, size=20, text_color=16777215)"},
                        false));
    ASSERT_TRUE(SaveAVS(b.media + "effects.avs", {b.media + "clip.avi"},
                        QStringList(10000, "Crop (videoclip, 0, 0, -0, 0)"), false));
    Startup::InstallShippedFiles();
    QString pattern = ReadTextFile(Scenarios::Path("A General"));
    pattern.replace("<Prefix>[file_name]", "<Prefix>[file_name].[source_extension]");
    ASSERT_TRUE(WriteTextFile(pattern, b.env.path("long names.xml")));

    const struct {
        QString source;
        QString scenarioFile;
        const char* says;
    } cases[] = {
        {b.media + "subtitle.avs", {}, "FAILED: The converter's command line is too long"},
        {b.media + "effects.avs", {}, "FAILED: The converter's command line is too long"},
        {longName, b.env.path("long names.xml"), "the file system takes at most 255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        QStringList arguments = {"--convert", c.source, "--to", b.out};
        if (!c.scenarioFile.isEmpty())
            arguments << "--scenario-file" << c.scenarioFile;
        EXPECT_EQ(b.run(arguments), 1) << b.stderrText.toStdString();
        EXPECT_TRUE(b.stdoutText.contains(c.says)) << b.stdoutText.toStdString();
        EXPECT_FALSE(b.stdoutText.contains("could not be started"));
        EXPECT_TRUE(QDir(b.out).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// --convert reports in its own words only: a damaged source gives no lines
// of the media libraries.
TEST(BatchConvert, NoMediaLibraryLinesInTheReport) {
    TestEnvironment env;
    ASSERT_FALSE(TestMedia::VideoWithAudio(env.path("clip.mp4"), 1.0).isEmpty());
    QFile clip(env.path("clip.mp4"));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    QFile cut(env.path("cut.mp4"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(clip.read(clip.size() / 2));
    cut.close();
    QProcess p;
    p.start(QStringLiteral(VIDTROVE_EXE), {"--home", env.folder(), "--convert", env.path("cut.mp4"),
                                           env.path("clip.mp4"), "--to", env.path("out")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString errors = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(errors.contains("Cannot add:")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("[mov,mp4")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("moov atom")) << errors.toStdString();
}

// A full disk stops the converter at its first failed write, and the
// report says the disk is full. The destination is a small tmpfs mounted in
// a mount namespace of the program's own (unshare maps the user to root
// there, so no privileges are needed where user namespaces are allowed).
TEST(BatchConvert, AFullDiskIsSaidAsSuch) {
    TestEnvironment env;
    ASSERT_TRUE(TestMedia::RunFfmpeg({"-f", "lavfi", "-i",
                                      "nullsrc=s=320x240:d=3,geq=random(1)*255:128:128", "-c:v",
                                      "mpeg4", "-q:v", "2", "file:" + env.path("noise.avi")}));
    const QString out = env.path("small/");
    QDir().mkpath(out);
    QProcess p;
    p.start("unshare",
            {"-rm", "sh", "-c", "mount -t tmpfs -o size=64k tmpfs \"$1\" && shift && exec \"$@\"",
             "sh", out, QStringLiteral(VIDTROVE_EXE), "--home", env.folder(), "--convert",
             env.path("noise.avi"), "--to", out});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString said = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 1) << said.toStdString() << p.readAllStandardError().toStdString();
    EXPECT_TRUE(said.contains("FAILED: The disk is full: no space was left in " + out.chopped(1)))
        << said.toStdString();
    EXPECT_TRUE(said.contains("The disk is full: no space is left for the outputs in " + out))
        << said.toStdString();
}

// Our child processes (by parent process id).
QList<qint64> childrenOf(qint64 parent) {
    QList<qint64> pids;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent)
            pids << pid.toLongLong();
    }
    return pids;
}

bool processGone(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const char state = text.mid(text.lastIndexOf(')') + 2, 1).at(0);
    return state == 'Z' || state == 'X';
}

// Two runs writing one output name at once (jobs of the parallel recipe
// whose sources differ only by their extension), both with --overwrite yes:
// the run that finishes second finds the name taken by a file that came
// while it ran and numbers its output instead of replacing it. On a second
// round both names hold the first round's outputs, which are replaced, and
// still no output replaces the other run's.
TEST(BatchConvert, TwoRunsOfOneOutputNameKeepBothOutputs) {
    TestEnvironment env;
    QDir().mkpath(env.path("x"));
    ASSERT_FALSE(TestMedia::VideoWithAudio(env.path("x/clip.avi"), 1.0).isEmpty());
    ASSERT_FALSE(TestMedia::VideoWithAudio(env.path("x/clip.mov"), 2.0).isEmpty());
    const QString out = env.path("out/");
    const QString gate = env.path("go");
    auto start = [&](QProcess& p, const QString& source, bool held) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (held) {
            // Its converter waits at its start until the gate file is there.
            environment.insert("VIDTROVE_FFMPEG", FakeFfmpegPath());
            environment.insert("FAKE_FFMPEG_MODE", "gate");
            environment.insert("FAKE_FFMPEG_GATE", gate);
        }
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral(VIDTROVE_EXE),
                {"--home", env.folder(), "--convert", source, "--to", out, "--overwrite", "yes"});
    };
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(gate);
        QProcess slow, quick;
        start(slow, env.path("x/clip.mov"), true);
        // The slow run converts (its temporary output is there) ...
        for (int i = 0;
             i < 1200 && QDir(out).entryList({".*"}, QDir::Files | QDir::Hidden).isEmpty(); ++i)
            QThread::msleep(50);
        ASSERT_FALSE(QDir(out).entryList({".*"}, QDir::Files | QDir::Hidden).isEmpty());
        // ... while the quick one converts and ends; then the slow one ends.
        start(quick, env.path("x/clip.avi"), false);
        ASSERT_TRUE(quick.waitForFinished(120000));
        EXPECT_EQ(quick.exitCode(), 0) << quick.readAllStandardError().toStdString();
        WriteTextFile(QString(), gate);
        ASSERT_TRUE(slow.waitForFinished(120000));
        const QString said = QString::fromUtf8(slow.readAllStandardOutput());
        EXPECT_EQ(slow.exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(said.contains("converted to " + out + "clip (2).mp4")) << said.toStdString();
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"clip (2).mp4", "clip.mp4"}));
        MediaInfo quickOut, slowOut;
        ASSERT_EQ(ProbeMediaFile(out + "clip.mp4", quickOut), 0);
        ASSERT_EQ(ProbeMediaFile(out + "clip (2).mp4", slowOut), 0);
        EXPECT_NEAR(quickOut.durationSeconds, 1.0, 0.3);
        EXPECT_NEAR(slowOut.durationSeconds, 2.0, 0.3);
    }
}

TEST(BatchConvert, AHangUpStopsCleanlyAndAKillTakesTheConverterAlong) {
    Batch b;
    ASSERT_FALSE(TestMedia::VideoWithAudio(b.media + "clip.avi", 30.0).isEmpty());
    // ffmpeg reading its source in real time: a conversion that takes a while.
    const QString slow = b.env.path("slow-ffmpeg");
    {
        QFile script(slow);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec ffmpeg -re \"$@\"\n");
    }
    QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto start = [&](QProcess& p) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VIDTROVE_FFMPEG", slow);
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral(VIDTROVE_EXE),
                {"--home", b.env.folder(), "--convert", b.media + "clip.avi", "--to", b.out});
        // Converting once the temporary file is there.
        for (int i = 0;
             i < 400 && QDir(b.out).entryList({".*"}, QDir::Files | QDir::Hidden).isEmpty(); ++i)
            QThread::msleep(50);
        return QDir(b.out).entryList({".*"}, QDir::Files | QDir::Hidden).size();
    };

    {
        QProcess p;
        ASSERT_EQ(start(p), 1);
        ::kill(pid_t(p.processId()), SIGHUP);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(p.readAllStandardError().contains("Interrupted: stopping."));
        EXPECT_TRUE(QDir(b.out).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    {
        QProcess p;
        ASSERT_EQ(start(p), 1);
        const QList<qint64> converters = childrenOf(p.processId());
        ASSERT_EQ(converters.size(), 1);
        ::kill(pid_t(p.processId()), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(30000));
        for (int i = 0; i < 100 && !processGone(converters[0]); ++i) QThread::msleep(50);
        EXPECT_TRUE(processGone(converters[0]));
        // Its temporary file stays until the next write in that folder.
        EXPECT_EQ(QDir(b.out).entryList({".*"}, QDir::Files | QDir::Hidden).size(), 1);
    }
    ASSERT_FALSE(TestMedia::VideoWithAudio(b.media + "short.avi", 1.0).isEmpty());
    EXPECT_EQ(b.run({"--convert", b.media + "short.avi", "--to", b.out}), 0);
    EXPECT_EQ(QDir(b.out).entryList(QDir::Files | QDir::Hidden), QStringList({"short.mp4"}));
    {
        // TERM stops at once: when the program says so, its converter is gone
        // and so is the temporary output, so a KILL that follows (GNU
        // parallel's stop) leaves nothing behind.
        QProcess p;
        ASSERT_EQ(start(p), 1);
        const QList<qint64> converters = childrenOf(p.processId());
        ASSERT_EQ(converters.size(), 1);
        ::kill(pid_t(p.processId()), SIGTERM);
        QByteArray said;
        while (!said.contains("Terminated:") && p.waitForReadyRead(30000))
            said += p.readAllStandardError();
        ASSERT_TRUE(said.contains("Terminated: stopped")) << said.toStdString();
        EXPECT_TRUE(processGone(converters[0]));
        EXPECT_EQ(QDir(b.out).entryList(QDir::Files | QDir::Hidden), QStringList({"short.mp4"}));
        ::kill(pid_t(p.processId()), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(QDir(b.out).entryList(QDir::Files | QDir::Hidden), QStringList({"short.mp4"}));
    }
}

// A run killed while it converts a name that is not UTF-8 text leaves its
// folder of links; the next start of the program (any start) removes the
// folders of this user that no running program holds, never what the links
// lead to, and leaves those of programs still running.
TEST(BatchConvert, LinksOfAKilledRunAreRemovedAtTheNextStart) {
    TestEnvironment env;
    const QByteArray folder = QFile::encodeName(env.path(""));
    ASSERT_FALSE(TestMedia::VideoWithAudio(env.path("clip.avi"), 1.0).isEmpty());
    ASSERT_EQ(::rename(QFile::encodeName(env.path("clip.avi")).constData(),
                       (folder + "latin\xe9.avi").constData()),
              0);
    const QString tmp = env.path("tmp/");
    QDir().mkpath(tmp);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", tmp);
    auto links = [&] {
        return QDir(tmp).entryList({"vidtrove-names-*"}, QDir::Dirs | QDir::Hidden);
    };
    // A program still running holds its folder.
    ASSERT_TRUE(QDir().mkpath(tmp + "vidtrove-names-running/1"));
    const int held = ::open(QFile::encodeName(tmp + "vidtrove-names-running/.lock").constData(),
                            O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    QProcess killed;
    environment.insert("VIDTROVE_FFMPEG", FakeFfmpegPath());
    environment.insert("FAKE_FFMPEG_MODE", "gate");
    environment.insert("FAKE_FFMPEG_GATE", env.path("never"));
    killed.setProcessEnvironment(environment);
    killed.setWorkingDirectory(env.folder());
    killed.start(
        "/bin/sh",
        {"-c", "exec \"$0\" --home \"$1\" --convert \"$(printf 'latin\\351.avi')\" --to out",
         QStringLiteral(VIDTROVE_EXE), env.folder()});
    for (int i = 0;
         i < 1200 && QDir(env.path("out")).entryList({".*"}, QDir::Files | QDir::Hidden).isEmpty();
         ++i)
        QThread::msleep(50);
    ASSERT_EQ(links().size(), 2);
    ::kill(pid_t(killed.processId()), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(30000));
    ASSERT_EQ(links().size(), 2);

    QProcess next;
    next.setProcessEnvironment(environment);
    next.start(QStringLiteral(VIDTROVE_EXE), {"--version"});
    ASSERT_TRUE(next.waitForFinished(30000));
    EXPECT_EQ(links(), QStringList({"vidtrove-names-running"}));
    struct stat st {};
    EXPECT_EQ(::stat((folder + "latin\xe9.avi").constData(), &st), 0);
    EXPECT_GT(st.st_size, 0);
    ::close(held);
}

TEST(BatchConvert, TheProgramAnswersHelpVersionAndConvert) {
    TestEnvironment env;
    ASSERT_FALSE(TestMedia::VideoWithAudio(env.path("clip.avi"), 1.0).isEmpty());
    auto run = [&](const QStringList& args, QString* output = nullptr) {
        QProcess p;
        p.start(QStringLiteral(VIDTROVE_EXE), args);
        EXPECT_TRUE(p.waitForFinished(120000));
        if (output)
            *output = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitCode();
    };
    QString text;
    EXPECT_EQ(run({"--help"}, &text), 0);
    EXPECT_TRUE(text.contains("--convert"));
    EXPECT_EQ(run({"--version"}, &text), 0);
    EXPECT_TRUE(text.startsWith("Vidtrove 1.0"));
    EXPECT_EQ(run({"--convert"}), 2);
    EXPECT_EQ(
        run({"--home", env.folder(), "--convert", env.path("clip.avi"), "--to", env.path("out")},
            &text),
        0);
    EXPECT_TRUE(QFileInfo::exists(env.path("out/clip.mp4"))) << text.toStdString();
}

// A source and a destination named in an 8-bit code page (Latin-1 "é" is the
// byte 0xE9), as old archives have them: the very file is converted into the
// very folder, the output takes the name in UTF-8, the report names them as
// given and nothing of the run is left behind. The windows, which keep names
// in lists, refuse them by name.
TEST(BatchConvert, NamesThatAreNotUtf8TextAreConvertedAsTheyAre) {
    TestEnvironment env;
    const QByteArray folder = QFile::encodeName(env.path(""));
    ASSERT_FALSE(TestMedia::VideoWithAudio(env.path("clip.avi"), 1.0).isEmpty());
    ASSERT_EQ(::rename(QFile::encodeName(env.path("clip.avi")).constData(),
                       (folder + "latin\xe9.avi").constData()),
              0);
    ASSERT_TRUE(QDir().mkpath(env.path("tmp")));
    auto run = [&](const QString& arguments, QString* output, QString* errors) {
        QProcess p;
        p.setWorkingDirectory(env.folder());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", env.path("tmp"));
        p.setProcessEnvironment(environment);
        p.start("/bin/sh", {"-c", "exec \"$0\" --home \"$1\" " + arguments,
                            QStringLiteral(VIDTROVE_EXE), env.folder()});
        EXPECT_TRUE(p.waitForFinished(120000));
        *output = QString::fromUtf8(p.readAllStandardOutput());
        *errors = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    };
    QString output, errors;
    EXPECT_EQ(run("--convert \"$(printf 'latin\\351.avi')\" --to=\"$(printf 'caf\\351')/sub\"",
                  &output, &errors),
              0)
        << errors.toStdString();
    struct stat st {};
    EXPECT_EQ(::stat((folder + "caf\xe9/sub/latin\xc3\xa9.mp4").constData(), &st), 0);
    EXPECT_GT(st.st_size, 0);
    EXPECT_TRUE(output.contains(env.path("latiné.avi") + ": converted to " +
                                env.path("café/sub/latiné.mp4")))
        << output.toStdString();
    // No folder named with U+FFFD, no link left in the temporary folder.
    EXPECT_NE(::stat((folder + "caf\xef\xbf\xbd").constData(), &st), 0);
    EXPECT_EQ(
        QDir(env.path("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList());

    // Below a --keep-tree root named in UTF-8, a file or a folder that is
    // not keeps its place (the mirrored names in UTF-8).
    ASSERT_TRUE(QDir().mkpath(env.path("tree/a")));
    ASSERT_EQ(::mkdir((folder + "tree/b\xe4r").constData(), 0777), 0);
    for (const QByteArray& to :
         {QByteArray("tree/a/caf\xe9.avi"), QByteArray("tree/b\xe4r/plain.avi")}) {
        ASSERT_EQ(::link((folder + "latin\xe9.avi").constData(), (folder + to).constData()), 0);
    }
    EXPECT_EQ(run("--convert --keep-tree tree \"$(printf 'tree/a/caf\\351.avi')\" "
                  "\"$(printf 'tree/b\\344r/plain.avi')\" --to mirror",
                  &output, &errors),
              0)
        << errors.toStdString() << output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(env.path("mirror/a/café.mp4")));
    EXPECT_TRUE(QFileInfo::exists(env.path("mirror/bär/plain.mp4")));

    const struct {
        const char* arguments;
        const char* error;
    } refused[] = {
        {"\"$(printf 'latin\\351.avi')\"", "the windows read and write only file names that are"},
        {"--convert \"$(printf 'gone\\351.avi')\"",
         "no file or folder of that name can be reached"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(run(r.arguments, &output, &errors), 2) << r.arguments;
        EXPECT_TRUE(errors.contains("is not UTF-8 text") && errors.contains(r.error))
            << errors.toStdString();
    }
}

// On a terminal a live line shows the item, its percent and the time left;
// into a file or a pipe only the line of each item is written.
TEST(BatchConvert, ALiveProgressLineOnATerminalOnly) {
    TestEnvironment env;
    // Noise that takes the encoder a few seconds.
    ASSERT_TRUE(TestMedia::RunFfmpeg({"-f", "lavfi", "-i",
                                      "nullsrc=s=640x360:d=6,geq=random(1)*255:128:128", "-c:v",
                                      "mpeg4", "-q:v", "2", "file:" + env.path("clip.avi")}));
    const QStringList command = {QStringLiteral(VIDTROVE_EXE),
                                 "--home",
                                 env.folder(),
                                 "--convert",
                                 env.path("clip.avi"),
                                 "--to",
                                 env.path("out"),
                                 "--overwrite",
                                 "yes"};
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    {
        // Through a pseudo-terminal (script runs the program on one).
        QProcess p;
        p.setProcessEnvironment(environment);
        QStringList quoted;
        for (const QString& word : command) quoted << "'" + word + "'";
        p.start("script", {"-qefc", quoted.join(' '), "/dev/null"});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString shown = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 0) << shown.toStdString();
        EXPECT_TRUE(shown.contains("\r[1/1] clip.avi ")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(" %  FPS:")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(" left")) << shown.toStdString();
        // The live line is erased before the item's own line.
        EXPECT_TRUE(shown.contains("\r\x1b[K[1/1] " + env.path("clip.avi") + ": converted to " +
                                   env.path("out/clip.mp4")))
            << shown.toStdString();
    }
    {
        // Ctrl+C typed on the terminal: the live line (and the "^C" the
        // terminal echoed) is erased before the program says it stops.
        QProcess p;
        p.setProcessEnvironment(environment);
        QStringList quoted;
        for (const QString& word : command) quoted << "'" + word + "'";
        p.start("script", {"-qefc", quoted.join(' '), "/dev/null"});
        QByteArray shown;
        while (!shown.contains(" %  FPS:") && p.waitForReadyRead(60000))
            shown += p.readAllStandardOutput();
        ASSERT_TRUE(shown.contains(" %  FPS:")) << shown.toStdString();
        p.write("\x03");
        ASSERT_TRUE(p.waitForFinished(120000));
        shown += p.readAllStandardOutput();
        EXPECT_TRUE(shown.contains("\r\x1b[KInterrupted: stopping.")) << shown.toStdString();
        EXPECT_FALSE(shown.contains("leftInterrupted") || shown.contains("left^CInterrupted"))
            << shown.toStdString();
    }
    {
        QProcess p;
        p.setProcessEnvironment(environment);
        p.start(command.first(), command.mid(1));
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString written = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_FALSE(written.contains('\r')) << written.toStdString();
        EXPECT_TRUE(written.contains("converted to "));
    }
}

// Converting needs no window system: from cron or over ssh, with a platform
// named that cannot be reached, it converts all the same.
TEST(BatchConvert, ConvertsWithAnUnreachableWindowSystemNamed) {
    TestEnvironment env;
    ASSERT_FALSE(TestMedia::VideoWithAudio(env.path("clip.avi"), 1.0).isEmpty());
    for (const char* platform : {"xcb", "wayland;xcb"}) {
        SCOPED_TRACE(platform);
        QProcess p;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", QLatin1String(platform));
        environment.insert("DISPLAY", ":199");
        environment.remove("WAYLAND_DISPLAY");
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral(VIDTROVE_EXE),
                {"--home", env.folder(), "--convert", env.path("clip.avi"), "--to", env.path("out"),
                 "--overwrite", "yes"});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString errors = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << errors.toStdString();
        EXPECT_FALSE(errors.contains("platform plugin")) << errors.toStdString();
        EXPECT_TRUE(QFileInfo::exists(env.path("out/clip.mp4")));
    }
}

}  // namespace
