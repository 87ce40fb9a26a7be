#include "BatchConvert.h"
#include "CommandLine.h"
#include "Helpers.h"
#include "ItemsGrid.h"
#include "ItemsListFile.h"
#include "ItemsListModel.h"
#include "MediaProbe.h"
#include "Options.h"
#include "Startup.h"
#include "TestEnvironment.h"
#include "mdlScens.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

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
        return RunBatchConversion(request, arguments, env.services, o, e);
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
        const QString path = b.media + QStringLiteral("song%1.wav").arg(k);
        if (k == 4)
            WriteTextFile("not a sound", path);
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
    QFile shipped(mdlScens::ScenarioPath("Audio MP3 - MPEG-1 Audio Layer 3"));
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
        QFile file(mdlScens::ScenarioPath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(b.run({"--convert", b.media + "a.avi", "--scenario", c.name, "--to", b.out}), 2);
        EXPECT_TRUE(b.stderrText.contains(mdlScens::ScenarioPath(c.name)))
            << b.stderrText.toStdString();
        EXPECT_TRUE(b.stderrText.contains(c.says)) << b.stderrText.toStdString();
        EXPECT_TRUE(QDir(b.out).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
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
        EXPECT_TRUE(shown.contains("converted to " + env.path("out/clip.mp4")));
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
